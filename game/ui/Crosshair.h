#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Object.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

class SceneTool;

// The reticle at the screen centre, where the target selection aims. It is always there while
// playing, since the centre is what the player aims with in both modes; it shows at full
// strength while the player is aiming (touch mode, or the desktop cursor locked for mouse
// look) and dims while the desktop cursor is free (before the first click into the game, after
// Escape), so it reads as "click to play" without hiding where the aim is. While the camera is
// away at a tool in the yard (from the tool's selection until the camera is back) nothing is
// aimed at and the reticle is hidden.
class Crosshair final : public engine::Component {
    ENGINE_COMPONENT(Crosshair)

    // ---- settings from the scene
    engine::Ref<engine::CanvasGroup> canvasGroup;  // fades the reticle; the one on this object when empty
    float aimingAlpha = 1;                         // 0..1
    float freeCursorAlpha = 0.5f;                  // 0..1

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

    // Whether the player aims with the screen centre now: touch mode or a locked cursor.
    static bool IsAiming();
    // The alpha the reticle should have now.
    float TargetAlpha() const;

    // True from a tool's selection (the camera flies to it) until the camera is back.
    bool IsHiddenForInspection() const { return _inspecting; }

private:
    void ApplySettingLimits();
    void OnSceneToolSelected(SceneTool* sceneTool);
    void OnSceneToolCameraRestored();

    bool _inspecting = false;
    void Apply();
};

}  // namespace game
