#include "game/tools/SceneToolCameraController.h"

// The inspection holds the player's camera pose (world and parent-relative) from the first
// look until the flight back has landed; a look at a second tool keeps the pose saved before
// the first. The controls stay locked exactly while a pose is held.
//
// Leaving is guaranteed: if this component becomes inactive while it holds a pose, the camera
// is put back at that pose and the end-of-return steps run at once, so the player is never
// left frozen with the camera at a tool.

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "game/control/InputModeSwitcher.h"
#include "game/foundation/EventSystemManager.h"
#include "game/ui/PanelCursorRule.h"
#include "game/ui/PanelStack.h"

#include <algorithm>

namespace game {

void SceneToolCameraController::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "cameraTransform", cameraTransform);
    engine::Visit(v, "playerMoveManager", playerMoveManager);
    engine::Visit(v, "selectionManager", selectionManager);
    engine::Visit(v, "moveToLookDuration", moveToLookDuration);
    engine::Visit(v, "restoreDuration", restoreDuration);
    engine::Visit(v, "moveEase", moveEase);
    engine::Visit(v, "rotateEase", rotateEase);
    engine::Visit(v, "restoreMoveEase", restoreMoveEase);
    engine::Visit(v, "restoreRotateEase", restoreRotateEase);
    engine::Visit(v, "allowRestoreByKey", allowRestoreByKey);
    engine::Visit(v, "restoreKey", restoreKey);
    engine::Visit(v, "hideMessageOnEnterLook", hideMessageOnEnterLook);
    engine::Visit(v, "restoreMessage", restoreMessage);
    engine::Visit(v, "touchRestoreMessage", touchRestoreMessage);
    if (v.IsReading()) ApplySettingLimits();
}

void SceneToolCameraController::ApplySettingLimits() {
    moveToLookDuration = std::max(moveToLookDuration, 0.0f);
    restoreDuration = std::max(restoreDuration, 0.0f);
}

void SceneToolCameraController::OnCreate() { EnsureReferences(); }

void SceneToolCameraController::OnEnable() {
    EventSystemManager::OnSceneToolSelected.Add(this, &SceneToolCameraController::LookAtSceneTool);
    EventSystemManager::OnSceneToolCameraRestoreRequested.Add(this, &SceneToolCameraController::RestoreCamera);
}

void SceneToolCameraController::OnDisable() {
    EventSystemManager::OnSceneToolSelected.Remove(this, &SceneToolCameraController::LookAtSceneTool);
    EventSystemManager::OnSceneToolCameraRestoreRequested.Remove(this, &SceneToolCameraController::RestoreCamera);
    KillCameraTween();
    if (!_hasSavedCameraState) return;
    // Mid-inspection: land at the saved pose now rather than leave the player locked.
    if (engine::Transform* camera = cameraTransform.Get()) {
        camera->SetPositionAndRotation(_savedCameraPosition, _savedCameraRotation);
    }
    OnRestoreComplete();
}

void SceneToolCameraController::OnUpdate() {
    if (!_isLookingSceneTool || !allowRestoreByKey || !engine::Input::GetKeyDown(restoreKey)) return;
    // Escape through the open panels reaches the inspection as its close action; handling the
    // same press here too would, on a return without flight, leave no panel open for it and
    // the press would open the pause panel as well.
    if (restoreKey == engine::KeyCode::Escape && PanelCursorRule::RoutesEscape()) return;
    RestoreCamera();
}

void SceneToolCameraController::CloseByEscape() {
    if (!_hasSavedCameraState) return;
    // The inspection stays the topmost panel until the camera has landed: Escape during the
    // flight back then reaches it (and does nothing more) instead of the pause panel.
    PanelStack::Push(*this, [this] { CloseByEscape(); });
    RestoreCamera();
}

const std::string& SceneToolCameraController::RestoreMessageNow() const {
    return InputModeSwitcher::IsTouchMode() ? touchRestoreMessage : restoreMessage;
}

void SceneToolCameraController::EnsureReferences() {
    if (cameraTransform.Get()) return;
    if (engine::Camera* main = engine::Camera::Main()) cameraTransform = &main->GetTransform();
}

