// The touch controls on a real canvas, driven by real fingers and the mouse through Input and
// the UI's pointer routing.

#include "tests/control/ControlTestSupport.h"

#include "engine/ui/PointerEventData.h"
#include "game/control/MobileTouchPointerRegistry.h"
#include "game/foundation/EventSystemManager.h"

namespace controltest {
namespace {

using engine::PointerEventData;
using engine::Vector2;
using game::MobileTouchPointerOwner;
using game::MobileTouchPointerRegistry;

class TouchControlsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        rig = AddTouchRig();
        // The hub would take the presses and look deltas these tests read.
        rig.hub->SetEnabled(false);
    }
    Vector2 Stick(Vector2 offset) const { return AtCanvas(StickCentre + offset); }
    Vector2 LookAt(Vector2 offset) const { return AtCanvas(LookCentre + offset); }

    TouchRig rig;
};

TEST_F(TouchControlsTest, RegistryGivesAPointerToTheFirstOwnerUntilItLetsGo) {
    // Plain bookkeeping first: a claim by the owner again succeeds, another owner is refused,
    // and a release by the wrong owner changes nothing.
    EXPECT_TRUE(MobileTouchPointerRegistry::TryClaim(7, MobileTouchPointerOwner::Joystick));
    EXPECT_TRUE(MobileTouchPointerRegistry::TryClaim(7, MobileTouchPointerOwner::Joystick));
    EXPECT_FALSE(MobileTouchPointerRegistry::TryClaim(7, MobileTouchPointerOwner::Look));
    EXPECT_TRUE(MobileTouchPointerRegistry::IsOwner(7, MobileTouchPointerOwner::Joystick));
    EXPECT_FALSE(MobileTouchPointerRegistry::IsOwner(7, MobileTouchPointerOwner::Look));
    MobileTouchPointerRegistry::Release(7, MobileTouchPointerOwner::Look);
    EXPECT_TRUE(MobileTouchPointerRegistry::IsOwner(7, MobileTouchPointerOwner::Joystick));
    MobileTouchPointerRegistry::Release(7, MobileTouchPointerOwner::Joystick);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(7), MobileTouchPointerOwner::None);
    EXPECT_TRUE(MobileTouchPointerRegistry::TryClaim(7, MobileTouchPointerOwner::Look));
    MobileTouchPointerRegistry::Release(7, MobileTouchPointerOwner::Look);
    EXPECT_EQ(MobileTouchPointerRegistry::Count(), 0u);
}

TEST_F(TouchControlsTest, StickDeflectsToItsRadiusAndReturnsWhenLifted) {
    Go();
    TouchDown(0, Stick({150, 0}));
    Frames();
    // 150 units right with radius 100: full deflection, the knob held at the rim.
    EXPECT_TRUE(rig.stick->IsPressed());
    EXPECT_TRUE(Near(rig.stick->Direction(), {1, 0}));
    EXPECT_TRUE(Near(rig.knob->AnchoredPosition(), {100, 0}));
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(rig.stick->PointerId()), MobileTouchPointerOwner::Joystick);

    // The finger is followed every frame, wherever it goes: 50 up gives 50 / 100 = 0.5.
    TouchMove(0, Stick({0, 50}));
    Frames();
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, 0.5f}));
    EXPECT_TRUE(Near(rig.knob->AnchoredPosition(), {0, 50}));
    // Outside the stick's rectangle it still counts: the finger is the stick's until lifted.
    TouchMove(0, Stick({-250, 0}));
    Frames();
    EXPECT_TRUE(Near(rig.stick->Direction(), {-1, 0}));

    TouchUp(0);
    Frames();
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, 0}));
    EXPECT_TRUE(Near(rig.knob->AnchoredPosition(), {0, 0}));
    EXPECT_EQ(MobileTouchPointerRegistry::Count(), 0u);
}

TEST_F(TouchControlsTest, LookAreaSkipsTheFirstMoveAndCapsLongJumps) {
    Go();
    TouchDown(0, LookAt({0, 0}));
    Frames();
    EXPECT_TRUE(rig.look->IsPressed());
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(rig.look->PointerId()), MobileTouchPointerOwner::Look);
    // The frame the finger goes down adds nothing.
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {0, 0}));
    // A normal drag: 10 px right, 4 px up × 0.05.
    TouchMove(0, LookAt({10, 4}));
    Frames();
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {0.5f, 0.2f}));
    // A 300 px jump in one frame counts as 120 px: 120 × 0.05 = 6 along the drag (3-4-5 triangle).
    TouchMove(0, LookAt({10 - 180, 4 + 240}));
    Frames();
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {-3.6f, 4.8f}));
    // Consuming empties it.
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {0, 0}));
    TouchUp(0);
    Frames();
    EXPECT_FALSE(rig.look->IsPressed());
}

