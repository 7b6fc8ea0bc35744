// First-person movement on real physics: a character controller on a ground box, driven by
// the input hub from real keys, mouse motion and touches.

#include "tests/control/ControlTestSupport.h"

#include "engine/audio/AudioAssets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "game/control/PlayerMoveManager.h"

#include <cmath>

namespace controltest {
namespace {

using engine::KeyCode;
using engine::Vector2;
using engine::Vector3;

// The default capsule (2 m tall, 0.08 skin) stands with its centre 1.08 above the ground.
constexpr float StandHeight = 1.08f;

struct MoveRig {
    TouchRig touch;
    game::PlayerManager* player = nullptr;
    engine::CharacterController* controller = nullptr;
    game::PlayerMoveManager* mover = nullptr;
    engine::Transform* camera = nullptr;
    engine::AudioSource* steps = nullptr;
};

class PlayerMoveTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        engine::RegisterAudioAssetLoaders();
        engine::Random::InitState(7);
    }

    // The ground, the player's body with its camera child (tagged as the main camera and
    // found by the mover on its own), the touch controls, the hub and the player state.
    MoveRig Build(float cameraPitch = 0) {
        MoveRig rig;
        UseGameInfo(1.5f);
        rig.player = AddPlayerState();
        rig.touch = AddTouchRig();
        engine::GameObject* ground = Root("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<engine::BoxCollider>()->SetSize({200, 1, 200});
        engine::GameObject* body = Root("Player");
        body->GetTransform().SetPosition({0, StandHeight, 0});
        rig.controller = body->AddComponent<engine::CharacterController>();
        rig.steps = body->AddComponent<engine::AudioSource>();
        rig.mover = body->AddComponent<game::PlayerMoveManager>();
        rig.mover->walkAudioSource = rig.steps;
        rig.mover->walkAudioClip = engine::Assets::Load<engine::AudioClip>("sounds/footstep_1");
        rig.mover->walkAudioClip2 = engine::Assets::Load<engine::AudioClip>("sounds/footstep_2");
        engine::GameObject* camera = Child("Camera", *body);
        camera->SetTag("MainCamera");
        camera->GetTransform().SetLocalPosition({0, 0.6f, 0});
        camera->GetTransform().SetLocalEulerAngles({cameraPitch, 0, 0});
        camera->AddComponent<engine::Camera>();
        rig.camera = &camera->GetTransform();
        return rig;
    }
    // Live, and settled on the ground.
    MoveRig Start(float cameraPitch = 0) {
        MoveRig rig = Build(cameraPitch);
        Go();
        Frames(5);
        return rig;
    }
    Vector3 Position(const MoveRig& rig) const { return rig.controller->GetTransform().Position(); }
    // A tap on the on-screen dash button.
    void TapDash() {
        TouchDown(3, AtCanvas(DashCentre));
        Frames();
        TouchUp(3);
    }
};

struct SpeedCase {
    const char* name;
    std::vector<KeyCode> keys;
    bool speedReward;
    float cameraPitch;
    Vector3 expectedVelocity;
};

TEST_F(PlayerMoveTest, WalksAtMoveSpeedPlusTheEarnedBonusAlongTheGround) {
    const float d = 5 * 0.70711f;
    const std::vector<SpeedCase> cases{
        {"forward", {KeyCode::W}, false, 0, {0, 0, 5}},
        {"forward with a 1.5 speed bonus: 5 + 1.5", {KeyCode::W}, true, 0, {0, 0, 6.5f}},
        {"diagonal keys walk at 5, not 5·√2", {KeyCode::W, KeyCode::D}, false, 0, {d, 0, d}},
        {"looking 60° down still walks level at full speed", {KeyCode::W}, false, 60, {0, 0, 5}},
        {"strafing left", {KeyCode::A}, false, 0, {-5, 0, 0}},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        MoveRig rig = Start(c.cameraPitch);
        if (c.speedReward) GrantReward(game::LeafArea::LanQiuChang);
        for (KeyCode key : c.keys) KeyDown(key);
        Frames(15);  // the keyboard axes have eased in to full
        const Vector3 from = Position(rig);
        Frames(30);  // one second
        const Vector3 moved = Position(rig) - from;
        EXPECT_TRUE(Near(moved, c.expectedVelocity, 0.02f));
        EXPECT_TRUE(rig.controller->IsGrounded());
    }
}

TEST_F(PlayerMoveTest, StandingStillHoldsTheBodyToTheGround) {
    MoveRig rig = Start();
    Frames(10);
    // -2 held on the ground, plus one frame of gravity: -2 - 20 / 30.
    EXPECT_NEAR(rig.mover->VerticalVelocity(), -2.0f - 20.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(Position(rig).y, StandHeight, 0.005f);
    EXPECT_TRUE(rig.controller->IsGrounded());
}

TEST_F(PlayerMoveTest, JumpsToItsHeightUnderGravityAndOnlyFromTheGround) {
    MoveRig rig = Start();
    constexpr float dt = 1.0f / 120.0f;
    Frames(10, dt);
    const float ground = Position(rig).y;
    KeyDown(KeyCode::Space);
    Frames(1, dt);
    KeyUp(KeyCode::Space);
    float peak = ground;
    bool pressedInAir = false;
    for (int i = 0; i < 240; ++i) {
        Frames(1, dt);
        peak = std::max(peak, Position(rig).y);
        if (!pressedInAir && rig.mover->VerticalVelocity() < 0 && !rig.controller->IsGrounded()) {
            // At the top: a second jump request in the air changes nothing.
            const float before = rig.mover->VerticalVelocity();
            KeyDown(KeyCode::Space);
            Frames(1, dt);
            KeyUp(KeyCode::Space);
            EXPECT_NEAR(rig.mover->VerticalVelocity(), before - 20.0f * dt, 1e-4f);
            pressedInAir = true;
        }
    }
    EXPECT_TRUE(pressedInAir);
    // Launch speed √(1.5 · 2 · 20) ≈ 7.746; stepped at 1/120 s, gravity applied in each step
    // before the move, the rise is Σ (v0 − 20·k·dt)·dt over the rising steps.
    const float v0 = std::sqrt(1.5f * 2.0f * 20.0f);
    float expected = 0, v = v0;
    for (int k = 1; v - 20.0f * dt > 0; ++k) {
        v = v0 - 20.0f * dt * static_cast<float>(k);
        expected += v * dt;
    }
    EXPECT_NEAR(peak - ground, expected, 0.01f);
    EXPECT_NEAR(peak - ground, 1.5f, 0.05f);
    EXPECT_TRUE(rig.controller->IsGrounded());  // and back down
}

TEST_F(PlayerMoveTest, DashNeedsTheEarnedAbility) {
    MoveRig rig = Start();
    // Earned, pressed, then lost before the hub takes the press: the request does nothing.
    GrantReward(game::LeafArea::MenLang);
    rig.touch.hub->SetEnabled(false);
    TapDash();
    Frames();
    ASSERT_TRUE(rig.touch.dash->IsPressPending());
    rig.player->GetPlayerInfo()->canDash = false;
    rig.touch.hub->SetEnabled(true);
    const Vector3 from = Position(rig);
    Frames(10);
    EXPECT_FALSE(rig.mover->IsDashing());
    EXPECT_FALSE(rig.touch.dash->IsPressPending());  // taken, and refused by the movement
    EXPECT_TRUE(Near(Position(rig), from, 0.005f));
}

TEST_F(PlayerMoveTest, DashPushesAlongTheFacingThenWaitsForItsCooldown) {
    MoveRig rig = Start();
    GrantReward(game::LeafArea::MenLang);
    const Vector3 from = Position(rig);
    const double start = engine::Time::GameTime();
    TapDash();
    Frames(15);
    // No input: along the body's facing (+z). The timer of 0.18 s counts down after each
    // step, so at 1/30 s frames it runs for 6 frames: 12 · 6 / 30 = 2.4.
    EXPECT_TRUE(Near(rig.mover->DashDirection(), {0, 0, 1}));
    EXPECT_TRUE(Near(Position(rig) - from, {0, 0, 2.4f}, 0.02f));
    EXPECT_NEAR(rig.mover->NextDashTime(), start + 1.0 / 30 + 1.0, 0.04);

    // 0.5 s after the dash started: the 1 s cooldown refuses it.
    const float nextDash = rig.mover->NextDashTime();
    const Vector3 before = Position(rig);
    TapDash();
    Frames(3);
    EXPECT_FALSE(rig.mover->IsDashing());
    EXPECT_EQ(rig.mover->NextDashTime(), nextDash);
    EXPECT_TRUE(Near(Position(rig), before, 0.005f));
    // Once it is over, the next one goes.
    Frames(20);
    TapDash();
    Frames();
    EXPECT_TRUE(rig.mover->IsDashing());
}

TEST_F(PlayerMoveTest, DashFollowsTheInputAndIsNotSteeredWhileItRuns) {
    MoveRig rig = Start();
    GrantReward(game::LeafArea::MenLang);
    KeyDown(KeyCode::D);
    Frames(15);
    TapDash();
    Frames();
    EXPECT_TRUE(rig.mover->IsDashing());
    EXPECT_TRUE(Near(rig.mover->DashDirection(), {1, 0, 0}));
    // Turning to W mid-dash does not bend it: the body keeps going along +x.
    KeyUp(KeyCode::D);
    KeyDown(KeyCode::W);
    const Vector3 from = Position(rig);
    Frames(2);
    ASSERT_TRUE(rig.mover->IsDashing());
    const Vector3 moved = Position(rig) - from;
    EXPECT_NEAR(moved.z, 0.0f, 0.005f);
    EXPECT_NEAR(moved.x, 12.0f * 2 / 30, 0.02f);
}

TEST_F(PlayerMoveTest, FootstepsKeepTheirIntervalWhileWalkingOnTheGround) {
    MoveRig rig = Start();
    KeyDown(KeyCode::W);
    Frames(15);  // at full walking pace
    std::vector<float> steps;
    float last = rig.mover->NextWalkAudioTime();
    for (int i = 0; i < 90; ++i) {
        Frames();
        if (rig.mover->NextWalkAudioTime() != last) {
            last = rig.mover->NextWalkAudioTime();
            steps.push_back(last - 0.35f);  // when it played
            EXPECT_GE(rig.steps->pitch, 0.9f);
            EXPECT_LE(rig.steps->pitch, 1.1f);
        }
    }
    // One step per 0.35 s, which at 1/30 s frames comes every 11th frame (10 frames are
    // 0.333 s): three seconds hold eight or nine steps, 11/30 s apart.
    ASSERT_GE(steps.size(), 8u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 11.0f / 30, 1e-3f);

    // In the air there are none, though the keys still walk.
    KeyDown(KeyCode::Space);
    Frames();
    KeyUp(KeyCode::Space);
    Frames();
    const float inAir = rig.mover->NextWalkAudioTime();
    while (!rig.controller->IsGrounded()) {
        EXPECT_EQ(rig.mover->NextWalkAudioTime(), inAir);
        Frames();
    }
    // Standing still makes none either.
    KeyUp(KeyCode::W);
    Frames(30);
    const float still = rig.mover->NextWalkAudioTime();
    Frames(30);
    EXPECT_EQ(rig.mover->NextWalkAudioTime(), still);
}

TEST_F(PlayerMoveTest, NoFootstepClipsMeansNoFootsteps) {
    MoveRig rig = Build();
    rig.mover->walkAudioClip = nullptr;
    rig.mover->walkAudioClip2 = nullptr;
    Go();
    KeyDown(KeyCode::W);
    Frames(60);
    EXPECT_EQ(rig.mover->NextWalkAudioTime(), 0.0f);
}

TEST_F(PlayerMoveTest, LookTurnsTheBodyAndTiltsTheCameraWithinItsLimits) {
    MoveRig rig = Start();
    // 100 px up and 50 px right: Mouse Y +10, Mouse X +5; times sensitivity 2.
    MouseMotion({50, 100});
    Frames(2);  // whichever of the hub and the movement steps first
    EXPECT_NEAR(rig.mover->CameraPitch(), -20.0f, 1e-3f);
    EXPECT_NEAR(engine::math::SignedAngle(rig.camera->LocalEulerAngles().x), -20.0f, 1e-2f);
    EXPECT_NEAR(rig.controller->GetTransform().EulerAngles().y, 10.0f, 1e-2f);
    MouseMotion({0, 2000});
    Frames(2);
    EXPECT_NEAR(rig.mover->CameraPitch(), -60.0f, 1e-3f);
    MouseMotion({0, -5000});
    Frames(2);
    EXPECT_NEAR(rig.mover->CameraPitch(), 75.0f, 1e-3f);
}

TEST_F(PlayerMoveTest, AStartingPitchAbove180IsReadAsLookingUp) {
    // Authored looking 10° up: the engine reports 350, which must not snap down to 75.
    MoveRig rig = Start(-10);
    EXPECT_NEAR(rig.mover->CameraPitch(), -10.0f, 1e-3f);
    EXPECT_NEAR(engine::math::SignedAngle(rig.camera->LocalEulerAngles().x), -10.0f, 1e-2f);

    // The same rule after something else turned the camera, clamped to the limits.
    rig.camera->SetLocalEulerAngles({350, 0, 0});
    rig.mover->SyncCameraPitchFromCamera();
    EXPECT_NEAR(rig.mover->CameraPitch(), -10.0f, 1e-3f);
    rig.camera->SetLocalEulerAngles({80, 0, 0});
    rig.mover->SyncCameraPitchFromCamera();
    EXPECT_NEAR(rig.mover->CameraPitch(), 75.0f, 1e-3f);
}

TEST_F(PlayerMoveTest, LockedControlHangsInTheAirAndCarriesOnWhenFreed) {
    MoveRig rig = Start();
    KeyDown(KeyCode::Space);
    Frames(4);
    KeyUp(KeyCode::Space);
    ASSERT_FALSE(rig.controller->IsGrounded());
    rig.mover->SetControlLocked(true);
    const Vector3 held = Position(rig);
    const float velocity = rig.mover->VerticalVelocity();
    KeyDown(KeyCode::W);
    MouseMotion({100, 100});
    Frames(30);
    EXPECT_TRUE(Near(Position(rig), held, 1e-4f));
    EXPECT_EQ(rig.mover->VerticalVelocity(), velocity);
    EXPECT_EQ(rig.mover->CameraPitch(), 0.0f);
    rig.mover->SetControlLocked(false);
    Frames(60);
    EXPECT_TRUE(rig.controller->IsGrounded());
    EXPECT_GT(Position(rig).z, held.z + 1);
}

TEST_F(PlayerMoveTest, LocksTheCursorAndNeedsAController) {
    engine::GameObject* body = Root("NoBody");
    auto* mover = body->AddComponent<game::PlayerMoveManager>();
    Go();
    EXPECT_EQ(engine::Cursor::LockState(), engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::IsVisible());
    EXPECT_FALSE(mover->IsEnabled());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "PlayerMoveManager needs a CharacterController"));
}

TEST_F(PlayerMoveTest, SettingsReadFromASceneAreKeptWithinTheirBounds) {
    auto& settings = *Root("Player")->AddComponent<game::PlayerMoveManager>();
    const engine::JsonValue fields = engine::Json::Parse(
        R"({"dashSpeed": -1, "dashDuration": 0, "dashCooldown": -2, "walkAudioInterval": 0,
            "walkAudioMinPitch": 0, "walkAudioMaxPitch": -1, "walkAudioMoveThreshold": -0.5})");
    engine::JsonFieldReader reader(fields);
    settings.VisitFields(reader);
    EXPECT_EQ(settings.dashSpeed, 0.0f);
    EXPECT_EQ(settings.dashDuration, 0.01f);
    EXPECT_EQ(settings.dashCooldown, 0.0f);
    EXPECT_EQ(settings.walkAudioInterval, 0.01f);
    EXPECT_EQ(settings.walkAudioMinPitch, 0.01f);
    EXPECT_EQ(settings.walkAudioMaxPitch, 0.01f);
    EXPECT_EQ(settings.walkAudioMoveThreshold, 0.0f);
}

}  // namespace
}  // namespace controltest