void SceneToolCameraController::SaveCameraStateIfNeeded() {
    engine::Transform* camera = cameraTransform.Get();
    if (_hasSavedCameraState || !camera) return;
    _savedCameraParent = camera->GetParent();
    _savedCameraPosition = camera->Position();
    _savedCameraRotation = camera->Rotation();
    _savedCameraLocalPosition = camera->LocalPosition();
    _savedCameraLocalRotation = camera->LocalRotation();
    _hasSavedCameraState = true;
}

void SceneToolCameraController::KillCameraTween() {
    _cameraSequence.Kill();
    _cameraSequence = {};
}

void SceneToolCameraController::LookAtSceneTool(SceneTool* sceneTool) {
    if (!sceneTool || !sceneTool->LookTransform()) return;
    EnsureReferences();
    engine::Transform* camera = cameraTransform.Get();
    if (!camera) return;
    if (_isLookingSceneTool && _currentSceneTool.Get() == sceneTool) return;

    SaveCameraStateIfNeeded();
    _currentSceneTool = sceneTool;
    _isLookingSceneTool = true;
    _restoreStarted = false;
    if (PlayerMoveManager* move = playerMoveManager.Get()) move->SetControlLocked(true);
    if (PlayerLeafSelectionManager* selection = selectionManager.Get()) selection->SetSelectionLocked(true);
    if (hideMessageOnEnterLook) EventSystemManager::HideMessageEvent.Invoke();
    if (const std::string& message = RestoreMessageNow(); !message.empty()) EventSystemManager::ShowMessageEvent.Invoke(message);
    PanelStack::Push(*this, [this] { CloseByEscape(); });

    KillCameraTween();
    const engine::Transform& look = *sceneTool->LookTransform();
    engine::Sequence flight = engine::Tweens::Sequence();
    flight.Append(engine::Tweens::DoMove(*camera, look.Position(), moveToLookDuration).SetEase(moveEase))
        .Join(engine::Tweens::DoRotateQuaternion(*camera, look.Rotation(), moveToLookDuration).SetEase(rotateEase))
        .SetTarget(*this)
        .OnComplete([this] { _cameraSequence = {}; });
    _cameraSequence = flight;
}

void SceneToolCameraController::RestoreCamera() {
    engine::Transform* camera = cameraTransform.Get();
    if (!_hasSavedCameraState || !camera) return;
    const std::uint64_t frame = engine::Time::FrameCount();
    // Already flying back: the flight goes on as it is.
    if (_restoreStarted && _cameraSequence.IsActive()) return;
    _restoreStarted = true;
    _restoreStartedFrame = frame;
    KillCameraTween();
    if (restoreDuration <= 0) {
        camera->SetPositionAndRotation(_savedCameraPosition, _savedCameraRotation);
        OnRestoreComplete();
        return;
    }
    engine::Sequence flight = engine::Tweens::Sequence();
    flight.Append(engine::Tweens::DoMove(*camera, _savedCameraPosition, restoreDuration).SetEase(restoreMoveEase))
        .Join(engine::Tweens::DoRotateQuaternion(*camera, _savedCameraRotation, restoreDuration).SetEase(restoreRotateEase))
        .SetTarget(*this)
        .OnComplete([this] { OnRestoreComplete(); });
    _cameraSequence = flight;
}

void SceneToolCameraController::RequestRestoreCamera() { EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke(); }

void SceneToolCameraController::OnRestoreComplete() {
    _cameraSequence = {};
    engine::Transform* camera = cameraTransform.Get();
    if (camera && camera->GetParent() == _savedCameraParent.Get()) {
        camera->SetLocalPositionAndRotation(_savedCameraLocalPosition, _savedCameraLocalRotation);
    }
    _isLookingSceneTool = false;
    _hasSavedCameraState = false;
    _restoreStarted = false;
    _currentSceneTool = nullptr;
    PanelStack::Remove(*this);
    if (PlayerMoveManager* move = playerMoveManager.Get()) {
        move->SyncCameraPitchFromCamera();
        move->SetControlLocked(false);
    }
    if (PlayerLeafSelectionManager* selection = selectionManager.Get()) selection->SetSelectionLocked(false);
    EventSystemManager::HideMessageEvent.Invoke();
    EventSystemManager::OnSceneToolCameraRestored.Invoke();
}

}  // namespace game
