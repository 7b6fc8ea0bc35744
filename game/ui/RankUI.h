#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace game {

// One pip of an ability row: its image shows once the pip's rank has been reached.
class RankUI final : public engine::Component {
    ENGINE_COMPONENT(RankUI)

    // ---- settings from the scene
    engine::Ref<engine::Image> activeRankImage;  // the filled look of a reached rank

    void VisitFields(engine::FieldVisitor& v) override;

    // Shows the filled look.
    void ActiveRank();
    // Hides the filled look.
    void DeactiveRank();
    // True while the filled look shows.
    bool IsRankActive() const;
};

}  // namespace game
