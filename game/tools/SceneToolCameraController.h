#pragma once

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/input/KeyCode.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/tools/SceneTool.h"

#include <cstdint>
#include <string>

namespace game {

// The inspection of a tool in the yard. When the aim selects a tool (OnSceneToolSelected) the
// first-person camera flies from where it is to the tool's look point, walking, looking and
// the aim are locked, and the tip says how to go back. On a restore request, the restore key
// or Escape through the open panels, the camera flies back to the saved pose, snaps to its
// exact former local pose, hands control back and raises OnSceneToolCameraRestored, which
// closes the purchase panel.
//
// The inspection counts as an open panel (PanelStack) from the start of the flight out to the
// end of the flight back; its close action is the flight back, and a close during the flight
// back changes nothing.
class SceneToolCameraController final : public engine::Component {
    ENGINE_COMPONENT(SceneToolCameraController)

    static constexpr const char* DefaultRestoreMessage = "按 ESC 返回";  // press Escape to go back
    // Touch play has no Escape: the way back is the purchase panel's 取消 button.
    static constexpr const char* DefaultTouchRestoreMessage = "点击“取消”返回";

    // ---- settings from the scene
    engine::Ref<engine::Transform> cameraTransform;        // the main camera's when empty
    engine::Ref<PlayerMoveManager> playerMoveManager;      // locked while inspecting; may be empty
    engine::Ref<PlayerLeafSelectionManager> selectionManager;  // locked while inspecting; may be empty
    float moveToLookDuration = 0.6f;                       // seconds to the look point, at least 0
    float restoreDuration = 0.45f;                         // seconds back, at least 0
    engine::Ease moveEase = engine::Ease::OutCubic;
    engine::Ease rotateEase = engine::Ease::OutCubic;
    engine::Ease restoreMoveEase = engine::Ease::OutCubic;
    engine::Ease restoreRotateEase = engine::Ease::OutCubic;
    bool allowRestoreByKey = true;
    engine::KeyCode restoreKey = engine::KeyCode::Escape;
    bool hideMessageOnEnterLook = true;                    // hide the ordinary tip when the inspection starts
    std::string restoreMessage = DefaultRestoreMessage;    // empty: no tip
    std::string touchRestoreMessage = DefaultTouchRestoreMessage;  // the tip in touch mode; empty: no tip

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

    // Hub handler of OnSceneToolSelected: starts (or moves) an inspection.
    void LookAtSceneTool(SceneTool* sceneTool);
    // Hub handler of OnSceneToolCameraRestoreRequested, and the restore key: flies back.
    void RestoreCamera();
    // The inspection's close action on the open panels (Escape): flies back and stays open
    // until the camera has landed.
    void CloseByEscape();
    // Raises OnSceneToolCameraRestoreRequested, for a control in the scene.
    void RequestRestoreCamera();
    void EnsureReferences();
    // The tip shown during an inspection in the mode played now.
    const std::string& RestoreMessageNow() const;
    void SaveCameraStateIfNeeded();
    // Stops the running flight where it is, without completing it.
    void KillCameraTween();
    // End of the flight back.
    void OnRestoreComplete();

    // ---- run-time state, read-only
    bool IsLookingSceneTool() const { return _isLookingSceneTool; }
    bool HasSavedCameraState() const { return _hasSavedCameraState; }
    bool IsFlying() const { return _cameraSequence.IsActive(); }
    SceneTool* CurrentSceneTool() const { return _currentSceneTool.Get(); }
    engine::Vector3 SavedCameraPosition() const { return _savedCameraPosition; }

private:
    void ApplySettingLimits();

    engine::Sequence _cameraSequence;
    bool _isLookingSceneTool = false;
    bool _hasSavedCameraState = false;
    engine::Ref<engine::Transform> _savedCameraParent;
    engine::Vector3 _savedCameraPosition{0, 0, 0};
    engine::Quaternion _savedCameraRotation{1, 0, 0, 0};
    engine::Vector3 _savedCameraLocalPosition{0, 0, 0};
    engine::Quaternion _savedCameraLocalRotation{1, 0, 0, 0};
    engine::Ref<SceneTool> _currentSceneTool;
    // The frame whose flight back was started, so that one Escape reaching this component
    // twice (its own key and the open panels) starts it once.
    std::uint64_t _restoreStartedFrame = 0;
    bool _restoreStarted = false;
};

}  // namespace game
