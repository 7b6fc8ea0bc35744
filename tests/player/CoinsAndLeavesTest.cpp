// Coins, carried leaves, capacity and the collect flight, with real tweens stepped by the
// world's frames.

#include "tests/player/PlayerTestSupport.h"

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::playertest {
namespace {

using CoinsTest = PlayerTest;

// Zero and negative payments are dropped before any announcement, so a listener never hears of a
// balance that did not move. The last payment shows that the recorder does work.
TEST_F(CoinsTest, PaymentsOfNothingRaiseNothing) {
    PlayerManager* player = MakePlayer();
    HubRecorder hub;
    player->AddCoin(0);
    player->AddCoin(-1);
    player->AddCoinByLeafCount(0);
    player->AddCoinByLeafCount(-4);
    EXPECT_TRUE(hub.lines.empty());
    player->AddCoinByLeafCount(30);  // 30 × 0.01
    // The expected text is made from the same float product as the payment, because a typed 0.3
    // could differ in its last digits.
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"OnCoinCountChanged(" + Num(0.01f * 30.0f) + ")"}));
}

// Coins are floats: a hundred payments of 0.01 add up to 0.9999993, which is shown as "$1.00"
// and must buy what costs 1.00. Half a cent is the most a shown balance can be short.
TEST_F(CoinsTest, ABalanceWithinHalfACentBelowThePricePaysItAndNeverGoesNegative) {
    struct Case {
        const char* name;
        float balance;  // below 0: built from a hundred payments of 0.01
        float price;
        bool pays;
        float after;
    };
    // The allowance is half a cent, 0.005. A balance of 0.996 with it reaches 1.001 and pays for
    // 1.00, while 0.994 reaches only 0.999 and is refused. A payment that would leave -0.004
    // leaves 0.
    const Case cases[] = {
        {"a hundred cents", -1, 1.00f, true, 0.0f},
        {"0.4 cent short", 0.996f, 1.00f, true, 0.0f},
        {"0.6 cent short", 0.994f, 1.00f, false, 0.994f},
        {"exact", 5.0f, 5.0f, true, 0.0f},
        {"more than enough", 7.5f, 5.0f, true, 2.5f},
        {"negative price costs nothing", 5.0f, -5.0f, true, 5.0f},
        {"free with nothing", 0.0f, 0.0f, true, 0.0f},
        {"nothing for something", 0.0f, 0.01f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        PlayerManager* player = MakePlayer();
        if (c.balance < 0) {
            // The balance has to be built up in small steps, because the rounding error of the
            // repeated additions is what the case is about. Setting it to 1 directly would skip
            // that.
            for (int i = 0; i < 100; ++i) player->AddCoin(0.01f);
            ASSERT_LT(player->CoinCount(), 1.0f);  // 0.9999993
        } else {
            player->SetCoin(c.balance);
        }
        // CanAfford and TrySpendCoin must give the same answer, or a purchase could be offered and
        // then refused. The question is asked first, while the balance is still untouched.
        EXPECT_EQ(player->CanAfford(c.price), c.pays);
        // The recorder starts after the balance is set up, so it counts just the announcements of
        // the spending itself.
        HubRecorder hub;
        EXPECT_EQ(player->TrySpendCoin(c.price), c.pays);
        EXPECT_EQ(player->CoinCount(), c.after);
        // A payment announces the balance, even when it did not change.
        EXPECT_EQ(hub.lines.size(), c.pays ? 1u : 0u);
    }
}

// Notify and Save are separate choices. The first call clamps -3 to 0 in silence, the second
// announces and stores 12.5, and spending 2.5 with Save::Yes stores 10.0 without a further call.
TEST_F(CoinsTest, SetCoinClampsAtZeroAndSavesWhenAsked) {
    PlayerManager* player = MakePlayer();
    HubRecorder hub;
    player->SetCoin(-3, PlayerManager::Notify::No);
    EXPECT_EQ(player->CoinCount(), 0.0f);
    EXPECT_TRUE(hub.lines.empty());
    player->SetCoin(12.5f, PlayerManager::Notify::Yes, PlayerManager::Save::Yes);
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"OnCoinCountChanged(12.5)"}));
    EXPECT_NE(OnDisk(PlayerManager::PlayerInfoPrefsKey).find(R"("coinCount":12.5)"), std::string::npos);
    EXPECT_TRUE(player->TrySpendCoin(2.5f, PlayerManager::Save::Yes));
    EXPECT_NE(OnDisk(PlayerManager::PlayerInfoPrefsKey).find(R"("coinCount":10.0)"), std::string::npos);
}

using LeavesTest = PlayerTest;

