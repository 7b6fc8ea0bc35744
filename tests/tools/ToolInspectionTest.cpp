// Looking at a tool: the camera flies to the tool and back, the player cannot walk, look or aim
// meanwhile, the tips on screen tell how to get back, each way back works (the purchase panel's
// cancel, Escape on the camera, Escape through the open panels), and just after coming back a
// tool does not open again at once.

#include "tests/tools/ToolsTestSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/ui/CanvasGroup.h"
#include "game/foundation/EventSystemManager.h"
#include "game/ui/Crosshair.h"
#include "game/ui/PanelCursorRule.h"
#include "game/ui/PanelStack.h"

#include <functional>
#include <string>
#include <vector>

namespace toolstest {
namespace {

class ToolInspectionTest : public ToolsTest {
protected:
    // The player, one tool 4 m ahead and the camera that flies to tools; the yard running and
    // the tool aimed at.
    void Build() {
        AddRig();
        rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
        AddInspection();
        restored = 0;
        token = game::EventSystemManager::OnSceneToolCameraRestored.Add([this] { ++restored; });
        Go();
        Frames(SweepFrames);
        ASSERT_EQ(selection->CurrentSceneTool(), rake);
    }
    void TearDown() override {
        game::EventSystemManager::OnSceneToolCameraRestored.Remove(token);
        ToolsTest::TearDown();
    }
    bool Locked() const { return mover->IsControlLocked() && selection->IsSelectionLocked(); }
    bool Unlocked() const { return !mover->IsControlLocked() && !selection->IsSelectionLocked(); }

    game::SceneTool* rake = nullptr;
    int restored = 0;
    engine::DelegateToken token;
};

TEST_F(ToolInspectionTest, TheCameraFliesToTheToolWithThePlayerHeldAndBackToWhereItWas) {
    Build();
    MessageLog messages;
    const Vector3 start = CameraTransform().Position();
    const engine::Quaternion startRotation = CameraTransform().Rotation();
    ASSERT_TRUE(selection->TryInteractSceneTool());
    EXPECT_TRUE(inspection->IsLookingSceneTool());
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(game::PanelStack::IsOpen(*inspection));
    // Aiming lets go of the tool as the player is held; then the usual prompt goes and the tip
    // for going back shows, and stays.
    ASSERT_FALSE(messages.events.empty());
    EXPECT_EQ(messages.events.back(), "show:按 ESC 返回");
    EXPECT_EQ(messages.events[messages.events.size() - 2], "hide");
    EXPECT_FALSE(Lit(*rake));

    Frames(30);  // 1 s, the flight takes 0.6 s
    EXPECT_FALSE(inspection->IsFlying());
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), rake->LookTransform()->Position()));
    // Walking and looking do nothing meanwhile.
    KeyDown(engine::KeyCode::W);
    MouseMotion({200, 0});
    Frames(10);
    KeyUp(engine::KeyCode::W);
    EXPECT_TRUE(controltest::Near(body->GetTransform().Position(), Feet, 1e-3f));

    messages.events.clear();
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    EXPECT_EQ(restored, 0);  // flying back
    for (int i = 0; i < 30 && restored == 0; ++i) Frames(1);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(messages.events, std::vector<std::string>{"hide"});
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
    EXPECT_TRUE(controltest::Near(CameraTransform().LocalPosition(), Eye, 1e-6f));
    EXPECT_NEAR(glm::dot(CameraTransform().Rotation(), startRotation), 1.0f, 1e-6f);
    EXPECT_TRUE(Unlocked());
    EXPECT_FALSE(inspection->IsLookingSceneTool());
    EXPECT_FALSE(game::PanelStack::IsOpen(*inspection));
}

