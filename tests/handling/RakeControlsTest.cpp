// The rake as the player works it: the rake button's strokes over press timelines (taps, holds,
// the cooldown, a pointer leaving), its dial, R holding it, a tap released while a stroke
// runs, buttons switched off mid-press, the mode switch with Tab and without the rake, and the
// rake model following the aim, pulling on each stroke and forgetting its target when put
// away. A real world with its UI, input, physics and tweens, the real leaf world and player
// state; the rig of the discard tests with the rake's parts added.

#include "tests/handling/DiscardTestSupport.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/HoldRakeButton.h"
#include "game/handling/ModeChangeUI.h"
#include "game/handling/Rake.h"
#include "game/leafworld/LeafManager.h"
#include "game/leafworld/LeafMoveLine.h"
#include "game/leafworld/LeafSpawnArea.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace discardtest {
namespace {

using engine::Vector2;
using engine::Vector3;

// Frames of 1/64 s: every frame time is exact, so the thresholds fall on known frames.
constexpr float Tick = 1.0f / 64.0f;
inline constexpr Vector2 RakeCentre{-450, -300};
inline constexpr Vector2 ModeCentre{-700, -300};
inline constexpr Vector2 Nowhere{-900, 400};

struct RakeRig {
    game::LeafManager* leaves = nullptr;
    game::HoldRakeButton* button = nullptr;
    engine::Image* dial = nullptr;
    game::KeyHoldsButton* key = nullptr;
    game::Rake* rake = nullptr;
    engine::Transform* idle = nullptr;
    game::ModeChangeUI* modes = nullptr;
    engine::GameObject* modeSwitch = nullptr;
};

engine::GameObject* Rect(engine::World& world, const std::string& name, engine::GameObject& parent, Vector2 position,
                         Vector2 size, bool image = true) {
    engine::GameObject* g = world.CreateGameObject(name, &parent.GetTransform());
    auto* rect = g->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    if (image) g->AddComponent<engine::Image>();
    return g;
}

// Input events use the window's top-left origin.
Vector2 TopLeft(Vector2 p) { return {p.x, static_cast<float>(ScreenHeight) - p.y}; }

class RakeControlsTest : public DiscardTest {
protected:
    void SetUp() override {
        DiscardTest::SetUp();
        game::EventSystemManager::OnRakeLeafButtonPressed.Add(this, &RakeControlsTest::StrokeStarted);
        game::EventSystemManager::ShowMessageEvent.Add(this, &RakeControlsTest::MessageShown);
    }
    void TearDown() override {
        game::EventSystemManager::OnRakeLeafButtonPressed.Remove(this, &RakeControlsTest::StrokeStarted);
        game::EventSystemManager::ShowMessageEvent.Remove(this, &RakeControlsTest::MessageShown);
        DiscardTest::TearDown();
    }
    void StrokeStarted(float strength) { strokes.push_back({frame, strength}); }
    void MessageShown(const std::string& message) { messages.push_back(message); }