TEST_F(LeavesTest, TheCarriedCountStaysWithinZeroAndTheCapacity) {
    PlayerManager* player = MakePlayer();  // capacity 50
    HubRecorder hub;
    // The value is clamped before it is announced, so listeners get 50 of 50 and not 1000.
    player->SetCollectedLeafCount(1000);
    EXPECT_EQ(player->CollectedLeafCount(), 50);
    player->SetCollectedLeafCount(-3);
    EXPECT_EQ(player->CollectedLeafCount(), 0);
    player->AddCollectedLeaf(2);
    player->AddCollectedLeaf(-5);  // adds nothing, still announced
    player->AddOneCollectedLeaf();
    // From 0, two leaves are added, then none for -5, then one, which gives 3. A negative amount
    // must not take leaves away, since RemoveCollectedLeaves does that.
    EXPECT_EQ(player->CollectedLeafCount(), 3);
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"OnCollectedLeafCountChanged(50,50)", "OnCollectedLeafCountChanged(0,50)",
                                                   "OnCollectedLeafCountChanged(2,50)", "OnCollectedLeafCountChanged(2,50)",
                                                   "OnCollectedLeafCountChanged(3,50)"}));
    hub.Clear();
    // The return value is the number of leaves actually removed, so a caller paying by leaf must
    // use it and not the 10 it asked for.
    EXPECT_EQ(player->RemoveCollectedLeaves(10), 3);  // only 3 carried
    EXPECT_EQ(player->RemoveCollectedLeaves(10), 0);  // nothing left: nothing raised
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"OnCollectedLeafCountChanged(0,50)"}));
    player->AddCollectedLeaf(2147483647);  // no wrap-around
    EXPECT_EQ(player->CollectedLeafCount(), 50);
}

// The carried count follows the subscription of the player object. Switching the object off and on
// again must leave exactly one subscription, since a second would count each leaf twice.
TEST_F(LeavesTest, TheLeafCompletionChannelAddsOneLeafWhileActive) {
    PlayerManager* player = MakePlayer();
    EventSystemManager::OnLeafCollectCompleted.Invoke();
    EventSystemManager::OnLeafCollectCompleted.Invoke();
    EXPECT_EQ(player->CollectedLeafCount(), 2);
    player->GetGameObject().SetActive(false);  // unsubscribed
    EventSystemManager::OnLeafCollectCompleted.Invoke();
    EXPECT_EQ(player->CollectedLeafCount(), 2);
    player->GetGameObject().SetActive(true);  // subscribed once again, not twice
    EventSystemManager::OnLeafCollectCompleted.Invoke();
    EXPECT_EQ(player->CollectedLeafCount(), 3);
}

// A new capacity counts only when it is larger: 30 leaves the 50, 200 raises it, and 100 leaves
// the 200. Calls that change nothing are announced too, and the 20 carried leaves stay the same.
TEST_F(LeavesTest, CapacityOnlyGrowsAndIsAlwaysAnnounced) {
    PlayerManager* player = MakePlayer();
    player->SetCollectedLeafCount(20);
    HubRecorder hub;
    player->ApplyMaxCollectedLeafCount(30);
    player->ApplyMaxCollectedLeafCount(200);
    player->ApplyMaxCollectedLeafCount(100);
    EXPECT_EQ(player->MaxCollectedLeafCount(), 200);
    EXPECT_EQ(player->GetPlayerInfo()->maxCollectedLeafCount, 200);
    EXPECT_EQ(hub.lines, (std::vector<std::string>{"OnCollectedLeafCountChanged(20,50)", "OnCollectedLeafCountChanged(20,200)",
                                                   "OnCollectedLeafCountChanged(20,200)"}));
}

// Flights need a leaf object in the world. The default place lies away from the player, so the
// leaf has a distance to cover.
class FlightTest : public PlayerTest {
protected:
    engine::GameObject* Leaf(engine::Vector3 at = {6, 0, 6}) {
        engine::GameObject* leaf = world->CreateGameObject("Leaf");
        leaf->GetTransform().SetPosition(at);
        return leaf;
    }
};

