// The player rig, the touch controls and the audio service as the yard scene describes them:
// read from scene text by the real loader, references and templates resolved, then played.

#include "tests/control/ControlTestSupport.h"

#include "engine/app/Application.h"
#include "engine/app/ObjectTemplate.h"
#include "engine/app/SceneFile.h"
#include "engine/audio/AudioAssets.h"
#include "engine/json/Json.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderAssets.h"
#include "engine/ui/UiComponents.h"
#include "game/control/ControlModule.h"
#include "game/control/InputModeSwitcher.h"
#include "game/control/KeyHoldsButton.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/AudioManager.h"
#include "game/player/PlayerModule.h"

namespace controltest {
namespace {

// The same objects and fields the yard scene is to hold (the player state's own settings
// aside: here it starts fresh without a store).
constexpr const char* RigScene = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "fields": {"size": [100, 1, 100]}}]},
  {"name": "Player", "id": 5, "tag": "Player", "position": [0, 0, 0],
   "components": [
     {"type": "PlayerManager", "fields": {"loadOnAwake": false, "saveOnApplicationPause": false, "saveOnApplicationQuit": false}},
     {"type": "CharacterController", "fields": {"center": [0, 1.08, 0]}},
     {"type": "AudioSource"},
     {"type": "PlayerMoveManager", "fields": {
        "controller": {"ref": 5}, "cameraTransform": {"ref": 8}, "walkAudioSource": {"ref": 5},
        "walkAudioClip": "sounds/footstep_1", "walkAudioClip2": "sounds/footstep_2"}},
     {"type": "PlayerInputManager", "fields": {
        "mouseLookNeedsLockedCursor": true,
        "mobileJoystick": {"ref": 21}, "mobileLookArea": {"ref": 20},
        "mobileJumpButton": {"ref": 23}, "mobileDashButton": {"ref": 24}}}],
   "children": [
     {"name": "Main Camera", "id": 8, "tag": "MainCamera", "position": [0, 1.6, 0], "rotation": [-10, 0, 0],
      "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 300}}]}]},
  {"name": "AudioManager", "id": 30,
   "components": [{"type": "AudioManager", "fields": {
      "poolTransform": {"ref": 31}, "audioEffectPrefab": {"template": "templates/AudioEffect"},
      "poolSize": 4, "_audioInfoSo": "config/AudioInfo"}}],
   "children": [{"name": "Pool", "id": 31}]},
  {"name": "TouchControls", "id": 19,
   "components": [
     {"type": "RectTransform"},
     {"type": "Canvas", "fields": {"sortOrder": 10}},
     {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}},
     {"type": "InputModeSwitcher", "fields": {"touchOnlyObjects": [{"ref": 20}, {"ref": 21}, {"ref": 23}]}}],
   "children": [
     {"name": "LookArea", "id": 20,
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 0]}},
        {"type": "MobileLookArea"}]},
     {"name": "Joystick", "id": 21,
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [260, 260], "sizeDelta": [320, 320]}},
        {"type": "Image", "fields": {"sprite": "ui/circle", "color": [1, 1, 1, 0.25]}},
        {"type": "MobileJoystick", "fields": {"handle": {"ref": 22}, "radius": 100}}],
      "children": [
        {"name": "Knob", "id": 22,
         "components": [
           {"type": "RectTransform", "fields": {"sizeDelta": [140, 140]}},
           {"type": "Image", "fields": {"sprite": "ui/circle", "color": [1, 1, 1, 0.6], "raycastTarget": false}}]}]},
     {"name": "JumpButton", "id": 23,
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-160, 160], "sizeDelta": [150, 150]}},
        {"type": "Image", "fields": {"sprite": "ui/circle", "color": [1, 1, 1, 0.5]}},
        {"type": "MobileJumpButton"}]},
     {"name": "DashButton", "id": 24,
      "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-340, 160], "sizeDelta": [150, 150]}},
        {"type": "Image", "fields": {"sprite": "ui/circle", "color": [1, 0.8, 0.3, 0.8]}},
        {"type": "CanvasGroup"},
        {"type": "MobileDashButton", "fields": {"canvasGroup": {"ref": 24}}},
        {"type": "KeyHoldsButton", "fields": {"key": "LeftShift", "target": {"ref": 24}, "keyLabel": {"ref": 26}}}],
      "children": [
        {"name": "Key", "id": 26,
         "components": [
           {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 1], "sizeDelta": [0, 36]}},
           {"type": "Text", "fields": {"fontSize": 28, "alignment": "UpperCenter", "raycastTarget": false}}]}]}]}
]})";

// Scene-level fixture: SetUp only makes the loaders and component types known, and each test calls
// Load itself. That gap lets a test change how the game should come up, such as forcing the touch
// UI, before any object exists. After Load, objects are reached by the names given in RigScene, so
// renaming one there breaks the lookups here.
class SceneWiringTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        // All of this has to come before Load: RigScene names its components by type string and
        // its sprites, clips and effect template by path, and those names mean nothing to the
        // builder until they are registered.
        engine::ObjectTemplate::RegisterLoader();
        engine::RegisterRenderAssetLoaders();
        engine::RegisterRenderComponentTypes();
        engine::RegisterAudioAssetLoaders();
        engine::RegisterUiComponentTypes();
        engine::RegisterPhysicsComponentTypes();
        game::RegisterPlayerTypes();
        game::RegisterControlTypes();
    }
    // Builds the whole scene before Go starts it. The order matters because references point
    // forward in the text: the player's input component refers to ids 20 to 24, which belong to
    // touch controls listed after it.
    void Load() {
        const engine::JsonValue document = engine::Json::Parse(RigScene);
        engine::SceneBuilder builder(*world, scene, "rig scene");
        builder.Begin(*document.Find("objects"));
        builder.BuildAll();
        Go();
    }
    // Gives null both when no object has the name and when the object has no T, so a caller that
    // must tell the two apart has to look up the object itself.
    template <class T>
    T* Find(const char* name) const {
        engine::GameObject* g = world->Find(name);
        return g ? g->GetComponent<T>() : nullptr;
    }
};