    // The discard rig with a leaf world that can always start a stroke (one leaf, the rake's
    // region, its line, the aim as the ray source), a ground, the rake button (R), the rake
    // model with its idle pose under the eye, the aim marker at the screen centre and the
    // mode switch (Tab). With `owned` the player gets the rake and the switch is in rake mode.
    RakeRig& BuildRake(bool owned = true, Vector3 leafAt = {0, 0, 30}) {
        rakeRig = RakeRig{};
        Build(RigOptions().Setup([this, leafAt](Rig& r) {
            engine::GameObject* ground = world->CreateGameObjectInScene("Ground", scene);
            ground->GetTransform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});

            engine::GameObject* leafWorld = world->CreateGameObjectInScene("LeafManager", scene);
            game::LeafManager* leaves = leafWorld->AddComponent<game::LeafManager>();
            leaves->serializedLeaves = {game::BakedLeafRecord(leafAt, engine::Quaternion(1, 0, 0, 0), 0.2f, 0, game::LeafArea::MenLang)};
            engine::GameObject* region = world->CreateGameObject("RakeArea", &leafWorld->GetTransform());
            auto* area = region->AddComponent<game::LeafSpawnArea>();
            area->leafCount = 0;
            area->notifyWhenPlayerEnter = false;
            area->localPoints = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
            engine::GameObject* lineObject = world->CreateGameObject("RakeLine", &leafWorld->GetTransform());
            auto* line = lineObject->AddComponent<game::LeafMoveLine>();
            line->localStart = {0, 0};
            line->localEnd = {0, 4};
            leaves->directionalMoveArea = area;
            leaves->directionalMoveLine = line;
            leaves->directionalMoveRaycastSource = r.selection;
            rakeRig.leaves = leaves;

            engine::GameObject* button = Rect(*world, "RakeButton", *r.canvas, RakeCentre, {ButtonSize, ButtonSize});
            rakeRig.button = button->AddComponent<game::HoldRakeButton>();
            rakeRig.button->leafManager = leaves;
            engine::GameObject* dial = Rect(*world, "Cooldown", *button, {0, 0}, {ButtonSize, ButtonSize});
            rakeRig.dial = dial->GetComponent<engine::Image>();
            rakeRig.dial->type = engine::ImageType::Filled;
            rakeRig.dial->raycastTarget = false;
            rakeRig.button->cooldownImage = rakeRig.dial;
            rakeRig.key = button->AddComponent<game::KeyHoldsButton>();
            rakeRig.key->key = engine::KeyCode::R;

            engine::GameObject* marker = Rect(*world, "Aim", *r.canvas, {0, 0}, {8, 8}, false);
            engine::GameObject* idle = world->CreateGameObject("RakeIdle", r.eye);
            idle->GetTransform().SetLocalPosition({0.4f, -0.5f, 1.0f});
            rakeRig.idle = &idle->GetTransform();
            engine::GameObject* model = world->CreateGameObject("Rake", &r.player->GetTransform());
            rakeRig.rake = model->AddComponent<game::Rake>();
            rakeRig.rake->rakeTransform = &model->GetTransform();
            rakeRig.rake->centerTransform = marker->GetComponent<engine::RectTransform>();
            rakeRig.rake->worldCamera = r.selection->selectionCamera;
            rakeRig.rake->rightHandIdleTransform = rakeRig.idle;
            rakeRig.rake->rakingSource = model->AddComponent<engine::AudioSource>();

            engine::GameObject* modes = Rect(*world, "ModeSwitch", *r.canvas, ModeCentre, {ButtonSize, ButtonSize}, false);
            engine::GameObject* toRake = Rect(*world, "ToRake", *modes, {0, 0}, {ButtonSize, ButtonSize});
            engine::GameObject* toCollect = Rect(*world, "ToCollect", *modes, {0, 0}, {ButtonSize, ButtonSize});
            rakeRig.modeSwitch = modes;
            rakeRig.modes = modes->AddComponent<game::ModeChangeUI>();
            rakeRig.modes->modeRakeButton = toRake->AddComponent<engine::Button>();
            rakeRig.modes->modeCollectButton = toCollect->AddComponent<engine::Button>();
            rakeRig.modes->rakeObject = model;
            rakeRig.modes->collectLeafButton = &r.collectButton->GetGameObject();
            rakeRig.modes->rakeLeafButton = button;
            auto* tab = modes->AddComponent<game::KeyHoldsButton>();
            tab->key = engine::KeyCode::Tab;
        }));
        if (owned) {
            EXPECT_TRUE(rig.player->TryRewardSceneTool(game::ToolType::Rake));
            rakeRig.modes->OnRakeModeClick();
            Frames(1, Tick);
        }
        strokes.clear();
        messages.clear();
        frame = -1;
        return rakeRig;
    }

    // One frame of 1/64 s; strokes are recorded with its number.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            ++frame;
            Frames(1, Tick);
        }
    }
    static void MouseDown() { engine::Input::Feed(engine::InputEvent::MouseButtonDown(0)); }
    static void MouseUp() { engine::Input::Feed(engine::InputEvent::MouseButtonUp(0)); }
    static void MouseAt(Vector2 p) { engine::Input::Feed(engine::InputEvent::MousePlace(TopLeft(p))); }
    void LookDown() { rig.eye->SetLocalEulerAngles({60, 0, 0}); }

    struct Stroke {
        int frame;
        float strength;
    };
    RakeRig rakeRig;
    std::vector<Stroke> strokes;
    std::vector<std::string> messages;
    int frame = -1;
};

