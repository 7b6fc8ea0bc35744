// Waking physics leaves near the player and putting them back to sleep: the delays, the pool,
// the master switch, area changes, leaves outside the grid and leaves that cannot wake, in a
// real world with the game's physics-leaf template, real physics and real tweens.

#include "game/leafworld/GeneratedLeafObject.h"
#include "tests/leafworld/ActivationTestSupport.h"

#include <cmath>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

class LeafActivationTest : public ActivationTest {};

TEST_F(LeafActivationTest, ALeafWakesAfterItQualifiedForLongerThanTheActivateDelay) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang)}));
    // 0.04 + 0.04 = 0.08 is not above 0.1; the third frame makes 0.12.
    RunFrames(2, Step);
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_NEAR(LeafAt(0).activeDesireTimer, 0.08f, 1e-5f);
    RunFrames(1, Step);
    ASSERT_TRUE(LeafAt(0).isPhysical);
    EXPECT_EQ(LeafAt(0).activeDesireTimer, 0.0f);

    // It stands where the leaf lies, lifted by 0.02 + |sin(12.9898 x + 78.233 z)| · 0.02.
    PhysicalLeaf* physics = PhysicsOf(0);
    ASSERT_NE(physics, nullptr);
    engine::GameObject& object = physics->GetGameObject();
    EXPECT_TRUE(object.IsActiveInHierarchy());
    EXPECT_EQ(LeafAt(0).physicalGO.Get(), &object);
    EXPECT_EQ(physics->LinkedEntity(), &LeafAt(0));
    const float lift = 0.02f + std::abs(std::sin(12.9898f * 5 + 78.233f * 5)) * 0.02f;
    EXPECT_NEAR(object.GetTransform().Position().y, lift, 1e-5f);
    EXPECT_NEAR(object.GetTransform().Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(object.GetTransform().LocalScale().x, 0.2f, 1e-6f);
    // The leaf world gives it its type's mesh and materials, and it no longer draws the leaf.
    ASSERT_NE(physics->meshRenderer.Get(), nullptr);
    EXPECT_EQ(physics->meshRenderer->materials.front().Get(), materials[0].get());
    EXPECT_EQ(yard.manager->ActivePhysicalLeaves().size(), 1u);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 59u);
}

TEST_F(LeafActivationTest, AShortVisitNeverWakesALeafAndLeavesNoTimeBehind) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang)}));
    RunFrames(2, Step);  // 0.08 s inside
    MoveAreaTo(Away);
    RunFrames(10, Step);
    MoveAreaTo({5, 0, 5});
    RunFrames(2, Step);  // another 0.08 s: counted from zero, so still asleep
    EXPECT_FALSE(LeafAt(0).isPhysical);
    MoveAreaTo(Away);
    RunFrames(1, Step);
    EXPECT_EQ(LeafAt(0).activeDesireTimer, 0.0f);
    EXPECT_EQ(PhysicalCount(), 0);
}

TEST_F(LeafActivationTest, APhysicalLeafSleepsOnlyAfterItStayedOutsideForLongerThanTheSleepDelay) {
    BuildActive(Flat({Leaf(5, 5, LeafArea::MenLang)}));
    RunFrames(3, Step);
    ASSERT_TRUE(LeafAt(0).isPhysical);
    engine::GameObject* object = &PhysicsOf(0)->GetGameObject();

    MoveAreaTo(Away);
    RunFrames(5, Step);  // 0.2 s outside
    MoveAreaTo({5, 0, 5});
    RunFrames(1, Step);
    EXPECT_TRUE(LeafAt(0).isPhysical);
    EXPECT_EQ(LeafAt(0).sleepDesireTimer, 0.0f);

    MoveAreaTo(Away);
    RunFrames(7, Step);  // 0.28 s is not above 0.3
    EXPECT_TRUE(LeafAt(0).isPhysical);
    RunFrames(1, Step);  // 0.32 s
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_FALSE(object->IsActiveSelf());
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
    EXPECT_TRUE(yard.manager->ActivePhysicalLeaves().empty());
}

