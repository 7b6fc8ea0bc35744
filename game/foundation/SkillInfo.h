#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"
#include "game/foundation/Skill.h"

#include <string>
#include <vector>

namespace game {

// One upgradable ability: its texts and its upgrade steps. Entry i of `skill` takes the
// ability from rank i to rank i + 1, so the entry count is the ability's maximum rank.
struct SkillInfo {
    std::string name;
    std::string description;
    std::vector<std::string> upgradeName;  // only the first entry is used: the value's label
    RankType rankType = RankType::ContinuesCollect;
    std::vector<Skill> skill;

    // Describes every field for loading and copying.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const SkillInfo&, const SkillInfo&) = default;
};

}  // namespace game
