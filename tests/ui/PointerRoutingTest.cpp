#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/input/InputEvent.h"
#include "engine/ui/EventSystem.h"
#include "tests/ui/UiTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace uitest {
namespace {

using engine::GameObject;
using engine::PointerEventData;
using engine::Vector2;
using ::testing::ElementsAre;

// Three boxes side by side, each 200 units wide, centres 500 units apart:
// A at screen x 460, B at 960, C at 1460, all at y 540.
class ThreeBoxes : public UiTest {
protected:
    ThreeBoxes() {
        canvas = AddCanvas();
        a = AddBox("A", canvas, {-500, 0}, {200, 200});
        b = AddBox("B", canvas, {0, 0}, {200, 200});
        c = AddBox("C", canvas, {500, 0}, {200, 200});
        for (GameObject* g : {a, b, c}) AddRecorder(g);
    }
    const engine::PointerEventData& Pointer(int id) {
        const PointerEventData* p = ui->Events().FindPointer(id);
        EXPECT_NE(p, nullptr) << "pointer " << id;
        static const PointerEventData none;
        return p ? *p : none;
    }

    GameObject* canvas = nullptr;
    GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    const Vector2 onA = AtCanvas(-500, 0), onB = AtCanvas(0, 0), onC = AtCanvas(500, 0), offAll = AtCanvas(0, 400);
};

TEST_F(ThreeBoxes, TwoFingersAndTheMouseKeepTheirOwnPressesAndHovers) {
    MouseTo(offAll);
    Frame();
    TakeEvents();

    // Frame 1: finger 0 on A, finger 1 on B, the mouse presses C, all at once.
    TouchDown(0, onA);
    TouchDown(1, onB);
    MouseTo(onC);
    MouseDown();
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"C", "down", -1}, Event{"C", "enter", -1}, Event{"A", "enter", 0},
                                          Event{"A", "down", 0}, Event{"B", "enter", 1}, Event{"B", "down", 1}));
    EXPECT_EQ(Pointer(0).pointerPress.Get(), a);
    EXPECT_EQ(Pointer(1).pointerPress.Get(), b);
    EXPECT_EQ(Pointer(-1).pointerPress.Get(), c);

    // Frame 2: finger 0 slides onto B (B is entered a second time, for that finger); finger 1
    // lifts over B and clicks it. The mouse holds still.
    TouchMove(0, onB);
    TouchUp(1, onB);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"A", "exit", 0}, Event{"B", "enter", 0}, Event{"B", "up", 1},
                                          Event{"B", "click", 1}, Event{"B", "exit", 1}));
    EXPECT_EQ(Pointer(0).pointerPress.Get(), a) << "a finger keeps its press when it slides away";

    // Frame 3: finger 0 lifts over B: its up goes to A, which it pressed, with no click. The
    // mouse releases over C: up and click.
    TouchUp(0, onB);
    MouseUp();
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"C", "up", -1}, Event{"C", "click", -1}, Event{"A", "up", 0},
                                          Event{"B", "exit", 0}));

    // Frame 4: a new finger gets id 0 again and starts afresh on A; the mouse leaves C.
    TouchDown(0, onA);
    MouseTo(offAll);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"C", "exit", -1}, Event{"A", "enter", 0}, Event{"A", "down", 0}));

    // Frame 5: the mouse comes back over C and is entered again; the finger is cancelled: up
    // without a click.
    MouseTo(onC);
    TouchCancel(0);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"C", "enter", -1}, Event{"A", "up", 0}, Event{"A", "exit", 0}));
}

TEST_F(ThreeBoxes, MouseButtonsArePointersOfTheirOwn) {
    MouseTo(onA);
    Frame();
    MouseDown(1);  // right on A
    Frame();
    MouseTo(onB);
    MouseDown(0);  // left on B while right is still held
    Frame();
    MouseUp(1);    // right released over B: up to A, no click
    Frame();
    MouseUp(0);
    Frame();
    EXPECT_THAT(TakeEvents(),
                ElementsAre(Event{"A", "enter", -1}, Event{"A", "down", -2}, Event{"B", "down", -1}, Event{"A", "exit", -1},
                            Event{"B", "enter", -1}, Event{"A", "up", -2}, Event{"B", "up", -1}, Event{"B", "click", -1}));
}

TEST_F(ThreeBoxes, ReleasingOffThePressedObjectGivesUpButNoClick) {
    TouchDown(0, onA);
    Frame();
    TouchMove(0, offAll);
    Frame();
    TouchUp(0, offAll);
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"A", "enter", 0}, Event{"A", "down", 0}, Event{"A", "exit", 0},
                                          Event{"A", "up", 0}));
}

