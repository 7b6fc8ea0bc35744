// The hold-to-collect and hold-to-discard buttons: presses with fingers, the mouse and the Q
// key, the growing discard batches and their cap, the button showing only at the bin, the
// collect repeats paced by the selection's cooldown, and the cooldown dial.

#include "tests/handling/DiscardTestSupport.h"

#include "engine/app/Application.h"
#include "engine/core/Time.h"
#include "game/handling/HoldPointerSet.h"

#include <functional>

namespace discardtest {
namespace {

using engine::KeyCode;

// Discard frames of 0.05 s: one per batch interval.
constexpr float BatchStep = 0.05f;

class HoldButtonsTest : public DiscardTest {
protected:
    // The carried count after each of `frames` frames of `step`.
    std::vector<int> CarriedOver(int frames, float step = BatchStep) {
        std::vector<int> carried;
        for (int i = 0; i < frames; ++i) {
            Frames(1, step);
            carried.push_back(rig.player->CollectedLeafCount());
        }
        return carried;
    }
    int LeavesFlyingToThePlayer(const std::vector<game::PhysicalLeaf*>& leaves) const {
        int n = 0;
        for (const game::PhysicalLeaf* leaf : leaves) n += leaf->IsCollecting() ? 1 : 0;
        return n;
    }
    void UnlockHoldCollect() { rig.player->GetPlayerInfo()->isUnLockContinuesCollectLeaf = true; }
};

TEST_F(HoldButtonsTest, BatchesGrowWithTheHoldingTimeUpToWhatIsLeftOfThePress) {
    Build();
    const game::HoldDiscardButton& b = *rig.discardButton;
    struct Case {
        float held;
        int alreadyThrown;
        int size;
    };
    // 3 + ⌊2t + 2t²⌋, then at most 20 − thrown.
    const std::vector<Case> cases{
        {0.0f, 0, 3}, {0.25f, 0, 3}, {0.5f, 0, 4}, {1.0f, 0, 7}, {2.0f, 0, 15}, {3.0f, 0, 20}, {1.0f, 18, 2}, {0.0f, 19, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.BatchSize(c.held, c.alreadyThrown), c.size) << c.held << " s held, " << c.alreadyThrown << " thrown";
    }
}

TEST_F(HoldButtonsTest, HoldingDiscardThrowsThreeEveryIntervalUntilTwentyThenTheNextPressThrowsAgain) {
    Build();
    rig.player->SetCollectedLeafCount(50);
    ASSERT_TRUE(rig.discardButton->IsVisible());
    TouchDown(0, AtCanvas(DiscardCentre));
    // 3 on the press, then 3 every 0.05 s while the batches stay small; the seventh, at
    // 0.3 s, is cut to the 2 left of the 20 a press may throw, and the press ends.
    const std::vector<int> held = CarriedOver(9);
    const std::vector<int> expected{47, 44, 41, 38, 35, 32, 30, 30, 30};
    EXPECT_EQ(held, expected);
    EXPECT_FALSE(rig.discardButton->IsPressing());
    EXPECT_EQ(rig.discardButton->DiscardedCount(), 20);
    TouchUp(0);
    Frames(1, BatchStep);
    TouchDown(0, AtCanvas(DiscardCentre));
    Frames(1, BatchStep);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 27);
    TouchUp(0);
    Frames(1, BatchStep);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 27);  // released: no more
    Frames(20);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.23f);  // 23 thrown × 0.01, each batch paid on landing
}

TEST_F(HoldButtonsTest, TwoCarriedLeavesGoInTheFirstBatchAndTheEmptySecondEndsThePress) {
    Build();
    rig.player->SetCollectedLeafCount(2);
    TouchDown(0, AtCanvas(DiscardCentre));
    Frames(1, BatchStep);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 0);
    EXPECT_TRUE(rig.discardButton->IsPressing());
    Frames(1, BatchStep);
    EXPECT_FALSE(rig.discardButton->IsPressing());
    EXPECT_EQ(rig.discardButton->DiscardedCount(), 2);
    TouchUp(0);
    Frames(1);
}

TEST_F(HoldButtonsTest, ASecondPointerJoinsTheHoldWithoutRestartingItAndTheLastOneEndsIt) {
    Build();
    rig.player->SetCollectedLeafCount(50);
    TouchDown(0, AtCanvas(DiscardCentre));
    Frames(1, BatchStep);  // 47
    TouchDown(1, AtCanvas(DiscardCentre + engine::Vector2{40, 40}));
    Frames(1, BatchStep);  // the interval's batch only: 44, not a fresh press's extra 3
    EXPECT_EQ(rig.player->CollectedLeafCount(), 44);
    TouchUp(0);
    Frames(1, BatchStep);  // the other finger still holds: 41
    EXPECT_TRUE(rig.discardButton->IsPressing());
    // The mouse passing over the button and off again is no pointer of the hold.
    MouseTo(AtCanvas(DiscardCentre));
    Frames(1, BatchStep);  // 38
    MouseTo({1, 1});
    Frames(1, BatchStep);  // 35
    EXPECT_TRUE(rig.discardButton->IsPressing());
    EXPECT_EQ(rig.player->CollectedLeafCount(), 35);
    TouchUp(1);
    Frames(2, BatchStep);
    EXPECT_FALSE(rig.discardButton->IsPressing());
    EXPECT_EQ(rig.player->CollectedLeafCount(), 35);
}

