#pragma once

#include "engine/core/FieldVisitor.h"

#include <vector>

namespace game {

// One upgrade step of an ability: its price and the ability's value once it is taken.
struct Skill {
    float coastCoinCount = 0.0f;   // price in coins; negative acts as 0
    std::vector<float> rankValue;  // only the first entry is used; empty changes no value

    // Describes every field for loading and copying.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const Skill&, const Skill&) = default;
};

}  // namespace game
