// The inlet in a real yard: dormant leaves drained a few per scan, physics leaves sent in
// through its volume, the waves it pays and saves, leaves it must not take, a leaf the leaf
// world refuses at the end of its flight, and an inlet switched off mid-wave.

#include "engine/core/Delegate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/Prefs.h"
#include "game/handling/Inlet.h"
#include "tests/leafworld/ActivationTestSupport.h"

#include <vector>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

// Counts the raises of a channel while it exists.
template <class... Args>
class Counter {
public:
    explicit Counter(engine::MulticastDelegate<void(Args...)>& channel)
        : _channel(channel), _token(channel.Add([this](Args...) { ++count; })) {}
    ~Counter() { _channel.Remove(_token); }
    Counter(const Counter&) = delete;
    Counter& operator=(const Counter&) = delete;
    int count = 0;

private:
    engine::MulticastDelegate<void(Args...)>& _channel;
    engine::DelegateToken _token;
};

class InletTest : public ActivationTest {
protected:
    // An inlet whose volume is a box of `size` standing on the ground round `at`.
    Inlet& AddInlet(Vector3 at, Vector3 size = {1.2f, 0.4f, 1.0f}, bool scans = true) {
        engine::GameObject* object =
            world->CreateGameObjectInScene("Inlet", yard.manager->GetGameObject().GetScene());
        object->GetTransform().SetPosition(at);
        auto* body = object->AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetIsTrigger(true);
        box->SetSize(size);
        box->SetCenter({0, size.y * 0.25f, 0});
        Inlet* inlet = object->AddComponent<Inlet>();
        inlet->collectDormantLeaves = scans;
        return *inlet;
    }
    LeafEntity& LeafAt(int index) { return yard.manager->AllLeaves()[static_cast<std::size_t>(index)]; }
    int CollectedLeaves() {
        int n = 0;
        for (const LeafEntity& leaf : yard.manager->AllLeaves()) n += leaf.isCollected ? 1 : 0;
        return n;
    }
};

TEST_F(InletTest, ThirtyDormantLeavesGoEightAScanOverFourScansAndArePaidInOneWaveAndOneSave) {
    // Six rows of five, 0.15 apart, round (3, 3), away from the player's polygon.
    std::vector<BakedLeafRecord> leaves;
    for (int i = 0; i < 30; ++i) leaves.push_back(Leaf(2.7f + 0.15f * static_cast<float>(i % 5), 2.6f + 0.15f * static_cast<float>(i / 5), LeafArea::MenLang));
    leaves.push_back(Leaf(6, 6, LeafArea::MenLang));  // outside the volume
    BuildActive(Flat(leaves), ActivationSetup{.areaPosition = Away});
    RunFrames(1, Step);
    Inlet& inlet = AddInlet({3, 0, 3});
    Counter<float> payments(EventSystemManager::OnCoinCountChanged);
    Counter<> saves(PlayerManager::OnBeforeSave);

    // The leaves sent so far, frame by frame: in flight plus arrived.
    std::vector<int> sentPerScan;
    int sent = 0;
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1, Step);
        const int now = inlet.ActiveFlyCount() + CollectedLeaves();
        if (now != sent) sentPerScan.push_back(now - sent);
        sent = now;
    }
    EXPECT_EQ(sentPerScan, (std::vector<int>{8, 8, 8, 6}));
    EXPECT_EQ(CollectedLeaves(), 30);
    EXPECT_FALSE(LeafAt(30).isCollected);
    // 30 × 0.01, once, and saved once.
    EXPECT_EQ(payments.count, 1);
    EXPECT_NEAR(yard.player->CoinCount(), 0.3f, 1e-5f);
    EXPECT_EQ(saves.count, 1);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 30);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 0);  // nobody carries them
}