TEST_F(HoldButtonsTest, LookingAwayFromTheBinHidesTheButtonAndEndsItsPress) {
    Build();
    rig.player->SetCollectedLeafCount(50);
    EXPECT_EQ(rig.discardGroup->Alpha(), 1.0f);
    TouchDown(0, AtCanvas(DiscardCentre));
    Frames(1, BatchStep);
    LookAway(true);
    EXPECT_FALSE(rig.discardButton->IsVisible());
    EXPECT_EQ(rig.discardGroup->Alpha(), 0.0f);
    EXPECT_FALSE(rig.discardGroup->blocksRaycasts);
    EXPECT_FALSE(rig.discardGroup->interactable);
    EXPECT_FALSE(rig.discardButton->IsPressing());
    const int carried = rig.player->CollectedLeafCount();
    // Looking back shows it again, but the finger still resting there needs a new press.
    LookAway(false);
    EXPECT_EQ(rig.discardGroup->Alpha(), 1.0f);
    EXPECT_TRUE(rig.discardGroup->blocksRaycasts);
    Frames(3, BatchStep);
    EXPECT_EQ(rig.player->CollectedLeafCount(), carried);
    TouchUp(0);
    Frames(1, BatchStep);
    // A press on the hidden button does nothing either.
    LookAway(true);
    engine::PointerEventData finger;
    finger.pointerId = 3;
    rig.discardButton->OnPointerDown(finger);
    Frames(3, BatchStep);
    EXPECT_FALSE(rig.discardButton->IsPressing());
    EXPECT_EQ(rig.player->CollectedLeafCount(), carried);
}

TEST_F(HoldButtonsTest, QHoldsTheDiscardButtonExactlyAsAFingerDoes) {
    const auto run = [&](const std::function<void()>& press, const std::function<void()>& release) {
        FreshWorld();
        Build();
        rig.player->SetCollectedLeafCount(50);
        press();
        std::vector<int> carried = CarriedOver(4);
        release();
        const std::vector<int> after = CarriedOver(2);
        carried.insert(carried.end(), after.begin(), after.end());
        press();
        const std::vector<int> again = CarriedOver(2);
        carried.insert(carried.end(), again.begin(), again.end());
        release();
        Frames(1);
        return carried;
    };
    const std::vector<int> finger = run([] { TouchDown(0, AtCanvas(DiscardCentre)); }, [] { TouchUp(0); });
    const std::vector<int> key = run([] { KeyDown(KeyCode::Q); }, [] { KeyUp(KeyCode::Q); });
    const std::vector<int> expected{47, 44, 41, 38, 38, 38, 35, 32};
    EXPECT_EQ(finger, expected);
    EXPECT_EQ(key, expected);
}

TEST_F(HoldButtonsTest, QDoesNothingWhileTheButtonIsHiddenAndTheButtonShowsItsKeyOnTheDesktop) {
    Build();
    rig.player->SetCollectedLeafCount(50);
    EXPECT_TRUE(rig.discardKeyLabel->GetGameObject().IsActiveSelf());
    EXPECT_EQ(rig.discardKeyLabel->GetText(), "Q");
    engine::Application::SetForceTouchUi(true);
    Frames(1);
    EXPECT_FALSE(rig.discardKeyLabel->GetGameObject().IsActiveSelf());
    engine::Application::SetForceTouchUi(false);
    Frames(1);
    EXPECT_TRUE(rig.discardKeyLabel->GetGameObject().IsActiveSelf());

    LookAway(true);
    KeyDown(KeyCode::Q);
    Frames(3, BatchStep);
    KeyUp(KeyCode::Q);
    Frames(1, BatchStep);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 50);
    EXPECT_FALSE(rig.discardKey->IsHolding());
}

