#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

// The reticle at the screen centre, where the target selection aims. It is always there while
// playing, since the centre is what the player aims with in both modes; it shows at full
// strength while the player is aiming (touch mode, or the desktop cursor locked for mouse
// look) and dims while the desktop cursor is free (before the first click into the game, after
// Escape), so it reads as "click to play" without hiding where the aim is.
class Crosshair final : public engine::Component {
    ENGINE_COMPONENT(Crosshair)

    // ---- settings from the scene
    engine::Ref<engine::CanvasGroup> canvasGroup;  // fades the reticle; the one on this object when empty
    float aimingAlpha = 1;                         // 0..1
    float freeCursorAlpha = 0.5f;                  // 0..1

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

    // Whether the player aims with the screen centre now: touch mode or a locked cursor.
    static bool IsAiming();
    // The alpha the reticle should have now.
    float TargetAlpha() const;

private:
    void ApplySettingLimits();
    void Apply();
};

}  // namespace game
