#pragma once

#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"

namespace game {

// A rank price and gift value. Part of the configuration vocabulary, kept so authored data
// that carries it still loads, though no game code reads it.
struct SkillRank {
    RankType rankType = RankType::ContinuesCollect;
    float coastCoin = 0.0f;
    float giftValue = 0.0f;

    // Describes every field for loading and copying.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const SkillRank&, const SkillRank&) = default;
};

}  // namespace game
