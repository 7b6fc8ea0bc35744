/*
 * Keeps the fixture that player-control tests run in. SetUp puts process-wide input, cursor,
 * screen, asset and log state into a known condition, then makes a world with an inert scene.
 * Builders fill that scene and Go makes it live. The input helpers only feed events to Input; a
 * later Frames call lets the world act on them. TearDown destroys the world first and then puts
 * the shared state back, so one test's leftovers don't reach the next.
 */
#include "tests/control/ControlTestSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Asset.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "game/control/MobileTouchPointerRegistry.h"
#include "game/foundation/FoundationModule.h"
#include "game/foundation/GameInfo.h"
#include "game/foundation/LeafAreaInfo.h"

namespace controltest {

using engine::Vector2;

namespace {
// Input events use the window's top-left origin.
Vector2 TopLeft(Vector2 p) { return {p.x, static_cast<float>(ScreenHeight) - p.y}; }
// Platform finger ids are anything; Input hands out small ids in the order fingers go down.
std::int64_t PlatformFinger(int finger) { return 500 + finger; }

// This state is static and outlives a world, so both SetUp and TearDown clear it. Tests that want
// a window, a touch screen or forced touch UI must ask for it after SetUp.
void ResetInputState() {
    engine::Input::Reset();
    engine::Cursor::Reset();
    engine::Input::SetHasWindow(false);
    engine::Input::SetTouchSupported(false);
    engine::Application::SetForceTouchUi(false);
}
}  // namespace

void ControlTest::SetUp() {
    engine::Log::SetEcho(false);
    engine::Log::Clear();
    ResetInputState();
    engine::Input::SetScreenSize(ScreenWidth, ScreenHeight);
    engine::Screen::SetSize(ScreenWidth, ScreenHeight);
    engine::Assets::SetRoot(LEAFYARD_TEST_ASSET_DIR);
    engine::Assets::ClearCache();
    // Runs again for each test and each FreshWorld, so registration has to tolerate being repeated
    // in one process.
    game::RegisterFoundationTypes();
    game::GameInfo::ResetInstance();
    world = std::make_unique<engine::World>();
    // Events fed between frames are taken up here, in the Input phase of the next RunFrame.
    world->AddFrameHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    engine::UiSystem::Install(*world, nullptr);
    scene = world->CreateScene("Yard", engine::SceneState::Inert);
    // The mouse starts in the bottom-left corner, away from every control.
    MouseTo({1, 1});
}

void ControlTest::TearDown() {
    // The world owns what the builders returned, so pointers kept from them, a TouchRig's
    // included, dangle from here on. It must go before the registry check, which counts what
    // destroyed controls left behind.
    world.reset();
    // Every control lets its pointers go when it goes, whatever the test left held.
    EXPECT_EQ(game::MobileTouchPointerRegistry::Count(), 0u);
    ResetInputState();
    engine::Screen::SetSize(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
    game::GameInfo::ResetInstance();
    engine::Assets::ClearCache();
    engine::Log::SetEcho(true);
}

engine::GameObject* ControlTest::Root(const std::string& name) { return world->CreateGameObjectInScene(name, scene); }

engine::GameObject* ControlTest::Child(const std::string& name, engine::GameObject& parent) {
    return world->CreateGameObject(name, &parent.GetTransform());
}

engine::GameObject* ControlTest::AddCanvas(const std::string& name) {
    engine::GameObject* g = Root(name);
    g->AddComponent<engine::RectTransform>();
    g->AddComponent<engine::Canvas>();
    // Constant pixel size keeps one canvas unit equal to one pixel, which AtCanvas relies on.
    g->AddComponent<engine::CanvasScaler>()->uiScaleMode = engine::CanvasScaleMode::ConstantPixelSize;
    return g;
}

engine::GameObject* ControlTest::AddBox(const std::string& name, engine::GameObject& parent, Vector2 position, Vector2 size) {
    engine::GameObject* g = Child(name, parent);
    auto* rect = g->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    g->AddComponent<engine::Image>();
    return g;
}

TouchRig ControlTest::AddTouchRig() {
    TouchRig rig;
    rig.canvas = AddCanvas("TouchControls");
    // Later siblings lie on top, so the look area comes first: it spans x 0 to 960 from the
    // centre, and the jump button, x 685 to 835, sits inside it. Added last, it would cover both
    // buttons.
    rig.look = AddBox("LookArea", *rig.canvas, LookCentre, {960, 1080})->AddComponent<game::MobileLookArea>();
    engine::GameObject* stick = AddBox("Joystick", *rig.canvas, StickCentre, {400, 400});
    rig.stick = stick->AddComponent<game::MobileJoystick>();
    rig.knob = AddBox("Knob", *stick, {0, 0}, {100, 100})->GetComponent<engine::RectTransform>();
    rig.stick->handle = rig.knob;
    rig.jump = AddBox("JumpButton", *rig.canvas, JumpCentre, {ButtonSize, ButtonSize})->AddComponent<game::MobileJumpButton>();
    engine::GameObject* dash = AddBox("DashButton", *rig.canvas, DashCentre, {ButtonSize, ButtonSize});
    rig.dashGroup = dash->AddComponent<engine::CanvasGroup>();
    rig.dash = dash->AddComponent<game::MobileDashButton>();
    rig.hub = Root("Input")->AddComponent<game::PlayerInputManager>();
    rig.hub->mobileJoystick = rig.stick;
    rig.hub->mobileLookArea = rig.look;
    rig.hub->mobileJumpButton = rig.jump;
    rig.hub->mobileDashButton = rig.dash;
    return rig;
}

game::PlayerManager* ControlTest::AddPlayerState() {
    auto* player = Root("PlayerState")->AddComponent<game::PlayerManager>();
    // Set while the scene is still inert, so loading is already off when Go brings the player to
    // life.
    player->loadOnAwake = false;
    player->saveOnApplicationPause = false;
    player->saveOnApplicationQuit = false;
    return player;
}

void ControlTest::UseGameInfo(float speedBonus) {
    auto info = std::make_shared<game::GameInfo>();
    // Add receives only the object, so its path has to be set beforehand.
    info->SetPath("resources/GameInfo");
    game::LeafAreaInfo dash;
    dash.leafArea = game::LeafArea::MenLang;
    dash.rewardType = game::AreaRewardType::ChongCi;
    game::LeafAreaInfo speed;
    speed.leafArea = game::LeafArea::LanQiuChang;
    speed.rewardType = game::AreaRewardType::SuDu;
    speed.rewardValue = speedBonus;
    info->LeafAreaInfoList = {dash, speed};
    engine::Assets::Add(info);
    // Drops an instance obtained earlier, so that it can't stand in for the table just added.
    game::GameInfo::ResetInstance();
}

// Needs a player state to exist. A failed ASSERT returns from this helper only, and the calling
// test carries on.
void ControlTest::GrantReward(game::LeafArea area) {
    game::PlayerManager* player = game::PlayerManager::Instance();
    ASSERT_NE(player, nullptr);
    game::AreaProgressInfo* progress = player->GetAreaProgress(area, game::PlayerManager::Create::Yes);
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(player->TryClaimAreaReward(area, *progress));
}

void ControlTest::Go() {
    world->ActivateScene(scene);
    world->SetActiveScene(scene);
    Frames(1);
}

// StickCentre, for example, is screen point (360, 290) and is fed as (360, 790). Use the same
// finger number for its later move, up or cancel.
void ControlTest::TouchDown(int finger, Vector2 p) {
    engine::Input::Feed(engine::InputEvent::TouchDown(PlatformFinger(finger), TopLeft(p)));
}
void ControlTest::TouchMove(int finger, Vector2 p) {
    engine::Input::Feed(engine::InputEvent::TouchMove(PlatformFinger(finger), TopLeft(p)));
}
void ControlTest::TouchUp(int finger) { engine::Input::Feed(engine::InputEvent::TouchUp(PlatformFinger(finger))); }
void ControlTest::TouchCancel(int finger) { engine::Input::Feed(engine::InputEvent::TouchCancel(PlatformFinger(finger))); }
void ControlTest::MouseTo(Vector2 p) { engine::Input::Feed(engine::InputEvent::MousePlace(TopLeft(p))); }
// A motion is a difference, so only the sign of y flips, without the screen height: (3, 5) is fed
// as (3, -5).
void ControlTest::MouseMotion(Vector2 pixels) { engine::Input::Feed(engine::InputEvent::MouseMotion({pixels.x, -pixels.y})); }
void ControlTest::MouseDown() { engine::Input::Feed(engine::InputEvent::MouseButtonDown(0)); }
void ControlTest::MouseUp() { engine::Input::Feed(engine::InputEvent::MouseButtonUp(0)); }
void ControlTest::KeyDown(engine::KeyCode key) { engine::Input::Feed(engine::InputEvent::KeyDown(key)); }
void ControlTest::KeyUp(engine::KeyCode key) { engine::Input::Feed(engine::InputEvent::KeyUp(key)); }

// Time is passed in, not waited for: 30 frames at the default delta step the world by one second.
void ControlTest::Frames(int count, float delta) {
    for (int i = 0; i < count; ++i) world->RunFrame(delta);
}

}  // namespace controltest