// One draggable box at the centre.
class DragTest : public UiTest {
protected:
    DragTest() {
        GameObject* canvas = AddCanvas();
        box = AddDragRecorder(AddBox("D", canvas, {0, 0}, {200, 200}));
    }
    DragRecorder* box = nullptr;
    const Vector2 centre = AtCanvas(0, 0);
};

// The drag threshold is 10 pixels from the press position.
TEST_F(DragTest, DragBeginsPastTheThresholdAndEndsOnRelease) {
    TouchDown(0, centre);
    Frame();
    TouchMove(0, centre + Vector2{6, 0});  // 6 px: not yet
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "enter", 0}, Event{"D", "down", 0}, Event{"D", "potential", 0}));
    TouchMove(0, centre + Vector2{6, 8});  // sqrt(36 + 64) = 10 px: begins
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "begin", 0}, Event{"D", "drag", 0}));
    EXPECT_TRUE(ui->Events().FindPointer(0)->dragging);
    TouchMove(0, centre + Vector2{40, 8});
    Frame();
    TouchMove(0, centre + Vector2{40, 8});  // no movement: no drag notification
    Frame();
    TouchUp(0, centre + Vector2{40, 8});
    Frame();
    // Released over the object it pressed: the click still counts after a drag.
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "drag", 0}, Event{"D", "up", 0}, Event{"D", "click", 0},
                                          Event{"D", "end", 0}, Event{"D", "exit", 0}));
}

TEST_F(DragTest, AHandlerCanSwitchTheThresholdOffSoTheFirstMovementDrags) {
    box->dragAtOnce = true;
    TouchDown(0, centre);
    Frame();
    TouchMove(0, centre + Vector2{1, 0});
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "enter", 0}, Event{"D", "down", 0}, Event{"D", "potential", 0},
                                          Event{"D", "begin", 0}, Event{"D", "drag", 0}));
}

TEST_F(DragTest, TwoFingersDragTheirOwnWay) {
    GameObject* other = AddBox("E", box->GetGameObject().Parent(), {500, 0}, {200, 200});
    AddDragRecorder(other);
    TouchDown(0, centre);
    TouchDown(1, AtCanvas(500, 0));
    Frame();
    TakeEvents();
    TouchMove(0, centre + Vector2{0, 30});  // finger 0 drags D
    TouchMove(1, AtCanvas(500, 0) + Vector2{3, 0});  // finger 1 stays under the threshold
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "begin", 0}, Event{"D", "drag", 0}));
    TouchUp(0, centre + Vector2{0, 30});
    TouchMove(1, AtCanvas(500, 0) + Vector2{-20, 0});
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "up", 0}, Event{"D", "click", 0}, Event{"D", "end", 0},
                                          Event{"D", "exit", 0}, Event{"E", "begin", 1}, Event{"E", "drag", 1}));
}

TEST_F(DragTest, TheLockedMouseDoesNotDrag) {
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);  // pointer at the centre: D
    MouseDown();
    Frame();
    engine::Input::Feed(engine::InputEvent::MouseMotion({50, 0}));
    Frame();
    MouseUp();
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"D", "down", -1}, Event{"D", "potential", -1}, Event{"D", "enter", -1},
                                          Event{"D", "up", -1}, Event{"D", "click", -1}));
}

TEST_F(UiTest, NotificationsBubbleToTheNearestParentThatHandlesThem) {
    GameObject* canvas = AddCanvas();
    GameObject* panel = AddBox("Panel", canvas, {0, 0}, {600, 600});
    AddRecorder(panel);
    GameObject* icon = AddBox("Icon", panel, {0, 0}, {100, 100});  // an image, no handlers
    Frame();
    EXPECT_EQ(ui->RaycastTop(AtCanvas(0, 0)), icon);

    TouchDown(0, AtCanvas(0, 0));
    Frame();
    TouchUp(0, AtCanvas(0, 0));
    Frame();
    // Enter and exit reach the panel because it is above the icon in the hover chain; down,
    // up and click because it is the nearest handler.
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"Panel", "enter", 0}, Event{"Panel", "down", 0}, Event{"Panel", "up", 0},
                                          Event{"Panel", "click", 0}, Event{"Panel", "exit", 0}));
    EXPECT_EQ(ui->Events().FindPointer(0)->pointerCurrentRaycast.Get(), icon);
}

TEST_F(UiTest, MovingBetweenAChildAndItsParentExitsOnlyTheChild) {
    GameObject* canvas = AddCanvas();
    GameObject* panel = AddBox("Panel", canvas, {0, 0}, {600, 600});
    AddRecorder(panel);
    GameObject* icon = AddBox("Icon", panel, {0, 0}, {100, 100});
    AddRecorder(icon);
    MouseTo(AtCanvas(200, 0));
    Frame();
    MouseTo(AtCanvas(0, 0));
    Frame();
    MouseTo(AtCanvas(200, 0));
    Frame();
    MouseTo(AtCanvas(0, 500));
    Frame();
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"Panel", "enter", -1}, Event{"Icon", "enter", -1}, Event{"Icon", "exit", -1},
                                          Event{"Panel", "exit", -1}));
}