TEST_F(TouchControlsTest, InvertedLookTurnsAnUpwardDragDown) {
    rig.look->invertY = true;
    Go();
    TouchDown(0, LookAt({0, 0}));
    Frames();
    TouchMove(0, LookAt({0, 40}));
    Frames();
    // 40 px up × 0.05, negated.
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {0, -2}));
    TouchUp(0);
    Frames();
}

TEST_F(TouchControlsTest, TwoFingersAndTheMouseEachKeepTheirOwnControl) {
    Go();
    TouchDown(0, Stick({0, 60}));
    TouchDown(1, LookAt({0, 0}));
    Frames();
    const int stickFinger = rig.stick->PointerId();
    const int lookFinger = rig.look->PointerId();
    ASSERT_GE(stickFinger, 0);
    ASSERT_GE(lookFinger, 0);
    EXPECT_NE(stickFinger, lookFinger);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(stickFinger), MobileTouchPointerOwner::Joystick);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(lookFinger), MobileTouchPointerOwner::Look);

    // Both fingers move in the same frame; each control follows only its own.
    TouchMove(0, Stick({-30, 0}));
    TouchMove(1, LookAt({10, 0}));
    Frames();
    EXPECT_TRUE(Near(rig.stick->Direction(), {-0.3f, 0}));
    TouchMove(1, LookAt({30, 0}));
    Frames();
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {1.5f, 0}));  // (10 + 20) px × 0.05

    // Lifting the stick's finger frees only that one.
    TouchUp(0);
    Frames();
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(stickFinger), MobileTouchPointerOwner::None);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(lookFinger), MobileTouchPointerOwner::Look);

    // The left mouse button works the stick too, next to the finger still on the look area.
    MouseTo(Stick({0, 0}));
    Frames();
    MouseDown();
    Frames();
    EXPECT_EQ(rig.stick->PointerId(), PointerEventData::MouseLeftId);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(PointerEventData::MouseLeftId), MobileTouchPointerOwner::Joystick);
    MouseTo(Stick({0, -100}));
    Frames();
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, -1}));
    MouseUp();
    Frames();
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(PointerEventData::MouseLeftId), MobileTouchPointerOwner::None);
    TouchUp(1);
    Frames();
    EXPECT_EQ(MobileTouchPointerRegistry::Count(), 0u);
}

TEST_F(TouchControlsTest, MouseDragOnTheLookAreaLooks) {
    Go();
    MouseTo(LookAt({0, 0}));
    Frames();
    MouseDown();
    Frames();
    EXPECT_EQ(rig.look->PointerId(), PointerEventData::MouseLeftId);
    MouseTo(LookAt({-60, 0}));
    Frames();
    EXPECT_TRUE(Near(rig.look->ConsumeLookDelta(), {-3, 0}));  // -60 px × 0.05
    MouseUp();
    Frames();
    EXPECT_FALSE(rig.look->IsPressed());
}

TEST_F(TouchControlsTest, AFingerHeldByOneControlIsRefusedByTheOther) {
    Go();
    TouchDown(0, Stick({0, 0}));
    Frames();
    const int finger = rig.stick->PointerId();
    ASSERT_GE(finger, 0);
    // The same finger starting a drag on the look area (as when the two overlap): refused.
    PointerEventData drag;
    drag.pointerId = finger;
    drag.position = LookAt({0, 0});
    rig.look->OnBeginDrag(drag);
    EXPECT_FALSE(rig.look->IsPressed());
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(finger), MobileTouchPointerOwner::Joystick);
    TouchUp(0);
    Frames();

    // And the reverse: the look area's finger is not taken by the stick.
    TouchDown(0, LookAt({0, 0}));
    Frames();
    ASSERT_EQ(rig.look->PointerId(), finger);  // the lifted finger's id came back
    drag.position = Stick({0, 0});
    rig.stick->OnBeginDrag(drag);
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, 0}));
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(finger), MobileTouchPointerOwner::Look);
    TouchUp(0);
    Frames();
}

TEST_F(TouchControlsTest, ACancelledTouchIsReleased) {
    Go();
    TouchDown(0, Stick({40, 0}));
    Frames();
    const int finger = rig.stick->PointerId();
    TouchCancel(0);
    Frames();
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, 0}));
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(finger), MobileTouchPointerOwner::None);
}

