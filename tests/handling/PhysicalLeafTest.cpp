// The pooled physics leaf in a real yard: what the template makes, the selection pulse and
// outline, the collect flight from the player state to the carried count and the collected
// record, flights to an inlet, and what a save or a quit does with leaves still in the air.

#include "engine/core/Delegate.h"
#include "engine/json/JsonFields.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/store/Prefs.h"
#include "game/foundation/GameLayers.h"
#include "tests/leafworld/ActivationTestSupport.h"

#include <algorithm>
#include <array>
#include <vector>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

// Counts the raises of a hub channel while it exists.
template <class... Args>
class Listener {
public:
    explicit Listener(engine::MulticastDelegate<void(Args...)>& channel)
        : _channel(channel), _token(channel.Add([this](Args...) { ++count; })) {}
    ~Listener() { _channel.Remove(_token); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int count = 0;

private:
    engine::MulticastDelegate<void(Args...)>& _channel;
    engine::DelegateToken _token;
};

class PhysicalLeafTest : public ActivationTest {
protected:
    // One leaf of the porch under the polygon, awake.
    PhysicalLeaf& WakeOne(ActivationSetup activation = {}, std::vector<BakedLeafRecord> more = {}) {
        std::vector<BakedLeafRecord> leaves{Leaf(5, 5, LeafArea::MenLang)};
        leaves.insert(leaves.end(), more.begin(), more.end());
        BuildActive(Flat(leaves), activation);
        RunFrames(3, Step);
        EXPECT_TRUE(LeafAt(0).isPhysical);
        return *PhysicsOf(0);
    }
    std::vector<std::int32_t> StoredCollectedIds(LeafArea area) {
        const auto record = LeafManager::DeserializeLeafAreaWorldSave(engine::Prefs::GetString(LeafManager::GetLeafWorldAreaPrefsKey(area)));
        return record ? record->collectedLeafIds : std::vector<std::int32_t>{};
    }
    int StoredCarried() {
        const auto info = PlayerManager::DeserializePlayerInfo(engine::Prefs::GetString(PlayerManager::PlayerInfoPrefsKey));
        return info ? info->collectedLeafCount : -1;
    }
};

TEST_F(PhysicalLeafTest, TheTemplateMakesATriggerOnTheLeafLayerThatTheAimHits) {
    PhysicalLeaf& leaf = WakeOne();
    engine::GameObject& object = leaf.GetGameObject();
    EXPECT_TRUE(object.CompareTag("Leaf"));
    EXPECT_EQ(object.GetLayer(), GameLayers::Leaf);
    const auto* box = object.GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());  // it blocks nobody's way
    // The references of the copy point into the copy.
    ASSERT_NE(leaf.highlightEffect.Get(), nullptr);
    EXPECT_EQ(&leaf.highlightEffect->GetGameObject(), &object);
    EXPECT_EQ(&leaf.meshRenderer->GetGameObject(), &object);

    // A sweep straight down onto the leaf finds it on the leaf layer, as the aim sweeps.
    std::array<engine::RaycastHit, 4> hits;
    const int found = engine::Physics::SphereCastNonAlloc({5, 2, 5}, 0.1f, {0, -1, 0}, hits, 3.0f,
                                                         GameLayers::Mask(GameLayers::Leaf),
                                                         engine::QueryTriggerInteraction::Collide);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(&hits[0].collider->GetGameObject(), &object);
}