TEST_F(RakeControlsTest, TheRakeButtonsStrokesFollowThePressTimeline) {
    enum What { Down, Up, LeaveAndUp };
    struct Event {
        int frame;
        What what;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        int frames;
        std::vector<Stroke> strokes;  // frame, strength
    };
    // Frames of 1/64 s, the press at frame 0. Strength 0.3 + 0.8 t + 0.6 t², within 0.3 … 1.5;
    // the first stroke of a hold comes once 0.15 s have passed (frame 10) and is raised to 0.8,
    // each later one 0.3 s after the one before: t = 30/64 gives 0.8068, t = 50/64 1.2912,
    // t = 70/64 1.892, capped at 1.5.
    const std::vector<Case> cases{
        {"a tap is one stroke of 0.3 on release", {{0, Down}, {5, Up}}, 20, {{5, 0.3f}}},
        {"a hold rakes stronger and stronger",
         {{0, Down}, {95, Up}},
         100,
         {{10, 0.8f}, {30, 0.806836f}, {50, 1.291211f}, {70, 1.5f}, {90, 1.5f}}},
        {"a release after the first stroke is no tap", {{0, Down}, {20, Up}}, 40, {{10, 0.8f}}},
        // The tap at frame 5 sets the next stroke to 5/64 + 0.3 s, after frame 24.
        {"a tap within the cooldown does nothing",
         {{0, Down}, {5, Up}, {12, Down}, {16, Up}, {30, Down}, {34, Up}},
         40,
         {{5, 0.3f}, {34, 0.3f}}},
        {"a pointer that leaves the button before its release is no tap", {{0, Down}, {4, LeaveAndUp}}, 20, {}},
    };
    for (const Case& c : cases) {
        FreshWorld();
        BuildRake();
        std::size_t next = 0;
        for (int f = 0; f < c.frames; ++f) {
            while (next < c.events.size() && c.events[next].frame == f) {
                switch (c.events[next].what) {
                    case Down:
                        MouseAt(AtCanvas(RakeCentre));
                        MouseDown();
                        break;
                    case Up: MouseUp(); break;
                    case LeaveAndUp:
                        MouseAt(AtCanvas(Nowhere));
                        Step();
                        ++f;
                        MouseUp();
                        break;
                }
                ++next;
            }
            Step();
        }
        ASSERT_EQ(strokes.size(), c.strokes.size()) << c.what;
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_EQ(strokes[i].frame, c.strokes[i].frame) << c.what << ", stroke " << i;
            EXPECT_NEAR(strokes[i].strength, c.strokes[i].strength, 1e-4f) << c.what << ", stroke " << i;
        }
        EXPECT_FALSE(rakeRig.button->IsPressing()) << c.what;
    }
}

TEST_F(RakeControlsTest, RHoldsTheRakeButtonAndItsDialShowsTheCooldown) {
    BuildRake();
    KeyDown(engine::KeyCode::R);
    Step(11);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].frame, 10);
    EXPECT_TRUE(rakeRig.key->IsHolding());
    // The stroke's announcement pulls the model.
    EXPECT_TRUE(rakeRig.rake->IsRaking());
    // 0.3 s of cooldown from frame 10: at frame 20 (10/64 s in) the dial is about a half full.
    Step(10);
    EXPECT_NEAR(rakeRig.dial->FillAmount(), (10.0f / 64.0f) / 0.3f, 1e-4f);
    KeyUp(engine::KeyCode::R);
    Step(1);
    EXPECT_FALSE(rakeRig.button->IsPressing());
    // Full for the one frame after the cooldown ended (at 10/64 + 0.3 s, frame 30), then empty.
    Step(8);
    EXPECT_LT(rakeRig.dial->FillAmount(), 1.0f);
    Step(1);
    EXPECT_EQ(rakeRig.dial->FillAmount(), 1.0f);
    Step(1);
    EXPECT_EQ(rakeRig.dial->FillAmount(), 0.0f);
    EXPECT_EQ(strokes.size(), 1u);
}