TEST_F(InletTest, LeavesComingCloserThanAFlightApartArePaidTogetherAndFurtherApartInWavesOfTheirOwn) {
    struct Case {
        int gapFrames;  // of 0.04 s between the two acceptances
        std::vector<float> payments;
    };
    // A flight takes 0.35 s and the wave waits 0.25 s after the last acceptance: a second leaf
    // accepted before the first lands joins its wave; one accepted after it lands opens its own.
    const std::vector<Case> cases{
        {5, {0.02f}},          // 0.2 s apart
        {8, {0.02f}},          // 0.32 s
        {12, {0.01f, 0.02f}},  // 0.48 s
        {25, {0.01f, 0.02f}},  // 1 s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gapFrames);
        FreshWorld();
        engine::Assets::ClearCache();
        engine::Prefs::DeleteAll();  // the last case's wave saved its leaves as collected
        BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang)}));
        RunFrames(3, Step);
        Inlet& inlet = AddInlet({8, 0, 8}, {1, 0.4f, 1}, false);
        std::vector<float> balances;
        const engine::DelegateToken token =
            EventSystemManager::OnCoinCountChanged.Add([&](float coins) { balances.push_back(coins); });
        const bool first = inlet.TryCollectPhysicalLeaf(PhysicsOf(0));
        RunFrames(c.gapFrames, Step);
        const bool second = inlet.TryCollectPhysicalLeaf(PhysicsOf(1));
        RunFrames(30, Step);
        EventSystemManager::OnCoinCountChanged.Remove(token);
        ASSERT_TRUE(first && second);
        ASSERT_EQ(balances.size(), c.payments.size());
        for (std::size_t i = 0; i < balances.size(); ++i) EXPECT_NEAR(balances[i], c.payments[i], 1e-5f);
        EXPECT_EQ(inlet.ActiveFlyCount(), 0);
        EXPECT_FALSE(inlet.IsWaveWatchRunning());
    }
}

TEST_F(InletTest, TheInletTakesNoLeafThePlayerPullsNorTwiceTheSameAndThePlayerNoneItPulls) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang)}));
    RunFrames(3, Step);
    Inlet& inlet = AddInlet({8, 0, 8}, {1, 0.4f, 1}, false);
    PhysicalLeaf& pulled = *PhysicsOf(0);
    ASSERT_TRUE(pulled.TryCollectLeaf());  // on its way to the player
    EXPECT_FALSE(inlet.TryCollectPhysicalLeaf(&pulled));
    PhysicalLeaf& swallowed = *PhysicsOf(1);
    ASSERT_TRUE(inlet.TryCollectPhysicalLeaf(&swallowed));
    EXPECT_FALSE(inlet.TryCollectPhysicalLeaf(&swallowed));  // in flight already
    EXPECT_FALSE(swallowed.TryCollectLeaf());
    EXPECT_EQ(inlet.ActiveFlyCount(), 1);
    RunFrames(30, Step);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);  // the one the player pulled
    EXPECT_NEAR(yard.player->CoinCount(), 0.01f, 1e-6f);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 2);
}

TEST_F(InletTest, APhysicsLeafInsideTheVolumeFliesInThroughTheTrigger) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(9, 9, LeafArea::MenLang)}));
    RunFrames(3, Step);
    ASSERT_TRUE(LeafAt(0).isPhysical);
    Inlet& inlet = AddInlet({5, 0, 5}, {1, 0.4f, 1}, false);
    RunFrames(2, Step);
    EXPECT_EQ(inlet.ActiveFlyCount(), 1);
    RunFrames(20, Step);
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_FALSE(LeafAt(1).isCollected);
    EXPECT_NEAR(yard.player->CoinCount(), 0.01f, 1e-6f);
}