TEST_F(LeafActivationTest, AnEmptyPoolGrowsToTheMostLeavesPhysicalAtOnce) {
    // 61 leaves on a 0.35 m lattice within the 3 × 3 m square.
    std::vector<BakedLeafRecord> leaves;
    for (int i = 0; i < 61; ++i) {
        leaves.push_back(Leaf(5 - 1.225f + 0.35f * static_cast<float>(i % 8), 5 - 1.225f + 0.35f * static_cast<float>(i / 8),
                              LeafArea::MenLang));
    }
    BuildActive(Flat(leaves));
    EXPECT_EQ(yard.manager->PhysicalLeafObjectCount(), 60u);
    RunFrames(3, Step);
    EXPECT_EQ(PhysicalCount(), 61);
    EXPECT_EQ(yard.manager->PhysicalLeafObjectCount(), 61u);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 0u);

    MoveAreaTo(Away);
    RunFrames(8, Step);
    EXPECT_EQ(PhysicalCount(), 0);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 61u);
}

TEST_F(LeafActivationTest, SwitchingActivationOffSleepsEveryPhysicalLeafAndWakesNone) {
    BuildActive(Flat({Leaf(4.5f, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang)}));
    RunFrames(3, Step);
    ASSERT_EQ(PhysicalCount(), 2);

    yard.manager->enablePhysicalLeafActivation = false;  // rake mode
    RunFrames(7, Step);
    EXPECT_EQ(PhysicalCount(), 2);  // 0.28 s
    RunFrames(1, Step);
    EXPECT_EQ(PhysicalCount(), 0);  // 0.32 s
    RunFrames(25, Step);            // a second inside the polygon
    EXPECT_EQ(PhysicalCount(), 0);
    EXPECT_EQ(LeafAt(0).activeDesireTimer, 0.0f);

    yard.manager->enablePhysicalLeafActivation = true;  // collect mode again
    RunFrames(3, Step);
    EXPECT_EQ(PhysicalCount(), 2);
}

TEST_F(LeafActivationTest, AChangeOfTheActiveAreaSleepsTheOldAreasLeavesAtOnce) {
    BuildActive(Flat({Leaf(4.5f, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang), Leaf(5, 5.5f, LeafArea::RuKou)}));
    RunFrames(3, Step);
    ASSERT_EQ(PhysicalCount(), 2);

    EventSystemManager::OnActiveLeafAreaChanged.Invoke(LeafArea::RuKou, true, 0, 1);
    EXPECT_EQ(PhysicalCount(), 0);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 60u);
    // The new area's leaf is eligible from the next frame on.
    RunFrames(3, Step);
    EXPECT_TRUE(LeafAt(2).isPhysical);
    EXPECT_EQ(PhysicalCount(), 1);
}

// The area-change sleep is for the synced physical leaves. The last leaves of an area complete
// it while they fly; sleeping them too would pool their objects in mid-air, where the next
// woken leaf could take one over, and the flight would land on a pooled object.
TEST_F(LeafActivationTest, LeavesFlyingToThePlayerFinishTheirFlightWhenTheirAreaIsCompleted) {
    BuildActive(Flat({Leaf(4.5f, 5, LeafArea::MenLang), Leaf(5.5f, 5, LeafArea::MenLang), Leaf(5, 5.5f, LeafArea::RuKou)}));
    RunFrames(3, Step);
    ASSERT_EQ(PhysicalCount(), 2);
    PhysicalLeaf* first = PhysicsOf(0);
    PhysicalLeaf* second = PhysicsOf(1);
    ASSERT_TRUE(first->TryCollectLeaf());
    ASSERT_TRUE(second->TryCollectLeaf());  // MenLang is complete: RuKou is the active area now
    ASSERT_EQ(yard.player->ActiveLeafArea(), LeafArea::RuKou);

    EXPECT_TRUE(LeafAt(0).isPhysical);
    EXPECT_TRUE(LeafAt(1).isPhysical);
    EXPECT_TRUE(first->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(second->GetGameObject().IsActiveSelf());
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 58u);

    RunFrames(10, Step);  // the 0.35 s flights land; the RuKou leaf wakes meanwhile
    EXPECT_TRUE(LeafAt(0).isCollected);
    EXPECT_TRUE(LeafAt(1).isCollected);
    EXPECT_FALSE(LeafAt(0).isPhysical);
    EXPECT_EQ(yard.player->CollectedLeafCount(), 2);
    EXPECT_TRUE(LeafAt(2).isPhysical);
    EXPECT_NE(PhysicsOf(2), first);
    EXPECT_NE(PhysicsOf(2), second);
    EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), 59u);
}