// The leaf world re-poses the object every frame at its record's scale (0.2 here); the pulse
// goes 0.618 s up to 1.2 times that and 0.618 s back.
TEST_F(PhysicalLeafTest, TheSelectionPulseGrowsTheLeafOnceFromItsOwnScale) {
    PhysicalLeaf& leaf = WakeOne();
    Listener<> selected(EventSystemManager::OnLeafSelected);
    leaf.OnSelectionLeaf();
    EXPECT_TRUE(leaf.IsSelected());
    EXPECT_TRUE(Highlighted(leaf));
    EXPECT_EQ(selected.count, 1);

    float largest = 0;
    for (int i = 0; i < 45; ++i) {  // 1.8 s
        RunFrames(1);
        largest = std::max(largest, leaf.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(largest, 0.24f, 0.002f);  // 0.2 × 1.2
    EXPECT_NEAR(leaf.GetTransform().LocalScale().x, 0.2f, 1e-5f);
    EXPECT_EQ(leaf.PulseScale(), 1.0f);
    EXPECT_TRUE(leaf.IsSelected());  // one pulse, the outline stays
}

TEST_F(PhysicalLeafTest, DeselectingDuringThePulseDropsTheOutlineButFinishesThePulse) {
    PhysicalLeaf& leaf = WakeOne();
    leaf.OnSelectionLeaf();
    RunFrames(6);  // 0.2 s into the pulse
    leaf.OnDeSelectLeaf();
    EXPECT_FALSE(leaf.IsSelected());
    EXPECT_FALSE(Highlighted(leaf));
    float largest = 0;
    for (int i = 0; i < 40; ++i) {
        RunFrames(1);
        largest = std::max(largest, leaf.GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(largest, 0.24f, 0.002f);
    EXPECT_NEAR(leaf.GetTransform().LocalScale().x, 0.2f, 1e-5f);
}

// A pooled object wakes again for another leaf; it must not bring the old outline along.
TEST_F(PhysicalLeafTest, AnObjectBackInThePoolHasItsOutlineOff) {
    ActivationSetup activation;
    activation.poolSize = 1;
    PhysicalLeaf& leaf = WakeOne(activation, {Leaf(9, 9, LeafArea::MenLang)});
    leaf.OnSelectionLeaf();
    ASSERT_TRUE(Highlighted(leaf));

    MoveAreaTo({9, 0, 9});
    RunFrames(8, Step);  // the first leaf sleeps after 0.3 s; the other wakes meanwhile
    ASSERT_FALSE(LeafAt(0).isPhysical);
    ASSERT_TRUE(LeafAt(1).isPhysical);
    ASSERT_EQ(yard.manager->PhysicalLeafObjectCount(), 2u);  // the pool was empty: a second one

    MoveAreaTo(Away);
    RunFrames(8, Step);
    ASSERT_EQ(yard.manager->PooledPhysicalLeafCount(), 2u);
    EXPECT_FALSE(Highlighted(leaf));
    EXPECT_FALSE(leaf.IsSelected());

    // The first object in the pool is the selected one: it wakes for the far leaf unlit.
    MoveAreaTo({9, 0, 9});
    RunFrames(3, Step);
    ASSERT_EQ(PhysicsOf(1), &leaf);
    EXPECT_FALSE(Highlighted(leaf));
    EXPECT_NEAR(leaf.GetTransform().LocalScale().x, 0.2f, 1e-6f);
}

TEST_F(PhysicalLeafTest, ACollectedLeafFliesToThePlayerAndEndsCarriedAndCollected) {
    PhysicalLeaf& leaf = WakeOne();
    Listener<LeafArea> collected(EventSystemManager::OnLeafCollected);
    Listener<> completed(EventSystemManager::OnLeafCollectCompleted);
    const Vector3 start = leaf.GetTransform().Position();

    ASSERT_TRUE(leaf.TryCollectLeaf());
    EXPECT_TRUE(leaf.IsCollecting());
    EXPECT_FALSE(leaf.TryCollectLeaf());  // already flying
    // Counted by the area as it leaves, flying in capacity, not carried yet.
    EXPECT_EQ(collected.count, 1);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 1);
    EXPECT_EQ(yard.player->CollectingLeafCount(), 1);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 0);
    EXPECT_TRUE(yard.manager->ActivePhysicalLeaves().empty());
    EXPECT_TRUE(LeafAt(0).isPhysical);

    RunFrames(4, Step);  // 0.16 of 0.35 s: on its way, no longer put back on its pose
    EXPECT_GT(glm::distance(leaf.GetTransform().Position(), start), 0.1f);
    EXPECT_TRUE(leaf.GetGameObject().IsActiveSelf());
    RunFrames(6, Step);  // landed
    EXPECT_EQ(completed.count, 1);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);
    EXPECT_EQ(yard.player->CollectingLeafCount(), 0);
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_FALSE(leaf.GetGameObject().IsActiveSelf());
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
    // Collected stays collected: the polygon is still over it.
    RunFrames(10, Step);
    EXPECT_EQ(PhysicalCount(), 0);
    EXPECT_EQ(completed.count, 1);
}

TEST_F(PhysicalLeafTest, WithRoomForOneLeafTheSecondCollectInTheSameFrameIsRefused) {
    YardSetup setup = Flat({Leaf(4.5f, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang)});
    setup.player = [](PlayerManager& player) {
        engine::FromJsonText(R"({"maxCollectedLeafCount": 1})", player);
        player.loadOnAwake = false;
    };
    BuildActive(setup);
    RunFrames(3, Step);
    ASSERT_EQ(PhysicalCount(), 2);
    EXPECT_TRUE(PhysicsOf(0)->TryCollectLeaf());
    EXPECT_FALSE(PhysicsOf(1)->TryCollectLeaf());  // the first one already counts as flying
    EXPECT_FALSE(PhysicsOf(1)->IsCollecting());
    RunFrames(10, Step);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);
    EXPECT_TRUE(LeafAt(1).isPhysical);  // still awake and synced
    EXPECT_EQ(yard.manager->ActivePhysicalLeaves().size(), 1u);
}

TEST_F(PhysicalLeafTest, AFlightToAnInletLandsOnItsPointAndCountsNothingItself) {
    PhysicalLeaf& leaf = WakeOne();
    int arrivals = 0;
    ASSERT_TRUE(leaf.TryCollectToTarget({2, 0, 2}, 0.0f, engine::Ease::Linear, [&](PhysicalLeaf& arrived) {
        ++arrivals;
        EXPECT_EQ(&arrived, &leaf);
        EXPECT_TRUE(yard.manager->TryCompleteCollectLeaf(arrived.LinkedEntity(), &arrived));
    }));
    EXPECT_FALSE(leaf.TryCollectToTarget({2, 0, 2}, 0.0f, engine::Ease::Linear, nullptr));  // flying
    RunFrames(1, Step);  // a duration of 0 flies 0.01 s
    EXPECT_EQ(arrivals, 1);
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 0);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 0);
}