// The leaf world refuses a leaf collected meanwhile by other means; its flight still ends, it
// is not paid, and the next wave pays as usual.
TEST_F(InletTest, ALeafRefusedAtTheEndOfItsFlightEndsItWithoutPayAndLaterWavesStillPay) {
    BuildActive(Flat({Leaf(3, 3, LeafArea::MenLang), Leaf(3.2f, 3, LeafArea::MenLang)}),
                ActivationSetup{.areaPosition = Away});
    RunFrames(1, Step);
    Inlet& inlet = AddInlet({3, 0, 3}, {1.2f, 0.4f, 1}, false);
    inlet.maxDormantLeavesPerScan = 1;
    inlet.ScanDormantLeaves();
    ASSERT_EQ(inlet.ActiveFlyCount(), 1);
    const int flying = LeafAt(0).isPhysical ? 0 : 1;
    LeafAt(flying).isCollected = true;  // taken meanwhile
    RunFrames(20, Step);
    EXPECT_EQ(inlet.ActiveFlyCount(), 0);
    EXPECT_FALSE(inlet.IsWaveWatchRunning());
    EXPECT_FLOAT_EQ(yard.player->CoinCount(), 0.0f);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 0);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);  // its object is back in the pool

    inlet.ScanDormantLeaves();
    ASSERT_EQ(inlet.ActiveFlyCount(), 1);
    RunFrames(20, Step);
    EXPECT_NEAR(yard.player->CoinCount(), 0.01f, 1e-6f);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 1);
}

// Switched off mid-wave, the inlet's watch stops with its object; back on, a new one pays.
TEST_F(InletTest, AnInletSwitchedOffMidWavePaysTheWaveOnceItIsBackOn) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang)}));
    RunFrames(3, Step);
    Inlet& inlet = AddInlet({8, 0, 8}, {1, 0.4f, 1}, false);
    ASSERT_TRUE(inlet.TryCollectPhysicalLeaf(PhysicsOf(0)));
    RunFrames(1, Step);
    inlet.GetGameObject().SetActive(false);
    RunFrames(30, Step);  // the leaf lands meanwhile
    EXPECT_EQ(inlet.ActiveFlyCount(), 0);
    EXPECT_EQ(inlet.CompletedLeafCountInWave(), 1);
    EXPECT_FLOAT_EQ(yard.player->CoinCount(), 0.0f);
    inlet.GetGameObject().SetActive(true);
    RunFrames(2, Step);
    EXPECT_NEAR(yard.player->CoinCount(), 0.01f, 1e-6f);
    // And it goes on working: the next leaf is a wave of its own.
    ASSERT_TRUE(inlet.TryCollectPhysicalLeaf(PhysicsOf(1)));
    RunFrames(20, Step);
    EXPECT_NEAR(yard.player->CoinCount(), 0.02f, 1e-6f);
}

TEST_F(InletTest, WithoutAreaCountingCoinsAreStillPaidAndWithoutCoinsNothingIsPaidOrSaved) {
    struct Case {
        bool countAreaProgress;
        bool rewardCoins;
        int areaCount;
        float coins;
        int saves;
    };
    const std::vector<Case> cases{{false, true, 0, 0.01f, 1}, {true, false, 1, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countAreaProgress);
        FreshWorld();
        engine::Assets::ClearCache();
        engine::Prefs::DeleteAll();  // the last case's wave saved its leaves as collected
        BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(9, 9, LeafArea::MenLang)}));
        RunFrames(3, Step);
        Inlet& inlet = AddInlet({8, 0, 8}, {1, 0.4f, 1}, false);
        inlet.countAreaProgress = c.countAreaProgress;
        inlet.rewardCoins = c.rewardCoins;
        Counter<> saves(PlayerManager::OnBeforeSave);
        ASSERT_TRUE(inlet.TryCollectPhysicalLeaf(PhysicsOf(0)));
        RunFrames(20, Step);
        EXPECT_TRUE(LeafAt(0).isCollected);
        EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), c.areaCount);
        EXPECT_NEAR(yard.player->CoinCount(), c.coins, 1e-6f);
        EXPECT_EQ(saves.count, c.saves);
    }
}

}  // namespace
}  // namespace game::leafworldtest
