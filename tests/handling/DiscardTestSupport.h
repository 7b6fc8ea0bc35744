#pragma once

// Shared pieces of the discard and hold-button tests: a real world with its UI (no window:
// layout and pointers only) on a 1920 × 1080 screen, real physics, real tweens, Input sampled
// at the start of every frame and a real store in a temp folder. The rig is a player (player
// state, camera, target selection, discard manager) looking along +z at a trash bin 3 units
// ahead, and a canvas with the discard button (Q holds it) and the collect button.
//
// Objects are built into an inert scene and made live together with Go(), the way a scene
// file is loaded, so creation runs for all of them before any becomes active.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/KeyCode.h"
#include "engine/render/Camera.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/control/KeyHoldsButton.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/foundation/AudioManager.h"
#include "game/handling/HoldCollectButton.h"
#include "game/handling/HoldDiscardButton.h"
#include "game/handling/LeafDiscardManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/handling/TrashBin.h"
#include "game/player/PlayerManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace glm {
inline void PrintTo(const vec3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }
}  // namespace glm

namespace discardtest {

constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;
constexpr float FrameTime = 1.0f / 30.0f;
// Coins per leaf of a fresh player state.
constexpr float LeafValue = 0.01f;

// Where things stand, in world units and canvas units from the screen centre.
inline constexpr engine::Vector3 EyePosition{0, 1.5f, 0};
inline constexpr engine::Vector3 BinPosition{0, 1.0f, 3};
inline constexpr engine::Vector3 BinTargetPosition{0, 1.6f, 3};  // the bin's root, above its box
inline constexpr engine::Vector3 ThrowStartPosition{0, 1.2f, 0.3f};
inline constexpr engine::Vector2 DiscardCentre{700, -300};
inline constexpr engine::Vector2 CollectCentre{450, -300};
inline constexpr float ButtonSize = 160;

::testing::AssertionResult Near(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-3f);

// The screen point of a canvas point (centre origin; one canvas unit is one pixel here).
inline engine::Vector2 AtCanvas(engine::Vector2 p) { return {ScreenWidth * 0.5f + p.x, ScreenHeight * 0.5f + p.y}; }

struct Rig {
    game::AudioManager* audio = nullptr;
    engine::Transform* soundPool = nullptr;
    game::PlayerManager* player = nullptr;
    engine::Transform* eye = nullptr;
    game::PlayerLeafSelectionManager* selection = nullptr;
    game::TrashBin* bin = nullptr;
    game::LeafDiscardManager* discard = nullptr;
    engine::Transform* throwStart = nullptr;
    engine::Text* countText = nullptr;
    engine::Image* countFill = nullptr;
    engine::GameObject* canvas = nullptr;
    game::HoldDiscardButton* discardButton = nullptr;
    engine::CanvasGroup* discardGroup = nullptr;
    game::KeyHoldsButton* discardKey = nullptr;
    engine::Text* discardKeyLabel = nullptr;
    game::HoldCollectButton* collectButton = nullptr;
    engine::Image* cooldownImage = nullptr;
};

// What Build() makes, and how: RigOptions().SideOffset(0).SaveOnQuit().
struct RigOptions {
    bool loadPlayer = false;        // the player state loads the stored record at creation
    bool saveOnQuit = false;        // and saves when the game quits
    bool leafTemplate = true;       // the discard manager shows flying leaves (the shipped template)
    int poolSize = 16;
    float sideOffset = 0.5f;
    std::function<void(Rig&)> setup;  // changes before the scene goes live

    RigOptions& LoadPlayer() { return loadPlayer = true, *this; }
    RigOptions& SaveOnQuit() { return saveOnQuit = true, *this; }
    RigOptions& NoLeafTemplate() { return leafTemplate = false, *this; }
    RigOptions& PoolSize(int size) { return poolSize = size, *this; }
    RigOptions& SideOffset(float offset) { return sideOffset = offset, *this; }
    RigOptions& Setup(std::function<void(Rig&)> fn) { return setup = std::move(fn), *this; }
};

class DiscardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The rig, made live and run one frame.
    Rig& Build(RigOptions options = {});
    // Leaves standing in front of the camera, each a physics leaf the selection can pick.
    std::vector<game::PhysicalLeaf*> AddLeaves(int count);
    // Turns the eye away from the bin (true) or back to it, and lets the selection sweep.
    void LookAway(bool away);
    // Sound players of the audio service busy now.
    int SoundsPlaying() const;
    // The flying leaves shown now: the active children of the discard manager's object.
    std::vector<engine::GameObject*> FlyingLeaves() const;

    // ---- input, in screen pixels with the bottom-left origin
    static void TouchDown(int finger, engine::Vector2 p);
    static void TouchUp(int finger);
    static void MouseTo(engine::Vector2 p);
    static void KeyDown(engine::KeyCode key);
    static void KeyUp(engine::KeyCode key);

    void Frames(int count = 1, float delta = FrameTime);
    // Drops the world for a fresh one; the store stays as it is.
    void FreshWorld();
    // The player record as the store file holds it (read through a second connection).
    std::string StoredRecord() const;

    engine::testing::TempDir dir;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<engine::World> world;
    engine::SceneId scene = 0;
    Rig rig;
};

}  // namespace discardtest
