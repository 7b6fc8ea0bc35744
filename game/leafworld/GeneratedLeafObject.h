#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "game/foundation/GameEnums.h"

#include <cstdint>

namespace game {

class LeafManager;

// Marks a per-leaf scene object made by authoring: which leaf world owns the leaf and which
// authored record it shows. The leaf world binds these objects to their records at start-up
// and shows them when dormant leaves are not drawn by instancing.
class GeneratedLeafObject final : public engine::Component {
    ENGINE_COMPONENT(GeneratedLeafObject)

    engine::Ref<LeafManager> owner;
    std::int32_t leafIndex = -1;
    std::int32_t leafType = 0;
    LeafArea leafArea = LeafArea::MenLang;

    void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