TEST_F(HoldButtonsTest, TheCollectButtonCollectsOnItsPressOnlyWhenAskedAndRepeatsOnceUnlocked) {
    struct Case {
        const char* name;
        bool collectOnPointerDown;
        bool unlocked;
        int flyingAfterPress;  // leaves on their way after the pressing frame
        int flyingAfterHold;   // and after a second of holding
    };
    // Three leaves a collect; nine under the aim.
    const std::vector<Case> cases{
        {"neither", false, false, 0, 0},
        {"on press, not unlocked", true, false, 3, 3},
        {"unlocked, not on press", false, true, 3, 9},
        {"both", true, true, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        Build(RigOptions().Setup([&](Rig& r) { r.collectButton->collectOnPointerDown = c.collectOnPointerDown; }));
        if (c.unlocked) UnlockHoldCollect();
        const std::vector<game::PhysicalLeaf*> leaves = AddLeaves(9);
        LookAway(false);  // a sweep picks three of them
        ASSERT_EQ(rig.selection->SelectedLeaves().size(), 3u);
        TouchDown(0, AtCanvas(CollectCentre));
        Frames(1);
        EXPECT_TRUE(rig.collectButton->IsPressing());
        EXPECT_EQ(LeavesFlyingToThePlayer(leaves), c.flyingAfterPress);
        Frames(30);
        EXPECT_EQ(LeavesFlyingToThePlayer(leaves), c.flyingAfterHold);
        TouchUp(0);
        Frames(1);
        EXPECT_FALSE(rig.collectButton->IsPressing());
    }
}

TEST_F(HoldButtonsTest, HoldCollectRepeatsNoFasterThanTheCooldownAndStopsWithTheLastPointer) {
    Build();
    UnlockHoldCollect();
    const std::vector<game::PhysicalLeaf*> leaves = AddLeaves(9);
    LookAway(false);
    TouchDown(0, AtCanvas(CollectCentre));
    TouchDown(1, AtCanvas(CollectCentre + engine::Vector2{30, -30}));
    std::vector<double> collectTimes;
    int flying = 0;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        if (LeavesFlyingToThePlayer(leaves) > flying) collectTimes.push_back(engine::Time::GameTime());
        flying = LeavesFlyingToThePlayer(leaves);
        if (i == 2) TouchUp(0);  // the other finger keeps holding
    }
    // 0.4 s held: a collect on the first frame and the next once the 0.25 s cooldown is over,
    // on the ninth frame (8 / 30 = 0.267 s later), three leaves each.
    ASSERT_EQ(collectTimes.size(), 2u);
    EXPECT_NEAR(collectTimes[1] - collectTimes[0], 8.0 / 30.0, 1e-4);
    EXPECT_EQ(flying, 6);
    TouchUp(1);
    Frames(30);
    EXPECT_EQ(LeavesFlyingToThePlayer(leaves), 6);  // released: no more
}

TEST_F(HoldButtonsTest, TheCooldownDialFillsDuringTheCooldownShowsFullForOneFrameThenEmpties) {
    Build(RigOptions().Setup([](Rig& r) { r.collectButton->collectOnPointerDown = true; }));
    AddLeaves(3);
    LookAway(false);
    TouchDown(0, AtCanvas(CollectCentre));
    std::vector<float> fills;
    for (int i = 0; i < 12; ++i) {
        Frames(1);
        fills.push_back(rig.cooldownImage->FillAmount());
        if (i == 0) TouchUp(0);
    }
    // A 0.25 s cooldown in frames of 1/30 s: rising fills while it runs, then 1 once, then 0.
    std::size_t i = 0;
    float last = -1;
    while (i < fills.size() && fills[i] > last && fills[i] < 1.0f) last = fills[i++];
    EXPECT_GE(i, 7u) << ::testing::PrintToString(fills);
    ASSERT_LT(i + 1, fills.size()) << ::testing::PrintToString(fills);
    EXPECT_EQ(fills[i], 1.0f) << ::testing::PrintToString(fills);
    for (std::size_t j = i + 1; j < fills.size(); ++j) EXPECT_EQ(fills[j], 0.0f) << ::testing::PrintToString(fills);
}

TEST(HoldPointerSetTest, TheHoldStartsWithTheFirstPointerAndEndsWithTheLast) {
    game::HoldPointerSet set;
    EXPECT_TRUE(set.Press(0));    // first: the hold starts
    EXPECT_FALSE(set.Press(-1001));  // joins
    EXPECT_FALSE(set.Press(0));   // already holding
    EXPECT_EQ(set.Count(), 2u);
    EXPECT_FALSE(set.Release(5));  // never held
    EXPECT_FALSE(set.Release(0));  // another still holds
    EXPECT_TRUE(set.Release(-1001));  // the last: the hold ends
    EXPECT_FALSE(set.Release(-1001));  // once
    for (int id = 0; id < static_cast<int>(game::HoldPointerSet::Capacity) + 2; ++id) set.Press(id);
    EXPECT_EQ(set.Count(), game::HoldPointerSet::Capacity);
    EXPECT_FALSE(set.Contains(static_cast<int>(game::HoldPointerSet::Capacity)));  // past the capacity: not counted
}

}  // namespace
}  // namespace discardtest