TEST_F(RakeControlsTest, ATapReleasedWhileAStrokeRunsIsQueuedBehindIt) {
    // Looking down at a leaf just ahead: a stroke moves it and animates for about 0.2 s.
    BuildRake(true, {0, 0, 0.95f});
    LookDown();
    ASSERT_TRUE(rakeRig.leaves->RequestDirectionalLeafMove(1.0f));
    ASSERT_TRUE(rakeRig.leaves->IsDirectionalMoveAnimating());
    MouseAt(AtCanvas(RakeCentre));
    MouseDown();
    Step(3);
    MouseUp();
    Step(1);
    // The release cancelled the press (and with it nothing queued), then queued the tap.
    EXPECT_TRUE(rakeRig.leaves->HasPendingDirectionalMove());
    EXPECT_FLOAT_EQ(rakeRig.leaves->PendingDirectionalMoveStrength(), 0.3f);
    Step(30);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_FLOAT_EQ(strokes[1].strength, 0.3f);

    // Releasing a hold drops the stroke queued behind the running one.
    strokes.clear();
    ASSERT_TRUE(rakeRig.leaves->RequestDirectionalLeafMove(1.0f));
    MouseDown();
    Step(11);  // the hold's first stroke is queued behind the running one
    EXPECT_TRUE(rakeRig.leaves->HasPendingDirectionalMove());
    MouseUp();
    Step(1);
    EXPECT_FALSE(rakeRig.leaves->HasPendingDirectionalMove());
    Step(30);
    EXPECT_EQ(strokes.size(), 1u);
}

TEST_F(RakeControlsTest, AHoldButtonSwitchedOffEndsItsPressAndEmptiesItsDial) {
    enum Which { RakeButton, CollectButton, DiscardButton };
    struct Case {
        const char* what;
        Which which;
        Vector2 centre;
    };
    const std::vector<Case> cases{
        {"rake", RakeButton, RakeCentre}, {"collect", CollectButton, CollectCentre}, {"discard", DiscardButton, DiscardCentre}};
    for (const Case& c : cases) {
        FreshWorld();
        BuildRake();
        rig.collectButton->GetGameObject().SetActive(true);  // rake mode hid it
        rig.player->SetCollectedLeafCount(50);
        engine::GameObject* button = nullptr;
        std::function<bool()> pressing;
        engine::Image* dial = nullptr;
        switch (c.which) {
            case RakeButton:
                button = &rakeRig.button->GetGameObject();
                pressing = [this] { return rakeRig.button->IsPressing(); };
                dial = rakeRig.dial;
                break;
            case CollectButton:
                button = &rig.collectButton->GetGameObject();
                pressing = [this] { return rig.collectButton->IsPressing(); };
                dial = rig.cooldownImage;
                rig.collectButton->collectOnPointerDown = true;
                rig.player->SetCollectedLeafCount(0);
                AddLeaves(3);
                Frames(14, Tick);  // the aim sweeps and selects them
                break;
            case DiscardButton:
                button = &rig.discardButton->GetGameObject();
                pressing = [this] { return rig.discardButton->IsPressing(); };
                break;
        }
        TouchDown(0, AtCanvas(c.centre));
        Step(12);
        ASSERT_TRUE(pressing()) << c.what;
        if (dial) {
            ASSERT_GT(dial->FillAmount(), 0.0f) << c.what;
        }
        button->SetActive(false);
        Step(1);
        TouchUp(0);  // lifted while the button is away: it never hears of it
        Step(20);    // the cooldown ends meanwhile
        const std::size_t before = strokes.size();
        button->SetActive(true);
        Step(1);
        // Back with an empty dial, not one left over from before.
        if (dial) {
            EXPECT_EQ(dial->FillAmount(), 0.0f) << c.what;
        }
        Step(40);
        EXPECT_FALSE(pressing()) << c.what;
        EXPECT_EQ(strokes.size(), before) << c.what;
        if (c.which == RakeButton) {
            EXPECT_FALSE(rakeRig.leaves->HasPendingDirectionalMove());
        }
    }
}