TEST_F(ToolInspectionTest, EveryWayBackEndsTheInspectionOnce) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        bool leaves;
    };
    const Case cases[] = {
        {"the purchase panel asks to go back", [] { game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke(); }, true},
        {"Escape on the camera", [this] { PressKey(engine::KeyCode::Escape); }, true},
        {"Escape through the open panels", [] { EXPECT_TRUE(game::PanelStack::HandleEscape()); }, true},
        {"Escape and the panels in one frame",
         [this] {
             KeyDown(engine::KeyCode::Escape);
             game::PanelStack::HandleEscape();
             Frames(1);
             KeyUp(engine::KeyCode::Escape);
         },
         true},
        {"Escape on the camera switched off",
         [this] {
             inspection->allowRestoreByKey = false;
             PressKey(engine::KeyCode::Escape);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Build();
        ASSERT_TRUE(selection->TryInteractSceneTool());
        Frames(30);
        c.leave();
        Frames(30);
        EXPECT_EQ(restored, c.leaves ? 1 : 0);
        EXPECT_EQ(inspection->IsLookingSceneTool(), !c.leaves);
        EXPECT_EQ(c.leaves ? Unlocked() : Locked(), true);
    }
}

// In the yard Escape closes the topmost open panel, and opens the pause panel when none is
// open. At a tool with its purchase panel up, Escape flies the camera back; pressing it again
// before the camera has landed changes nothing, and only once it has landed does Escape pause.
// The same whichever of the two updates first, with a flight back or without one.
TEST_F(ToolInspectionTest, EscapeDuringTheFlightBackNeitherPausesNorRestartsIt) {
    struct Case {
        const char* name;
        float restoreDuration;
        bool ruleFirst;
    };
    const Case cases[] = {
        {"flight back, the panels' Escape updates first", 0.45f, true},
        {"flight back, the camera updates first", 0.45f, false},
        {"no flight back, the panels' Escape updates first", 0.0f, true},
        {"no flight back, the camera updates first", 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        AddRig();
        rake = AddTool("Rake", Eye + Vector3{0, 0, 4});
        if (c.ruleFirst) Root("Rules")->AddComponent<game::PanelCursorRule>();
        AddInspection();
        AddPanel();
        if (!c.ruleFirst) Root("Rules")->AddComponent<game::PanelCursorRule>();
        inspection->restoreDuration = c.restoreDuration;
        int pauses = 0;
        game::PanelStack::SetEscapeFallback([&pauses] { ++pauses; });
        restored = 0;
        const engine::DelegateToken landed =
            game::EventSystemManager::OnSceneToolCameraRestored.Add([this] { ++restored; });
        Go();
        Frames(SweepFrames);
        ASSERT_TRUE(selection->TryInteractSceneTool());
        Frames(30);
        ASSERT_FALSE(inspection->IsFlying());

        PressKey(engine::KeyCode::Escape);
        if (c.restoreDuration > 0) {
            ASSERT_TRUE(inspection->IsFlying());
            EXPECT_TRUE(game::PanelStack::IsOpen(*inspection));
            EXPECT_EQ(game::PanelStack::OpenNames().back(), "SceneToolCameraController");
            Frames(3);
            PressKey(engine::KeyCode::Escape);
            PressKey(engine::KeyCode::Escape);
            EXPECT_TRUE(inspection->IsFlying());
            EXPECT_EQ(pauses, 0);
            EXPECT_EQ(restored, 0);
            // 8 of the flight's 13.5 frames have run: it lands on time, not started over by a
            // later press.
            Frames(7);
        }
        EXPECT_EQ(pauses, 0);
        EXPECT_EQ(restored, 1);
        EXPECT_FALSE(inspection->IsLookingSceneTool());
        EXPECT_TRUE(Unlocked());
        EXPECT_TRUE(game::PanelStack::OpenNames().empty());

        PressKey(engine::KeyCode::Escape);
        EXPECT_EQ(pauses, 1);
        game::EventSystemManager::OnSceneToolCameraRestored.Remove(landed);
        game::PanelStack::Clear();
    }
}

// The tip says how to go back in the mode played: Escape on the desktop; in touch play, where
// there is no Escape, the purchase panel's cancel button.
TEST_F(ToolInspectionTest, TheWayBackTipFitsTheModePlayed) {
    struct Case {
        const char* name;
        bool touch;
        const char* tip;
    };
    const Case cases[] = {{"desktop", false, "按 ESC 返回"}, {"touch", true, "点击“取消”返回"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        engine::Application::SetForceTouchUi(c.touch);
        Build();
        MessageLog messages;
        ASSERT_TRUE(selection->TryInteractSceneTool());
        ASSERT_FALSE(messages.events.empty());
        EXPECT_EQ(messages.events.back(), std::string("show:") + c.tip);
        engine::Application::SetForceTouchUi(false);
    }
}

// Nothing is aimed at while the camera is away at the tool: the reticle is hidden from the
// selection until the camera is back, and shows again then.
TEST_F(ToolInspectionTest, TheCrosshairIsHiddenWhileTheCameraIsAtTheTool) {
    engine::GameObject* reticle = Root("Crosshair");
    engine::CanvasGroup* group = reticle->AddComponent<engine::CanvasGroup>();
    game::Crosshair* crosshair = reticle->AddComponent<game::Crosshair>();
    crosshair->canvasGroup = group;
    Build();
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    Frames(1);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(1);
    EXPECT_FLOAT_EQ(group->Alpha(), 0) << "flying out";
    Frames(30);
    EXPECT_FLOAT_EQ(group->Alpha(), 0) << "at the tool";
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    Frames(3);
    EXPECT_FLOAT_EQ(group->Alpha(), 0) << "flying back";
    for (int i = 0; i < 30 && restored == 0; ++i) Frames(1);
    ASSERT_EQ(restored, 1);
    Frames(1);
    EXPECT_GT(group->Alpha(), 0.0f) << "back with the player";
}

TEST_F(ToolInspectionTest, GoingBackWithNoToolOrOpeningTheSameToolAgainDoesNothing) {
    Build();
    MessageLog messages;
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    PressKey(engine::KeyCode::Escape);
    Frames(20);
    EXPECT_EQ(restored, 0);
    // Only the aim's own prompt showed meanwhile.
    for (const std::string& e : messages.events) EXPECT_EQ(e, "show:查看");

    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(30);
    const Vector3 saved = inspection->SavedCameraPosition();
    messages.events.clear();
    inspection->LookAtSceneTool(rake);
    EXPECT_FALSE(inspection->IsFlying());
    EXPECT_TRUE(messages.events.empty());
    EXPECT_TRUE(controltest::Near(inspection->SavedCameraPosition(), saved));
}

TEST_F(ToolInspectionTest, FromOneToolToAnotherTheCameraStillComesBackToThePlayer) {
    Build();
    game::SceneTool* bag = AddTool("MediumLeafBag", Eye + Vector3{3, 0, 4}, true, true, true);
    const Vector3 start = CameraTransform().Position();
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(30);
    inspection->LookAtSceneTool(bag);
    Frames(30);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), bag->LookTransform()->Position()));
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    Frames(30);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
    EXPECT_TRUE(Unlocked());
}