TEST_F(TouchControlsTest, HidingOrDestroyingAHeldControlReleasesItsFinger) {
    Go();
    TouchDown(0, Stick({50, 0}));
    TouchDown(1, LookAt({0, 0}));
    Frames();
    TouchMove(0, Stick({60, 0}));  // the UI's drag on the stick has begun
    Frames();
    const int stickFinger = rig.stick->PointerId();
    const int lookFinger = rig.look->PointerId();
    ASSERT_EQ(MobileTouchPointerRegistry::Count(), 2u);

    // The stick is hidden under its finger: the finger is free again and the stick centred.
    rig.stick->GetGameObject().SetActive(false);
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(stickFinger), MobileTouchPointerOwner::None);
    EXPECT_FALSE(rig.stick->IsPressed());
    EXPECT_TRUE(Near(rig.stick->Direction(), {0, 0}));
    EXPECT_TRUE(Near(rig.knob->AnchoredPosition(), {0, 0}));
    // The freed finger can now be claimed by the other control.
    EXPECT_TRUE(MobileTouchPointerRegistry::TryClaim(stickFinger, MobileTouchPointerOwner::Look));
    MobileTouchPointerRegistry::Release(stickFinger, MobileTouchPointerOwner::Look);
    // Shown again while the finger is still down, the stick does not pick it back up.
    rig.stick->GetGameObject().SetActive(true);
    TouchMove(0, Stick({80, 0}));
    Frames();
    EXPECT_FALSE(rig.stick->IsPressed());

    // The look area is destroyed while its finger drags: released at once.
    engine::Destroy(rig.look->GetGameObject());
    Frames();
    EXPECT_EQ(MobileTouchPointerRegistry::OwnerOf(lookFinger), MobileTouchPointerOwner::None);
    TouchUp(0);
    TouchUp(1);
    Frames();
    EXPECT_EQ(MobileTouchPointerRegistry::Count(), 0u);
}

TEST_F(TouchControlsTest, JumpButtonKeepsAPressUntilItIsTaken) {
    Go();
    TouchDown(0, AtCanvas(JumpCentre));
    Frames();
    TouchUp(0);
    Frames(5);
    EXPECT_TRUE(rig.jump->ConsumePressed());
    EXPECT_FALSE(rig.jump->ConsumePressed());
}

TEST_F(TouchControlsTest, DashButtonShowsAndWorksOnlyOnceTheDashIsEarned) {
    UseGameInfo();
    AddPlayerState();
    Go();
    // Before the reward: hidden, letting pointers through, and a press does nothing.
    EXPECT_EQ(rig.dashGroup->alpha, 0.0f);
    EXPECT_FALSE(rig.dashGroup->blocksRaycasts);
    EXPECT_FALSE(rig.dashGroup->interactable);
    TouchDown(0, AtCanvas(DashCentre));
    Frames();
    EXPECT_FALSE(rig.dash->IsPressPending());
    EXPECT_TRUE(rig.look->IsPressed());  // the tap went through to the look area below
    TouchUp(0);
    Frames();
    PointerEventData press;
    rig.dash->OnPointerDown(press);  // even when reached some other way
    EXPECT_FALSE(rig.dash->IsPressPending());

    // The dash reward shows it at once, without a reload, and a tap now counts.
    GrantReward(game::LeafArea::MenLang);
    EXPECT_EQ(rig.dashGroup->alpha, 1.0f);
    EXPECT_TRUE(rig.dashGroup->blocksRaycasts);
    EXPECT_TRUE(rig.dashGroup->interactable);
    TouchDown(0, AtCanvas(DashCentre));
    Frames();
    TouchUp(0);
    Frames();
    EXPECT_TRUE(rig.dash->ConsumePressed());
    EXPECT_FALSE(rig.dash->ConsumePressed());
}

TEST_F(TouchControlsTest, DashButtonWithARootSwitchesTheRootInstead) {
    engine::GameObject* root = AddBox("DashRoot", *rig.canvas, {0, 300}, {10, 10});
    rig.dash->buttonRoot = root;
    UseGameInfo();
    AddPlayerState();
    Go();
    EXPECT_FALSE(root->IsActiveSelf());
    EXPECT_EQ(rig.dashGroup->alpha, 1.0f);  // the group is left alone
    GrantReward(game::LeafArea::MenLang);
    EXPECT_TRUE(root->IsActiveSelf());
    // Another reward kind is no reason to look again.
    game::PlayerManager::Instance()->GetPlayerInfo()->canDash = false;
    GrantReward(game::LeafArea::LanQiuChang);
    EXPECT_TRUE(root->IsActiveSelf());
}

}  // namespace
}  // namespace controltest
