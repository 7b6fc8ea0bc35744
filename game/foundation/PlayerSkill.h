#pragma once

#include "engine/core/Asset.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/SkillInfo.h"

#include <vector>

namespace game {

// The upgrade tables, referenced by the player state. The three groups only organise the
// data: a lookup searches hand, then rake, then blower abilities.
class PlayerSkill final : public engine::Asset {
    ENGINE_ASSET(PlayerSkill)

public:
    std::vector<SkillInfo> handSkills;    // bare-hand (collecting) abilities
    std::vector<SkillInfo> RakeSkills;
    std::vector<SkillInfo> BlowerSkills;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
