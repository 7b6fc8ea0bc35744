#pragma once

// Shared pieces of the player-control tests: a real world with its UI (no window: layout and
// pointers only) on a 1920 × 1080 screen and real physics, Input sampled at the start of every
// frame, builders for the touch controls on a canvas and for the player state, and input
// helpers in screen pixels (bottom-left origin, as Input reports them).
//
// Objects are built into an inert scene and made live together with Go(), the way a scene
// file is loaded, so creation runs for all of them before any becomes active.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Cursor.h"
#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/control/MobileDashButton.h"
#include "game/control/MobileJoystick.h"
#include "game/control/MobileJumpButton.h"
#include "game/control/MobileLookArea.h"
#include "game/control/PlayerInputManager.h"
#include "game/foundation/GameEnums.h"
#include "game/player/PlayerManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace controltest {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr float FrameTime = 1.0f / 30.0f;

// The screen point of a canvas point (centre origin; one canvas unit is one pixel here).
inline engine::Vector2 AtCanvas(engine::Vector2 p) { return {ScreenWidth * 0.5f + p.x, ScreenHeight * 0.5f + p.y}; }

// Where the touch controls sit, in canvas units from the centre.
inline constexpr engine::Vector2 StickCentre{-600, -250};
inline constexpr engine::Vector2 LookCentre{480, 0};  // the right half of the screen, 960 × 1080
inline constexpr engine::Vector2 JumpCentre{760, -380};
inline constexpr engine::Vector2 DashCentre{560, -380};
inline constexpr float ButtonSize = 150;

inline ::testing::AssertionResult Near(engine::Vector2 actual, engine::Vector2 expected, float tolerance = 1e-4f) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}
inline ::testing::AssertionResult Near(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f) {
    const engine::Vector3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not within " << tolerance << " of "
                                         << ::testing::PrintToString(expected);
}

// One pointer notification as a recorder saw it.
struct PointerEvent {
    std::string object;
    std::string kind;  // enter, down, up, click, exit
    friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};
inline void PrintTo(const PointerEvent& e, std::ostream* os) { *os << e.kind << "@" << e.object; }

// Records the press and hover notifications of its object.
class PointerRecorder final : public engine::Component,
                              public engine::IPointerDownHandler,
                              public engine::IPointerUpHandler,
                              public engine::IPointerEnterHandler,
                              public engine::IPointerExitHandler,
                              public engine::IPointerClickHandler {
    ENGINE_COMPONENT(PointerRecorder)

    std::vector<PointerEvent>* log = nullptr;
    std::vector<int> pointerIds;  // of every notification, in order

    void OnPointerDown(engine::PointerEventData& e) override { Add("down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Add("up", e); }
    void OnPointerEnter(engine::PointerEventData& e) override { Add("enter", e); }
    void OnPointerExit(engine::PointerEventData& e) override { Add("exit", e); }
    void OnPointerClick(engine::PointerEventData& e) override { Add("click", e); }

private:
    void Add(const char* kind, const engine::PointerEventData& e) {
        if (log) log->push_back({GetGameObject().GetName(), kind});
        pointerIds.push_back(e.pointerId);
    }
};

// The touch controls on one canvas, and the hub that reads them.
struct TouchRig {
    engine::GameObject* canvas = nullptr;
    game::MobileJoystick* stick = nullptr;
    engine::RectTransform* knob = nullptr;
    game::MobileLookArea* look = nullptr;
    game::MobileJumpButton* jump = nullptr;
    game::MobileDashButton* dash = nullptr;
    engine::CanvasGroup* dashGroup = nullptr;
    game::PlayerInputManager* hub = nullptr;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // ---- building (into the inert scene until Go)
    engine::GameObject* Root(const std::string& name);
    engine::GameObject* Child(const std::string& name, engine::GameObject& parent);
    // A root canvas covering the screen, one canvas unit per pixel.
    engine::GameObject* AddCanvas(const std::string& name = "Canvas");
    // A centred-anchor box with a white image at `position` (canvas units from the parent's
    // centre) of `size`.
    engine::GameObject* AddBox(const std::string& name, engine::GameObject& parent, engine::Vector2 position,
                               engine::Vector2 size);
    // Look area, stick with its knob, jump and dash buttons on a canvas, and a hub wired to
    // them (on an object of its own).
    TouchRig AddTouchRig();
    // A player state that starts from a fresh record without touching any store.
    game::PlayerManager* AddPlayerState();
    // Makes the area table: MenLang grants the dash, LanQiuChang a speed bonus of `speedBonus`.
    void UseGameInfo(float speedBonus = 1.5f);
    // Claims the completion reward of `area` as finishing it would.
    static void GrantReward(game::LeafArea area);
    // Makes the scene live and runs one frame (creation, activation and the first steps).
    void Go();

    // ---- input, in screen pixels with the bottom-left origin
    static void TouchDown(int finger, engine::Vector2 p);
    static void TouchMove(int finger, engine::Vector2 p);
    static void TouchUp(int finger);
    static void TouchCancel(int finger);
    static void MouseTo(engine::Vector2 p);
    static void MouseMotion(engine::Vector2 pixels);  // y up
    static void MouseDown();
    static void MouseUp();
    static void KeyDown(engine::KeyCode key);
    static void KeyUp(engine::KeyCode key);

    // Drops the world and everything in it for a fresh one (cases of a table).
    void FreshWorld() {
        TearDown();
        SetUp();
    }
    // Runs frames through the world's loop.
    void Frames(int count = 1, float delta = FrameTime);

    std::unique_ptr<engine::World> world;
    engine::SceneId scene = 0;
};

}  // namespace controltest