TEST_F(ToolInspectionTest, WithoutFlightTimesTheCameraGoesOnTheNextFrameAndComesBackAtOnce) {
    Build();
    inspection->moveToLookDuration = 0;
    inspection->restoreDuration = 0;
    const Vector3 start = CameraTransform().Position();
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(1);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), rake->LookTransform()->Position()));
    inspection->RestoreCamera();
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
    EXPECT_TRUE(Unlocked());
}

TEST_F(ToolInspectionTest, ACameraMovedUnderAnotherObjectComesBackToWhereItWasInTheYard) {
    Build();
    const Vector3 start = CameraTransform().Position();
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(30);
    engine::GameObject* rig = Root("OtherRig");
    rig->GetTransform().SetPosition({5, 0, 0});
    CameraTransform().SetParent(&rig->GetTransform());
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    Frames(30);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
    EXPECT_TRUE(controltest::Near(CameraTransform().LocalPosition(), start - Vector3{5, 0, 0}));
}

// For a moment after coming back from a tool, clicking does not open it again, while leaves
// can be picked up at once; after that moment a click opens it again.
TEST_F(ToolInspectionTest, AToolCannotBeReopenedWithinTheGraceTimeAfterTheReturn) {
    Build();
    int selected = 0;
    const engine::DelegateToken count = game::EventSystemManager::OnSceneToolSelected.Add([&](game::SceneTool*) { ++selected; });
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(30);
    game::EventSystemManager::OnSceneToolCameraRestoreRequested.Invoke();
    for (int i = 0; i < 30 && restored == 0; ++i) Frames(1);
    ASSERT_EQ(restored, 1);
    // 0.35 s from the moment the controls came back, in this frame.
    EXPECT_NEAR(selection->SceneToolInteractBlockedUntil() - engine::Time::GameTime(), 0.35, 1e-6);
    Frames(5);  // a sweep finds the tool again
    ASSERT_EQ(selection->CurrentSceneTool(), rake);
    EXPECT_FALSE(selection->TryInteractSceneTool());
    EXPECT_EQ(selected, 1);
    Frames(6);  // 11 frames, 0.37 s after the unlock
    EXPECT_TRUE(selection->TryInteractSceneTool());
    EXPECT_EQ(selected, 2);
    game::EventSystemManager::OnSceneToolSelected.Remove(count);
}

// The tool camera switched off while at a tool puts the camera back and gives the player
// the controls again.
TEST_F(ToolInspectionTest, SwitchedOffAtAToolItGivesThePlayerBackTheCameraAndTheControls) {
    Build();
    const Vector3 start = CameraTransform().Position();
    ASSERT_TRUE(selection->TryInteractSceneTool());
    Frames(8);  // mid-flight
    inspection->GetGameObject().SetActive(false);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
    EXPECT_TRUE(Unlocked());
    EXPECT_EQ(restored, 1);
    EXPECT_FALSE(game::PanelStack::IsOpen(*inspection));
    Frames(30);
    EXPECT_TRUE(controltest::Near(CameraTransform().Position(), start));
}

}  // namespace
}  // namespace toolstest