TEST_F(RakeControlsTest, WithoutTheRakeTheButtonAndTheSwitchDoNothingAndSaySo) {
    BuildRake(false);
    // Rake mode cannot be had: still collecting, and the tip says why.
    EXPECT_FALSE(rakeRig.modes->IsRakeMode());
    KeyDown(engine::KeyCode::Tab);
    Step(2);
    KeyUp(engine::KeyCode::Tab);
    Step(2);
    EXPECT_FALSE(rakeRig.modes->IsRakeMode());
    EXPECT_FALSE(rakeRig.rake->GetGameObject().IsActiveSelf());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), rakeRig.modes->notOwnedMessage), 1);
    messages.clear();
    // The button, shown anyway, rakes nothing.
    rakeRig.button->GetGameObject().SetActive(true);
    MouseAt(AtCanvas(RakeCentre));
    MouseDown();
    Step(30);
    MouseUp();
    Step(2);
    EXPECT_TRUE(strokes.empty());
    EXPECT_FALSE(rakeRig.button->IsPressing());
    EXPECT_EQ(std::count(messages.begin(), messages.end(), rakeRig.button->notOwnedMessage), 1);
}

TEST_F(RakeControlsTest, TabSwitchesBetweenCollectingAndRaking) {
    BuildRake(false);
    ASSERT_TRUE(rig.player->TryRewardSceneTool(game::ToolType::Rake));
    struct Expect {
        bool rakeMode;
    };
    for (const bool rakeMode : {true, false, true}) {
        KeyDown(engine::KeyCode::Tab);
        Step(2);
        KeyUp(engine::KeyCode::Tab);
        Step(2);
        EXPECT_EQ(rakeMode, rakeRig.modes->IsRakeMode());
        EXPECT_EQ(rakeMode, rakeRig.rake->GetGameObject().IsActiveSelf());
        EXPECT_EQ(rakeMode, rakeRig.button->GetGameObject().IsActiveSelf());
        EXPECT_EQ(!rakeMode, rig.collectButton->GetGameObject().IsActiveSelf());
        EXPECT_EQ(!rakeMode, rakeRig.leaves->enablePhysicalLeafActivation);
        EXPECT_EQ(rakeMode, rakeRig.modes->modeCollectButton->GetGameObject().IsActiveSelf());
        EXPECT_EQ(!rakeMode, rakeRig.modes->modeRakeButton->GetGameObject().IsActiveSelf());
    }
}

TEST_F(RakeControlsTest, LosingTheRakeWhileHoldingEndsThePressInTheNextFrame) {
    BuildRake();
    KeyDown(engine::KeyCode::R);
    Step(5);
    ASSERT_TRUE(rakeRig.button->IsPressing());
    rig.player->GetToolSaveInfo(game::ToolType::Rake, game::PlayerManager::Create::No)->Owned = false;
    Step(1);
    EXPECT_FALSE(rakeRig.button->IsPressing());
    Step(30);
    EXPECT_TRUE(strokes.empty());
    KeyUp(engine::KeyCode::R);
}

TEST_F(RakeControlsTest, TheModelGlidesOnlyOnceTheAimMovedMoreThanThreeCentimetres) {
    BuildRake();
    LookDown();
    Step(20);
    const std::uint64_t glides = rakeRig.rake->GlideCount();
    ASSERT_GE(glides, 1u);
    // The aim's ground point moves 2 cm a frame: a glide every second frame.
    std::vector<std::uint64_t> counts;
    for (int i = 1; i <= 6; ++i) {
        rig.player->GetTransform().SetPosition({0.02f * static_cast<float>(i), 0, 0});
        Step(1);
        counts.push_back(rakeRig.rake->GlideCount() - glides);
    }
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{0, 1, 1, 2, 2, 3}));
    Step(20);
    // It lies on the ground under the aim: eye 1.5 up looking 60° down meets it 1.5/tan 60 ahead.
    EXPECT_TRUE(Near(rakeRig.rake->GetTransform().Position(), {0.12f, 0, 1.5f / std::tan(engine::math::Deg2Rad * 60)}, 2e-3f));
}