TEST_F(FlightTest, ALeafFliesToWhereTheCollectRootWasAndReleasesItsReservationOnArrival) {
    PlayerManager* player = MakePlayer("{}", {}, {0, 0, 0});
    // The target is noted before the flight starts, because the player is moved later and the
    // collect root with it.
    const engine::Vector3 target = player->CollectLeafRoot()->Position();  // (0, 1, 0.5)
    engine::GameObject* leaf = Leaf();
    int arrivals = 0;
    // The value -1 cannot be a real count, so a callback that never ran is not mistaken for one
    // that saw 0.
    int collectingAtArrival = -1;
    ASSERT_TRUE(player->TryCollectLeaf(leaf, [&] {
        ++arrivals;
        collectingAtArrival = player->CollectingLeafCount();
    }));
    EXPECT_EQ(player->CollectingLeafCount(), 1);
    // A leaf in flight takes up room without being carried: 50 - 0 carried - 1 in flight = 49.
    // Without this, more flights could start than there is room for.
    EXPECT_EQ(player->RemainingLeafCapacity(), 49);
    EXPECT_EQ(player->CollectedLeafCount(), 0);  // carried only once the leaf says so

    // The player walks on and the game is paused: the flight neither follows nor waits.
    player->GetTransform().SetPosition({10, 0, 10});
    engine::Time::SetTimeScale(0);
    RunFrames(15);  // 0.5 s of real time > 0.35 s
    // The time scale is global, so it is put back before the checks and does not stop later tests.
    engine::Time::SetTimeScale(1);

    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(collectingAtArrival, 0);  // released before the leaf's own completion runs
    EXPECT_EQ(player->CollectingLeafCount(), 0);
    const engine::Vector3 at = leaf->GetTransform().Position();
    EXPECT_NEAR(at.x, target.x, 1e-4f);
    EXPECT_NEAR(at.y, target.y, 1e-4f);
    EXPECT_NEAR(at.z, target.z, 1e-4f);
}

// A flight that ends early must give its capacity back, or the player could never collect
// again once enough flights were cut short.
TEST_F(FlightTest, AFlightCutShortReleasesItsReservationWithoutArriving) {
    struct Case {
        const char* name;
        std::function<void(engine::World&, engine::GameObject&)> cut;
    };
    const Case cases[] = {
        {"tween killed", [](engine::World&, engine::GameObject& leaf) { engine::Tweens::KillAll(leaf.GetTransform()); }},
        {"leaf destroyed", [](engine::World& w, engine::GameObject& leaf) { w.Destroy(leaf); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        PlayerManager* player = MakePlayer();
        engine::GameObject* leaf = Leaf();
        int arrivals = 0;
        ASSERT_TRUE(player->TryCollectLeaf(leaf, [&] { ++arrivals; }));
        RunFrames(2);
        // Two frames are about 0.07 s of a 0.35 s flight, so the leaf is still on its way when it
        // is cut. Without this check the case could pass on a flight that had already ended.
        ASSERT_EQ(player->CollectingLeafCount(), 1);
        // A flight can end early by its tween being killed or by the leaf itself being destroyed.
        // The leaf's own callback must stay silent in both, since no leaf arrived.
        c.cut(*world, *leaf);
        // Twenty frames run past the full flight time, so an arrival that was wrongly still
        // pending would show up in the count.
        RunFrames(20);
        EXPECT_EQ(player->CollectingLeafCount(), 0);
        EXPECT_EQ(player->RemainingLeafCapacity(), 50);
        EXPECT_EQ(arrivals, 0);
    }
}

TEST_F(FlightTest, NoFlightStartsWithoutLeafRootOrRoom) {
    PlayerManager* player = MakePlayer();
    EXPECT_FALSE(player->TryCollectLeaf(nullptr, {}));

    // 48 carried and 2 in flight fill a capacity of 50.
    player->SetCollectedLeafCount(48);
    EXPECT_TRUE(player->TryCollectLeaf(Leaf(), {}));
    EXPECT_TRUE(player->TryCollectLeaf(Leaf(), {}));
    EXPECT_FALSE(player->CanCollectLeaf());
    // Room is capacity less carried less in flight, here 50 - 48 - 2 = 0. A count of carried
    // leaves alone would still allow two more.
    EXPECT_EQ(player->RemainingLeafCapacity(), 0);
    EXPECT_FALSE(player->TryCollectLeaf(Leaf(), {}));
    EXPECT_EQ(player->CollectingLeafCount(), 2);
    // The flights land and their reservations end. Their callbacks are empty, so the carried count
    // stays 48 and two places are open again.
    RunFrames(15);
    EXPECT_TRUE(player->CanCollectLeaf());  // arrived flights give their room back

    // There is room at this point, so the missing root is the reason for the refusal. The refused
    // attempt must not leave a reservation behind.
    player->collectLeafRoot = nullptr;
    EXPECT_FALSE(player->TryCollectLeaf(Leaf(), {}));
    EXPECT_EQ(player->CollectingLeafCount(), 0);
}

// The player is destroyed while the leaf is in the air. The flight must not depend on the player
// object, or the leaf would never receive its arrival callback.
TEST_F(FlightTest, AFlightWhosePlayerIsGoneStillLandsItsLeaf) {
    PlayerManager* player = MakePlayer();
    engine::GameObject* leaf = Leaf();
    int arrivals = 0;
    ASSERT_TRUE(player->TryCollectLeaf(leaf, [&] { ++arrivals; }));
    world->Destroy(player->GetGameObject());
    RunFrames(15);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(PlayerManager::Instance(), nullptr);
}

}  // namespace
}  // namespace game::playertest
