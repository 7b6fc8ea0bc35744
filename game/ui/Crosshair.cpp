/*
 * Sets the alpha of the reticle from two inputs: a flag kept by hub events, which says that a tool
 * is being inspected, and the aiming state, which is asked afresh. TargetAlpha combines them and
 * Apply writes the result to the canvas group, on those events and once per update.
 */
#include "game/ui/Crosshair.h"

#include "engine/core/GameObject.h"
#include "engine/input/Cursor.h"
#include "game/control/InputModeSwitcher.h"
#include "game/foundation/EventSystemManager.h"

#include <algorithm>

namespace game {

void Crosshair::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "canvasGroup", canvasGroup);
    engine::Visit(v, "aimingAlpha", aimingAlpha);
    engine::Visit(v, "freeCursorAlpha", freeCursorAlpha);
    if (v.IsReading()) ApplySettingLimits();
}

void Crosshair::ApplySettingLimits() {
    aimingAlpha = std::clamp(aimingAlpha, 0.0f, 1.0f);
    freeCursorAlpha = std::clamp(freeCursorAlpha, 0.0f, 1.0f);
}

void Crosshair::OnCreate() {
    if (!canvasGroup) canvasGroup = GetGameObject().GetComponent<engine::CanvasGroup>();
}

void Crosshair::OnEnable() {
    EventSystemManager::OnSceneToolSelected.Add(this, &Crosshair::OnSceneToolSelected);
    EventSystemManager::OnSceneToolCameraRestored.Add(this, &Crosshair::OnSceneToolCameraRestored);
    Apply();
}

void Crosshair::OnDisable() {
    EventSystemManager::OnSceneToolSelected.Remove(this, &Crosshair::OnSceneToolSelected);
    EventSystemManager::OnSceneToolCameraRestored.Remove(this, &Crosshair::OnSceneToolCameraRestored);
}

void Crosshair::OnSceneToolSelected(SceneTool* /*sceneTool*/) {
    _inspecting = true;
    Apply();
}

void Crosshair::OnSceneToolCameraRestored() {
    _inspecting = false;
    Apply();
}

// The input mode and the cursor lock are polled here, as no handler in this class is told when
// they change.
void Crosshair::OnUpdate() { Apply(); }

bool Crosshair::IsAiming() {
    return InputModeSwitcher::IsTouchMode() || engine::Cursor::LockState() == engine::CursorLockMode::Locked;
}

float Crosshair::TargetAlpha() const {
    // Inspection wins over aiming: touch mode always counts as aiming, so without this test the
    // reticle would stay visible there.
    if (_inspecting) return 0;
    return IsAiming() ? aimingAlpha : freeCursorAlpha;
}

void Crosshair::Apply() {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->SetAlpha(TargetAlpha());
}

}  // namespace game
