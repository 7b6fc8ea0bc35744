// The cap on physics leaves awake at once: the leaves nearest the player win, a nearer leaf
// takes the object of the farthest one, and the aim still reaches every leaf proximity would
// wake: one the cap kept dormant is woken for the sweep, picked and collected through the
// real selection, its sphere sweep and the player's collect flight.

#include "engine/json/JsonFields.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "tests/leafworld/ActivationTestSupport.h"

#include <algorithm>
#include <set>

namespace game::leafworldtest {
namespace {

using engine::Vector3;

class LeafWakingCapTest : public ActivationTest {
protected:
    // Six leaves in a row inside the polygon round (5, 0, 5): 5.0, 5.2 … 6.0 along x.
    static YardSetup Row() {
        std::vector<BakedLeafRecord> leaves;
        for (int i = 0; i < 6; ++i) leaves.push_back(Leaf(5.0f + 0.2f * static_cast<float>(i), 5, LeafArea::MenLang));
        return Flat(std::move(leaves));
    }
    std::set<int> Awake() {
        std::set<int> awake;
        for (const std::int32_t index : yard.manager->ActivePhysicalLeaves()) awake.insert(index);
        return awake;
    }
};

TEST_F(LeafWakingCapTest, AtMostTheCapIsAwakeAndTheLeavesNearestThePlayerWin) {
    struct Case {
        int cap;
        std::set<int> awake;
    };
    // The polygon's origin is at x = 5: leaf i lies 0.2 i from it.
    for (const Case& c : {Case{0, {0, 1, 2, 3, 4, 5}}, Case{3, {0, 1, 2}}, Case{20, {0, 1, 2, 3, 4, 5}}, Case{1, {0}}}) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        FreshWorld();
        engine::Assets::ClearCache();  // the template belongs to the world it was loaded for
        YardSetup setup = Row();
        setup.manager = [&](LeafManager& m) { m.maxAwakePhysicalLeaves = c.cap; };
        BuildActive(setup);
        RunFrames(5, Step);
        EXPECT_EQ(Awake(), c.awake);
        EXPECT_EQ(PhysicalCount(), static_cast<int>(c.awake.size()));
        // The others stay dormant and drawn, ready to wake.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(LeafAt(i).isPhysical, c.awake.count(i) == 1) << i;
    }
}

TEST_F(LeafWakingCapTest, ANearerLeafTakesTheObjectOfTheFarthestAwakeOne) {
    YardSetup setup = Row();
    setup.manager = [](LeafManager& m) {
        m.maxAwakePhysicalLeaves = 3;
        m.awakeKeepMargin = 0;
    };
    BuildActive(setup);
    RunFrames(5, Step);
    ASSERT_EQ(Awake(), (std::set<int>{0, 1, 2}));
    // The player steps to x = 6.4: the polygon (4.9 … 7.9) still covers every leaf, and now
    // leaves 5, 4, 3 (0.4, 0.6, 0.8 away) are the nearest; 0, 1, 2 fall asleep at once, not
    // after the sleep delay, and no object more is made.
    MoveAreaTo({6.4f, 0, 5});
    RunFrames(4, Step);
    EXPECT_EQ(Awake(), (std::set<int>{3, 4, 5}));
    EXPECT_EQ(PhysicalCount(), 3);
    EXPECT_GT(yard.manager->CappedWakeRefusals(), 0u);
    // Standing still, nothing trades places.
    const std::uint64_t refusals = yard.manager->CappedWakeRefusals();
    RunFrames(10, Step);
    EXPECT_EQ(Awake(), (std::set<int>{3, 4, 5}));
    EXPECT_GT(yard.manager->CappedWakeRefusals(), refusals);  // 0, 1, 2 keep asking
}

TEST_F(LeafWakingCapTest, TheAimReachesEveryLeafTheCapKeptDormant) {
    // Five leaves across the polygon, 0.5 m apart on x; the cap lets one of them wake. The eye
    // stands 2 m behind and 1.6 m above each in turn and looks at it.
    std::vector<BakedLeafRecord> leaves;
    for (int i = 0; i < 5; ++i) leaves.push_back(Leaf(4.0f + 0.5f * static_cast<float>(i), 5.5f, LeafArea::MenLang));
    YardSetup setup = Flat(std::move(leaves));
    setup.manager = [](LeafManager& m) { m.maxAwakePhysicalLeaves = 1; };
    setup.player = [](PlayerManager& p) { engine::FromJsonText(R"({"selectableLeafCount": 1})", p); };
    BuildActive(setup);
    engine::GameObject* eye = world->CreateGameObject("Aim");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->SetAspect(16.0f / 9.0f);
    auto* selection = eye->AddComponent<PlayerLeafSelectionManager>();
    selection->selectionCamera = camera;
    selection->selectContinuously = false;  // sweeps only when asked here
    RunFrames(5, Step);
    ASSERT_EQ(PhysicalCount(), 1);
    ASSERT_TRUE(LeafAt(2).isPhysical);  // nearest the polygon's origin (5, 5)

    for (const int aimed : {0, 4, 1, 3, 2}) {
        SCOPED_TRACE("leaf " + std::to_string(aimed));
        const Vector3 target = yard.manager->GetPhysicalLeafPosition(LeafAt(aimed));
        eye->GetTransform().SetPosition(target + Vector3(0, 1.6f, -2.0f));
        eye->GetTransform().SetRotation(engine::math::LookRotation(glm::normalize(Vector3(0, -1.6f, 2.0f))));
        RunFrames(1, Step);
        selection->SelectLeavesFromCameraForward();
        ASSERT_TRUE(LeafAt(aimed).isPhysical);
        ASSERT_EQ(selection->SelectedLeaves().size(), 1u);
        EXPECT_EQ(selection->SelectedLeaves().front().Get(), PhysicsOf(aimed));
        ASSERT_TRUE(selection->TryCollectLeaf());
        // The flight of 0.35 s has ended, and the collect cooldown passed, after 0.8 s.
        RunFrames(20, Step);
        EXPECT_TRUE(LeafAt(aimed).isCollected);
    }
    EXPECT_EQ(yard.player->CollectedLeafCount(), 5);
}

}  // namespace
}  // namespace game::leafworldtest