// The vacuum takes dormant leaves of the active area in its box, through the grid's cells only.
TEST_F(PhysicalLeafTest, TheInletsVacuumFliesTheDormantLeavesOfItsBoxInTheGrid) {
    BuildActive(Flat({Leaf(1, 1, LeafArea::MenLang), Leaf(2, 1.5f, LeafArea::MenLang), Leaf(1.5f, 2, LeafArea::RuKou),
                      Leaf(-0.5f, 1, LeafArea::MenLang)}),
                ActivationSetup{.areaPosition = Away});
    RunFrames(1, Step);
    std::vector<LeafArea> arrived;
    const engine::Bounds box(Vector3(1, 0, 1), Vector3(4, 1, 4));  // from -1 to 3 on x and z
    const int flights = yard.manager->CollectDormantLeavesInBounds(box, {1, 1, -2}, 0.2f, engine::Ease::Linear, 10,
                                                                  [&](LeafArea area, bool completed) {
                                                                      if (completed) arrived.push_back(area);
                                                                  });
    EXPECT_EQ(flights, 2);  // not the other area's, not the one beyond the grid's edge
    RunFrames(6, Step);
    EXPECT_EQ(arrived, (std::vector<LeafArea>{LeafArea::MenLang, LeafArea::MenLang}));
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_TRUE(LeafAt(1).isCollected);
    EXPECT_FALSE(LeafAt(3).isCollected);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
}

// Nothing is lost or counted twice: a save while a leaf flies stores it where it is going
// (collected, carried), and its landing afterwards changes nothing a later save would differ in.
TEST_F(PhysicalLeafTest, ASaveDuringAFlightStoresTheLeafCollectedAndCarried) {
    PhysicalLeaf& leaf = WakeOne({}, {Leaf(7, 7, LeafArea::MenLang)});
    ASSERT_TRUE(leaf.TryCollectLeaf());
    RunFrames(2, Step);
    yard.player->SaveGame();
    EXPECT_EQ(StoredCarried(), 1);
    EXPECT_EQ(StoredCollectedIds(LeafArea::MenLang), std::vector<std::int32_t>{0});

    RunFrames(8, Step);  // lands
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);
    yard.player->SaveGame();
    EXPECT_EQ(StoredCarried(), 1);
    EXPECT_EQ(StoredCollectedIds(LeafArea::MenLang), std::vector<std::int32_t>{0});

    // A game started from the save mid-flight has the leaf collected and carried, once.
    FreshWorld();
    engine::Assets::ClearCache();
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(7, 7, LeafArea::MenLang)}));
    RunFrames(5, Step);
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 1);
}

TEST_F(PhysicalLeafTest, QuittingLandsTheFlyingLeavesBeforeTheSave) {
    YardSetup setup = Flat({Leaf(5, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang), Leaf(7, 7, LeafArea::MenLang)});
    BuildActive(setup);
    yard.player->saveOnApplicationQuit = true;
    RunFrames(3, Step);
    ASSERT_TRUE(PhysicsOf(0)->TryCollectLeaf());
    ASSERT_TRUE(PhysicsOf(1)->TryCollectLeaf());
    RunFrames(1, Step);

    world->BroadcastApplicationQuit();
    EXPECT_EQ(yard.player->CollectedLeafCount(), 2);
    EXPECT_EQ(yard.player->CollectingLeafCount(), 0);
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_TRUE(LeafAt(1).isCollected);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
    EXPECT_EQ(StoredCarried(), 2);
    EXPECT_EQ(StoredCollectedIds(LeafArea::MenLang), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::MenLang), 2);
}

// The area-clearing shortcut collects a leaf that is still flying; the flight then lands on a
// collected record, which completes nothing more, and its object goes back to the pool once.
TEST_F(PhysicalLeafTest, AFlightThatLandsOnALeafClearedMeanwhileOnlyReturnsItsObject) {
    PhysicalLeaf& leaf = WakeOne({}, {Leaf(7, 7, LeafArea::MenLang)});
    ASSERT_TRUE(leaf.TryCollectLeaf());
    EXPECT_EQ(yard.manager->DebugCollectAllLeavesInArea(LeafArea::MenLang), 2);
    EXPECT_TRUE(leaf.GetGameObject().IsActiveSelf());  // still in the air
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 59u);
    RunFrames(10, Step);
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_FALSE(leaf.GetGameObject().IsActiveSelf());
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 1);  // the player did take it
    EXPECT_FALSE(yard.manager->TryCompleteCollectLeaf(&LeafAt(0)));
}

}  // namespace
}  // namespace game::leafworldtest