TEST_F(RakeControlsTest, AStrokePullsTheModelBackAndReturnsItWithAnOvershoot) {
    BuildRake();
    LookDown();
    Step(20);
    const Vector3 rest = rakeRig.rake->GetTransform().Position();
    // Strength 1.5 pulls 1.5 × 0.25 = 0.375 along the model's own −z (it faces +z here) in
    // 0.08 s, then back in 0.12 s with back ease-out, which passes the rest point first.
    rakeRig.rake->PlayRakePull(1.5f);
    EXPECT_TRUE(rakeRig.rake->IsRaking());
    float least = 0;
    float most = 0;
    for (int i = 0; i < 16; ++i) {
        Step(1);
        const float z = rakeRig.rake->PullOffset().z;
        least = std::min(least, z);
        most = std::max(most, z);
    }
    EXPECT_NEAR(least, -0.375f, 0.02f);
    EXPECT_GT(most, 0.001f);
    EXPECT_FALSE(rakeRig.rake->IsRaking());
    EXPECT_EQ(rakeRig.rake->PullOffset(), Vector3(0, 0, 0));
    // Then it settles back on the aimed point.
    Step(10);
    EXPECT_TRUE(Near(rakeRig.rake->GetTransform().Position(), rest, 1e-4f));
}

TEST_F(RakeControlsTest, PutAwayTheModelStopsAtOnceAndGoesToTheAimAgainWhenTakenOut) {
    BuildRake();
    LookDown();
    Step(20);
    // Put away mid-pull: the motion stops and the pull is gone.
    rakeRig.rake->PlayRakePull(1.0f);
    Step(2);
    rakeRig.modes->OnCollectModeClick();
    EXPECT_FALSE(rakeRig.rake->IsRaking());
    EXPECT_EQ(rakeRig.rake->PullOffset(), Vector3(0, 0, 0));

    // At the idle pose (the aim on the sky), then a glide towards the ground cut short after
    // one frame: taken out again with the aim on the same spot, it finishes the way there.
    rakeRig.modes->OnRakeModeClick();
    rig.eye->SetLocalEulerAngles({-60, 0, 0});
    Step(20);
    ASSERT_TRUE(Near(rakeRig.rake->GetTransform().Position(), rakeRig.idle->Position(), 2e-3f));
    LookDown();
    Step(1);
    rakeRig.modes->OnCollectModeClick();
    const Vector3 aimed{0, 0, 1.5f / std::tan(engine::math::Deg2Rad * 60)};
    ASSERT_FALSE(Near(rakeRig.rake->GetTransform().Position(), aimed, 0.05f));
    rakeRig.modes->OnRakeModeClick();
    Step(20);
    EXPECT_TRUE(Near(rakeRig.rake->GetTransform().Position(), aimed, 2e-3f));
}

TEST_F(RakeControlsTest, OffTheGroundTheModelGoesToTheIdlePoseOrFiveMetresAhead) {
    struct Case {
        const char* what;
        bool idleFallback;
    };
    for (const Case& c : {Case{"to the right hand", true}, Case{"to the depth ahead", false}}) {
        FreshWorld();
        BuildRake();
        rakeRig.rake->useRightHandIdleFallback = c.idleFallback;
        rig.eye->SetLocalEulerAngles({-60, 0, 0});  // the sky
        Step(20);
        // At a depth of 5 along the view: the screen centre's point is the eye + 5 · forward.
        const Vector3 expected = c.idleFallback ? rakeRig.idle->Position() : rig.eye->Position() + rig.eye->Forward() * 5.0f;
        EXPECT_TRUE(Near(rakeRig.rake->GetTransform().Position(), expected, 2e-3f)) << c.what;
    }
}

TEST_F(RakeControlsTest, WithoutTheRakeTheModelIsNotMovedAndTheCentrePointNeedsAHit) {
    BuildRake(false);
    rakeRig.rake->GetGameObject().SetActive(true);
    const Vector3 start = rakeRig.rake->GetTransform().Position();
    LookDown();
    Step(10);
    EXPECT_EQ(rakeRig.rake->GetTransform().Position(), start);
    Vector3 point{1, 1, 1};
    EXPECT_TRUE(rakeRig.rake->TryGetCenterGroundPoint(point));
    EXPECT_NEAR(point.y, 0.0f, 1e-4f);
    rig.eye->SetLocalEulerAngles({-60, 0, 0});
    EXPECT_FALSE(rakeRig.rake->TryGetCenterGroundPoint(point));
    EXPECT_EQ(point, Vector3(0, 0, 0));
}

}  // namespace
}  // namespace discardtest