// A leaf outside the grid is found by a scan every 0.25 s, but the grid candidates are looked
// up again every 0.08 s; the leaf must stay a candidate in between to gather its 0.1 s. The
// scan tests x and z only: a level polygon's box has no height, so a leaf a little above or
// below it would otherwise never qualify.
TEST_F(LeafActivationTest, LeavesOutsideTheGridWakeLikeTheOthers) {
    struct Case {
        const char* name;
        float height;
    };
    for (const Case& c : {Case{"level with the polygon", 0.0f}, Case{"30 cm above it", 0.3f}}) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        engine::Assets::ClearCache();
        ActivationSetup activation;
        activation.areaPosition = {11.5f, 0, 5};
        BuildActive(Flat({Leaf(11.5f, 5, LeafArea::MenLang, 0, c.height)}), activation);
        ASSERT_EQ(LeafAt(0).gridCellIndex, -1);
        // 0.02 s frames: one refresh with the scan at 0.02, the next without it at 0.10.
        RunFrames(25, 0.02f);
        EXPECT_TRUE(LeafAt(0).isPhysical);
    }
}

// Whether a leaf can wake is decided before anything is taken from the pool or hidden.
TEST_F(LeafActivationTest, ALeafThatCannotBeMadePhysicalStaysDormantAndShown) {
    struct Case {
        const char* name;
        int leafType;
        bool withTemplate;
        std::size_t pool;
    };
    for (const Case& c : {Case{"a leaf type beyond the list", 5, true, 60}, Case{"no template to make one from", 0, false, 0}}) {
        SCOPED_TRACE(c.name);
        FreshWorld();
        engine::Assets::ClearCache();
        YardSetup setup = Flat({Leaf(5, 5, LeafArea::MenLang, c.leafType)});
        GeneratedLeafObject* visual = nullptr;
        setup.manager = [&](LeafManager& manager) {
            // A per-leaf scene object, so hiding it would show.
            engine::GameObject* root = world->CreateGameObjectInScene("Generated", manager.GetGameObject().GetScene());
            engine::GameObject* object = world->CreateGameObject("Leaf0", &root->GetTransform());
            visual = object->AddComponent<GeneratedLeafObject>();
            visual->owner = &manager;
            visual->leafIndex = 0;
            manager.generatedLeafRoot = &root->GetTransform();
            manager.renderDormantLeaves = false;
        };
        ActivationSetup activation;
        activation.withTemplate = c.withTemplate;
        activation.poolSize = c.withTemplate ? 60 : 0;
        BuildActive(setup, activation);
        engine::Log::Clear();
        RunFrames(25, Step);
        EXPECT_FALSE(LeafAt(0).isPhysical);
        EXPECT_TRUE(visual->GetGameObject().IsActiveSelf());
        EXPECT_EQ(yard.manager->PooledPhysicalLeafCount(), c.pool);
        EXPECT_EQ(yard.manager->PhysicalLeafObjectCount(), c.pool);
        // One warning, not one per try.
        EXPECT_LE(engine::Log::Count(engine::LogLevel::Warning), 1u);
    }
}

TEST_F(LeafActivationTest, TheCandidatesAreLookedUpAgainOnlyWhenThePolygonMovesOrTheIntervalPasses) {
    // Leaves of another area: candidates all the same, but none wakes and dirties the list.
    BuildActive(Flat({Leaf(5, 5, LeafArea::RuKou), Leaf(9, 9, LeafArea::RuKou)}));
    RunFrames(1, Step);
    const std::uint64_t first = yard.manager->ActivationCandidateRefreshes();
    // The padded box round (5, 5) reaches from 3.3 to 6.7: the cells of columns and rows 1 to 3.
    ASSERT_EQ(yard.manager->ActivationCandidates().size(), 1u);
    EXPECT_EQ(yard.manager->ActivationCandidates()[0], 0);

    MoveAreaTo({5.04f, 0, 5});  // within the 0.05 m thresholds, 0.04 s later: kept
    RunFrames(1, Step);
    EXPECT_EQ(yard.manager->ActivationCandidateRefreshes(), first);

    MoveAreaTo({8.5f, 0, 8.5f});  // from 6.8 to 10.2: columns and rows 3 and 4
    RunFrames(1, Step);
    EXPECT_EQ(yard.manager->ActivationCandidateRefreshes(), first + 1);
    ASSERT_EQ(yard.manager->ActivationCandidates().size(), 1u);
    EXPECT_EQ(yard.manager->ActivationCandidates()[0], 1);

    RunFrames(1, 0.1f);  // unmoved, but past the 0.08 s interval
    EXPECT_EQ(yard.manager->ActivationCandidateRefreshes(), first + 2);
}

}  // namespace
}  // namespace game::leafworldtest
