#pragma once

// Shared pieces of the scene-tool tests: the control tests' world (real physics, UI and input
// on a 1920 × 1080 screen) with the player rig the inspection locks (a body with its
// movement, the camera 1.6 m above the feet looking along +z with the aim on it), tools made
// as the yard makes them (a box collider on the interactable layer, an outline, a look point,
// the shipped configuration assets), the inspection camera and a purchase panel with both bars
// and its three buttons.

#include "tests/control/ControlTestSupport.h"

#include "engine/core/Asset.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Camera.h"
#include "engine/store/KeyValueStore.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/SceneToolInfoSO.h"
#include "game/tools/SceneTool.h"
#include "game/tools/SceneToolCameraController.h"
#include "game/tools/SceneToolUI.h"

#include <memory>
#include <string>
#include <vector>

namespace toolstest {

using engine::Vector3;

inline constexpr Vector3 Feet{0, 0, 0};
inline constexpr Vector3 Eye{0, 1.6f, 0};
// Frames until the next timed sweep has surely run (sweeps come every 0.15 s).
inline constexpr int SweepFrames = 5;

// Counts how often each named object was switched on (after Go).
class ActivationCounter final : public engine::Component {
    ENGINE_COMPONENT(ActivationCounter)
    int enabled = 0;
    void OnEnable() override { ++enabled; }
};

// The last prompt the tip was asked for ("" once hidden), and every show and hide in order.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    std::string prompt;
    std::vector<std::string> events;  // "show:<text>" and "hide"

private:
    engine::DelegateToken _show;
    engine::DelegateToken _hide;
};

class ToolsTest : public controltest::ControlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The player state (a fresh record unless `savedRecord` is a stored record's JSON), the
    // body with its movement and the camera with the aim.
    void AddRig(const std::string& savedRecord = "");
    // A tool of the shipped configuration `asset` ("Rake") at `position`, 1 m across, with a
    // look point 2 m in front of it (towards the player) looking at it. `info` false: no
    // configuration; `look` false: no look point.
    game::SceneTool* AddTool(const std::string& asset, const Vector3& position, bool info = true, bool look = true,
                             bool bag = false);
    game::SceneToolCameraController* AddInspection();
    // The purchase panel with both bars, the texts, the buttons and two objects it hides.
    game::SceneToolUI* AddPanel();
    // The ad bridge answered by the desktop host (headless: the video counts as watched at
    // once, the answer arriving the next frame).
    void AddAdBridge();

    bool Lit(const game::SceneTool& tool) const { return tool.highlightEffect && tool.highlightEffect->IsHighlighted(); }
    // The camera's frame of reference now.
    engine::Transform& CameraTransform() const { return camera->GetTransform(); }
    void Click(engine::Button* button) { button->Press(); }
    void PressKey(engine::KeyCode key) {
        KeyDown(key);
        Frames(1);
        KeyUp(key);
        Frames(1);
    }

    std::unique_ptr<engine::KeyValueStore> store;
    game::PlayerManager* player = nullptr;
    engine::GameObject* body = nullptr;
    game::PlayerMoveManager* mover = nullptr;
    engine::Camera* camera = nullptr;
    game::PlayerLeafSelectionManager* selection = nullptr;
    game::SceneToolCameraController* inspection = nullptr;
    game::SceneToolUI* panel = nullptr;
    engine::GameObject* backdrop = nullptr;
    std::vector<engine::GameObject*> hidden;  // the panel's needHideObjs
    engine::Button* buy = nullptr;
    engine::Button* reward = nullptr;
    engine::Button* cancel = nullptr;
    engine::Text* price = nullptr;
    engine::Text* name = nullptr;
};

}  // namespace toolstest
