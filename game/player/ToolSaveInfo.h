#pragma once

#include "engine/core/FieldVisitor.h"

#include <cstdint>

namespace game {

// Ownership of one tool in the player record.
struct ToolSaveInfo {
    bool Owned = false;
    std::int32_t Level = 0;  // 1 for the medium bag, 2 for the large bag, 0 for the other tools

    // Describes the members in stored order.
    void VisitFields(engine::FieldVisitor& v);

    friend bool operator==(const ToolSaveInfo&, const ToolSaveInfo&) = default;
};

}  // namespace game