TEST_F(UiTest, ADragHandlingParentTakesTheGestureOverFromThePressedChild) {
    GameObject* canvas = AddCanvas();
    GameObject* list = AddBox("List", canvas, {0, 0}, {600, 600});
    AddDragRecorder(list);
    GameObject* row = AddBox("Row", list, {0, 0}, {500, 100});
    row->AddComponent<DownOnly>()->log = &events;
    TouchDown(0, AtCanvas(0, 0));
    Frame();
    TouchMove(0, AtCanvas(0, 30));
    Frame();
    TouchUp(0, AtCanvas(0, 30));
    Frame();
    // The row was pressed; once the list's drag begins the press is handed over: the row
    // gets no up of its own (it has no up handler), and nobody gets a click.
    EXPECT_THAT(TakeEvents(), ElementsAre(Event{"List", "enter", 0}, Event{"Row", "down", 0}, Event{"List", "potential", 0},
                                          Event{"List", "begin", 0}, Event{"List", "drag", 0}, Event{"List", "end", 0},
                                          Event{"List", "exit", 0}));
}

// ---- what catches a pointer ---------------------------------------------------------------

struct BlockCase {
    const char* name;
    void (*setUp)(GameObject& cover);
    const char* expectedHit;
};

class RaycastBlocking : public UiTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(RaycastBlocking, PointersGoThroughWhatDoesNotCatchThem) {
    GameObject* canvas = AddCanvas();
    GameObject* below = AddBox("Below", canvas, {0, 0}, {400, 400});
    AddRecorder(below);
    GameObject* group = world.CreateGameObject("Group", &canvas->GetTransform());
    group->AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    GameObject* cover = AddBox("Cover", group, {0, 0}, {400, 400});
    AddRecorder(cover);
    GetParam().setUp(*cover);
    TouchDown(0, AtCanvas(0, 0));
    Frame();
    const auto seen = TakeEvents();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (Event{GetParam().expectedHit, "down", 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastBlocking,
    ::testing::Values(
        BlockCase{"Plain", [](GameObject&) {}, "Cover"},
        BlockCase{"GroupNotBlocking",
                  [](GameObject& g) {
                      auto* group = g.Parent()->AddComponent<engine::CanvasGroup>();
                      group->alpha = 0.5f;
                      group->blocksRaycasts = false;
                  },
                  "Below"},
        BlockCase{"GroupInvisibleButBlocking",
                  [](GameObject& g) { g.Parent()->AddComponent<engine::CanvasGroup>()->alpha = 0; }, "Cover"},
        BlockCase{"InnerGroupIgnoresOuterNonBlocking",
                  [](GameObject& g) {
                      g.Parent()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
                      g.AddComponent<engine::CanvasGroup>()->ignoreParentGroups = true;
                  },
                  "Cover"},
        BlockCase{"RaycastTargetOff", [](GameObject& g) { g.GetComponent<engine::Image>()->raycastTarget = false; },
                  "Below"},
        BlockCase{"ImageDisabled", [](GameObject& g) { g.GetComponent<engine::Image>()->SetEnabled(false); }, "Below"},
        BlockCase{"ObjectInactive", [](GameObject& g) { g.SetActive(false); }, "Below"},
        BlockCase{"ParentInactive", [](GameObject& g) { g.Parent()->SetActive(false); }, "Below"}),
    [](const ::testing::TestParamInfo<BlockCase>& item) { return std::string(item.param.name); });

TEST_F(UiTest, HigherSortOrderAndLaterSiblingsAreOnTop) {
    GameObject* front = AddCanvas("Front", 5);  // enabled first, drawn last
    GameObject* back = AddCanvas("Back", 0);
    GameObject* inBack = AddBox("InBack", back, {0, 0}, {300, 300});
    GameObject* inFront = AddBox("InFront", front, {0, 0}, {100, 100});
    GameObject* first = AddBox("First", back, {200, 0}, {300, 300});
    GameObject* second = AddBox("Second", back, {250, 0}, {300, 300});
    EXPECT_EQ(ui->RaycastTop(AtCanvas(0, 0)), inFront);
    EXPECT_EQ(ui->RaycastTop(AtCanvas(-120, 0)), inBack);
    EXPECT_EQ(ui->RaycastTop(AtCanvas(225, 0)), second);
    second->GetTransform().SetAsFirstSibling();
    EXPECT_EQ(ui->RaycastTop(AtCanvas(225, 0)), first);
    front->GetComponent<engine::Canvas>()->sortOrder = -1;
    EXPECT_EQ(ui->RaycastTop(AtCanvas(0, 0)), inBack) << "the back canvas is now above the front one";
}

// ---- buttons ------------------------------------------------------------------------------

class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        canvas = AddCanvas();
        group = world.CreateGameObject("Group", &canvas->GetTransform());
        group->AddComponent<engine::RectTransform>()->sizeDelta = {1920, 1080};
        GameObject* g = AddBox("Button", group, {0, 0}, {300, 120});
        button = g->AddComponent<engine::Button>();
        button->onClick.Add([this] { ++clicks; });
    }
    void Tap(int button = 0) {
        MouseTo(AtCanvas(0, 0));
        MouseDown(button);
        Frame();
        MouseUp(button);
        Frame();
    }
    GameObject* canvas = nullptr;
    GameObject* group = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksRunTheClickListOnlyWhenInteractable) {
    Tap();
    EXPECT_EQ(clicks, 1);
    Tap(1);  // the right button presses but never clicks
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurrentState(), engine::SelectionState::Disabled);

    button->interactable = true;
    auto* g = group->AddComponent<engine::CanvasGroup>();
    g->interactable = false;
    Tap();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->IsInteractable());
    // The group still blocks: the press was the UI's, not the world's.
    EXPECT_TRUE(ui->Events().UiConsumedMouse());

    g->interactable = true;
    Tap();
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, TheTargetGraphicIsTintedForEachState) {
    auto* image = button->GetGameObject().GetComponent<engine::Image>();
    button->colors.normalColor = {1, 1, 1, 1};
    button->colors.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    button->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button->colors.disabledColor = {0.3f, 0.3f, 0.3f, 0.5f};
    MouseTo(AtCanvas(0, 400));
    Frame();
    EXPECT_EQ(image->Tint(), (engine::Color{1, 1, 1, 1}));
    MouseTo(AtCanvas(0, 0));
    Frame();
    EXPECT_EQ(image->Tint(), (engine::Color{0.9f, 0.9f, 0.9f, 1}));
    MouseDown();
    Frame();
    EXPECT_EQ(image->Tint(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    MouseUp();
    button->interactable = false;
    Frame();
    EXPECT_EQ(image->Tint(), (engine::Color{0.3f, 0.3f, 0.3f, 0.5f}));
}

// ---- locked cursor and the UI's claim on clicks ------------------------------------------

TEST_F(ButtonTest, ALockedCursorClicksWhatIsAtTheScreenCentre) {
    engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
    MouseTo({10, 10});  // the real pointer is far off; locked, it reads as the centre
    MouseDown();
    Frame();
    EXPECT_EQ(ui->Events().FindPointer(-1)->position, AtCanvas(0, 0));
    EXPECT_TRUE(ui->Events().IsPointerOverGameObject());
    EXPECT_TRUE(ui->Events().UiConsumedMouse());
    MouseUp();
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(ui->Events().UiConsumedMouse()) << "the release of a UI press is the UI's too";
    Frame();
    EXPECT_FALSE(ui->Events().UiConsumedMouse()) << "hovering alone claims nothing";
    EXPECT_TRUE(ui->Events().IsPointerOverGameObject());

    // With the button moved away, the centre is the world's.
    button->GetGameObject().GetComponent<engine::RectTransform>()->anchoredPosition = {600, 0};
    MouseDown();
    Frame();
    EXPECT_FALSE(ui->Events().UiConsumedMouse());
    EXPECT_FALSE(ui->Events().IsPointerOverGameObject());
    MouseUp();
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, APressThatBeganOnTheUiIsClaimedUntilItsRelease) {
    TouchDown(0, AtCanvas(0, 0));
    Frame();
    EXPECT_TRUE(ui->Events().UiConsumedPointer(0));
    TouchMove(0, AtCanvas(0, 400));  // dragged off the button and held
    Frame();
    EXPECT_TRUE(ui->Events().UiConsumedPointer(0));
    EXPECT_FALSE(ui->Events().IsPointerOverGameObject(0));
    TouchUp(0, AtCanvas(0, 400));
    Frame();
    EXPECT_TRUE(ui->Events().UiConsumedPointer(0));
    EXPECT_EQ(clicks, 0);
    Frame();
    EXPECT_FALSE(ui->Events().UiConsumedPointer(0));
    EXPECT_EQ(ui->Events().FindPointer(0), nullptr) << "a lifted finger is gone the frame after";

    // A press in the world is not the UI's, even once the finger is over the button.
    TouchDown(0, AtCanvas(0, 400));
    Frame();
    EXPECT_FALSE(ui->Events().UiConsumedPointer(0));
    TouchMove(0, AtCanvas(0, 0));
    Frame();
    EXPECT_FALSE(ui->Events().UiConsumedPointer(0));
    EXPECT_TRUE(ui->Events().IsPointerOverGameObject(0));
    EXPECT_FALSE(ui->Events().UiConsumedMouse());
}

}  // namespace
}  // namespace uitest