TEST_F(SceneWiringTest, TheRigComesUpWiredAndWalks) {
    Load();
    auto* mover = Find<game::PlayerMoveManager>("Player");
    auto* hub = game::PlayerInputManager::Instance();
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(hub, nullptr);
    // A mover that finds no CharacterController switches itself off, so being enabled shows that
    // it got one.
    EXPECT_TRUE(mover->IsEnabled());
    EXPECT_EQ(mover->cameraTransform.Get(), &world->Find("Main Camera")->GetTransform());
    // The camera is authored with an x rotation of -10. It must come through as a signed pitch:
    // read as 350 it would be clamped to the lower limit of 75.
    EXPECT_NEAR(mover->CameraPitch(), -10.0f, 1e-3f);
    EXPECT_TRUE(mover->walkAudioClip);
    engine::Transform& canvas = world->Find("TouchControls")->GetTransform();
    // Comparing addresses proves that ids 21, 20 and 24 resolved to these very components, not
    // merely to something that isn't null.
    EXPECT_EQ(hub->mobileJoystick.Get(), canvas.Find("Joystick")->GetGameObject().GetComponent<game::MobileJoystick>());
    EXPECT_EQ(hub->mobileLookArea.Get(), canvas.Find("LookArea")->GetGameObject().GetComponent<game::MobileLookArea>());
    EXPECT_EQ(hub->mobileDashButton.Get(), Find<game::MobileDashButton>("DashButton"));
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);

    // The audio service filled its pool from the shipped template and table.
    game::AudioManager* audio = game::AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    // Matches poolSize in the scene; the child count below shows that the effects were also put
    // under the transform given by id 31.
    EXPECT_EQ(audio->PooledEffectCount(), 4u);
    EXPECT_EQ(world->Find("Pool")->GetTransform().ChildCount(), 4u);
    EXPECT_EQ(audio->KnownSoundCount(), 1u);
    // Playing a sound takes one effect out of the pool, 4 - 1 = 3. No frame runs before the count
    // is read, so the effect has had no time to finish and return.
    audio->PlayOnShotRandom(game::AudioType::LeafGrab);
    EXPECT_EQ(audio->PooledEffectCount(), 3u);

    // Desktop: the touch-only controls are hidden, the dash button (not yet earned) faded out
    // with its key shown; W walks forward.
    EXPECT_FALSE(canvas.Find("Joystick")->GetGameObject().IsActiveSelf());
    // The dash button is not among the switcher's touchOnlyObjects, so its object stays active on
    // desktop and only its group's alpha hides it.
    EXPECT_EQ(Find<engine::CanvasGroup>("DashButton")->alpha, 0.0f);
    // The scene gives this Text no text of its own; the label is derived from the LeftShift key
    // set on KeyHoldsButton.
    EXPECT_EQ(Find<engine::Text>("Key")->GetText(), "Shift");
    const float z = mover->GetTransform().Position().z;
    KeyDown(engine::KeyCode::W);
    // 45 frames of 1/30 s are 1.5 s, or 7.5 units at the full speed of 5. Asking for more than 3
    // leaves room for the keyboard axis easing in.
    Frames(45);
    EXPECT_GT(mover->GetTransform().Position().z, z + 3);
    EXPECT_TRUE(Find<engine::CharacterController>("Player")->IsGrounded());
    // The object stands at the feet: the capsule, raised by its centre, rests on the ground.
    EXPECT_NEAR(mover->GetTransform().Position().y, 0.0f, 0.01f);
}

TEST_F(SceneWiringTest, WithTouchUiTheControlsShowAndTheStickWalks) {
    // Set before Load because Load ends with Go, and the controls must find the setting in place
    // when they start.
    engine::Application::SetForceTouchUi(true);
    Load();
    auto* mover = Find<game::PlayerMoveManager>("Player");
    auto* stick = Find<game::MobileJoystick>("Joystick");
    ASSERT_TRUE(stick->GetGameObject().IsActiveSelf());
    EXPECT_NE(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
    // Passes whether the lookup finds no key label or finds one that is switched off; only a
    // visible label fails.
    EXPECT_FALSE(world->Find("Key") && world->Find("Key")->IsActiveSelf());
    // The stick sits 260 × 260 from the bottom-left corner at this screen's scale of 1.
    const engine::Vector2 centre{260, 260};
    // The finger goes down on the stick first, since that is what claims it; the move afterwards
    // is then followed as the stick's own.
    TouchDown(0, centre);
    Frames();
    // The scene sets the stick's radius to 100, so 100 units up is 100 / 100 = 1, exactly full
    // deflection.
    TouchMove(0, centre + engine::Vector2{0, 100});
    // Two frames, so the hub has the new direction even if it steps before the stick does.
    Frames(2);
    EXPECT_TRUE(Near(game::PlayerInputManager::Instance()->Direction(), {0, 1}));
    // Measured only once the stick is at full deflection. The tolerance below is tight: a single
    // frame without movement would cost 5 / 30 ≈ 0.17.
    const float z = mover->GetTransform().Position().z;
    Frames(30);
    EXPECT_NEAR(mover->GetTransform().Position().z - z, 5.0f, 0.02f);  // full deflection: 5 per second
    // Finger claims are kept in a static registry, so the lift is given a frame to reach the stick
    // and free the finger before the test ends.
    TouchUp(0);
    Frames();
}

}  // namespace
}  // namespace controltest
