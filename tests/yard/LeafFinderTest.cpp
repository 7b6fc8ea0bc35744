// The finder for an area's last leaves, in the shipped yard: the leaf world's nearest-leaf
// answer through the grid against a plain search of every leaf, and the HUD marker that points
// to the nearest of an area's last leaves, then to the next once that one is picked up.

#include "tests/yard/ShippedYard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/LeafFinderUI.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using engine::Vector3;
using game::LeafArea;
using game::LeafEntity;

constexpr float Frame = yardtest::ShippedYard::Frame;

// The nearest remaining leaf by looking at every leaf.
int PlainNearest(const game::LeafManager& leaves, LeafArea area, const Vector3& from) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::infinity();
    const auto all = leaves.AllLeaves();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!game::LeafManager::IsRemainingLeaf(all[i], area)) continue;
        const float d = glm::distance(all[i].position, from);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

class LeafFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = yard.world.get();
        leaves = world->FindObjectOfType<game::LeafManager>();
        player = game::PlayerManager::Instance();
        finder = world->FindObjectOfType<game::LeafFinderUI>();
        ASSERT_NE(leaves, nullptr);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(finder, nullptr);
        player->GetGameObject().GetComponent<game::PlayerMoveManager>()->SetEnabled(false);
        eyes = &player->GetGameObject().GetComponent<game::PlayerLeafSelectionManager>()->selectionCamera->GetTransform();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(Frame);
    }
    std::vector<int> LeavesOf(LeafArea area) const {
        std::vector<int> found;
        const auto all = leaves->AllLeaves();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].leafArea == area) found.push_back(static_cast<int>(i));
        }
        return found;
    }
    // Picks up every leaf of the active area but `keep`, counted as the game counts them.
    void CollectAllBut(const std::vector<int>& keep) {
        for (int index : LeavesOf(player->ActiveLeafArea())) {
            if (std::find(keep.begin(), keep.end(), index) != keep.end()) continue;
            Collect(index);
        }
    }
    void Collect(int index) {
        LeafEntity& leaf = leaves->AllLeaves()[static_cast<std::size_t>(index)];
        ASSERT_TRUE(leaves->TryCompleteCollectLeaf(&leaf));
        game::EventSystemManager::OnLeafCollected.Invoke(leaf.leafArea);
    }

    yardtest::ShippedYard yard;
    engine::World* world = nullptr;
    game::LeafManager* leaves = nullptr;
    game::PlayerManager* player = nullptr;
    game::LeafFinderUI* finder = nullptr;
    engine::Transform* eyes = nullptr;
};

TEST_F(LeafFinderTest, NearestRemainingLeafThroughTheGridIsTheNearestOfAll) {
    // Points on the porch, far across the yard, beside the grid and far outside it, each asked
    // with every porch leaf left, with a random half left, and with three left.
    std::vector<Vector3> points = {{-7, 0.5f, -1}, {15.5f, 0.6f, -3.9f}, {-38, 0, 28}, {0, 0, -200}, {3e4f, 0, 3e4f}};
    // ... and points scattered over and around the porch, many of them near a cell's edge,
    // where the nearest leaf often lies in the next ring of cells rather than the first found.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-16, 2), z(-8, 6);
    for (int i = 0; i < 200; ++i) points.push_back({x(random), 0.3f, z(random)});
    const std::vector<int> porch = LeavesOf(LeafArea::MenLang);
    ASSERT_GT(porch.size(), 100u);
    std::vector<int> order = porch;
    std::shuffle(order.begin(), order.end(), random);
    const std::size_t stages[] = {0, porch.size() / 2, porch.size() - 40, porch.size() - 3};
    std::size_t taken = 0;
    for (std::size_t stage : stages) {
        for (; taken < stage; ++taken) Collect(order[taken]);
        for (const Vector3& p : points) {
            EXPECT_EQ(leaves->FindNearestRemainingLeaf(LeafArea::MenLang, p), PlainNearest(*leaves, LeafArea::MenLang, p))
                << "after " << taken << " collected, from " << p.x << "," << p.z;
        }
    }
    // Another area's leaves are answered the same way, and an area with none left has none.
    EXPECT_EQ(leaves->FindNearestRemainingLeaf(LeafArea::QianYuan, points[0]),
              PlainNearest(*leaves, LeafArea::QianYuan, points[0]));
    for (; taken < order.size(); ++taken) Collect(order[taken]);
    EXPECT_EQ(leaves->FindNearestRemainingLeaf(LeafArea::MenLang, points[0]), -1);
}

TEST_F(LeafFinderTest, MarkerPointsToTheNearestOfTheLastLeavesThenToTheNext) {
    ASSERT_EQ(player->ActiveLeafArea(), LeafArea::MenLang);
    const int total = player->GetAreaTotalCount(LeafArea::MenLang);
    // The porch's 1,500 leaves: 2 % is 30, and 30 is the floor, so 30 left turns it on.
    EXPECT_EQ(finder->Threshold(total), std::max(30, (total * 2 + 99) / 100));

    finder->Refresh();
    EXPECT_FALSE(finder->IsShowing()) << "a full area shows no marker";

    // Three leaves left, far apart on the porch: the first, the middle and the last by index.
    const std::vector<int> porch = LeavesOf(LeafArea::MenLang);
    const std::vector<int> keep = {porch.front(), porch[porch.size() / 2], porch.back()};
    CollectAllBut(keep);
    ASSERT_EQ(player->GetAreaTotalCount(LeafArea::MenLang) - player->GetAreaCollectedCount(LeafArea::MenLang), 3);

    const Vector3 eye = eyes->Position();
    const auto distanceTo = [&](int index) { return glm::distance(leaves->AllLeaves()[static_cast<std::size_t>(index)].position, eye); };
    std::vector<int> byDistance = keep;
    std::sort(byDistance.begin(), byDistance.end(), [&](int a, int b) { return distanceTo(a) < distanceTo(b); });

    Frames(1);
    finder->Refresh();
    ASSERT_TRUE(finder->IsShowing());
    EXPECT_EQ(finder->RemainingCount(), 3);
    EXPECT_EQ(finder->TargetLeaf(), byDistance[0]);
    EXPECT_NEAR(finder->TargetDistance(), distanceTo(byDistance[0]), 0.01f);
    const std::string shown = finder->markerText->text;
    EXPECT_NE(shown.find("米"), std::string::npos) << shown;
    ASSERT_NE(finder->marker.Get(), nullptr);
    EXPECT_TRUE(finder->marker->GetGameObject().IsActiveInHierarchy());

    // Picked up, the marker turns to the next nearest.
    Collect(byDistance[0]);
    finder->Refresh();
    ASSERT_TRUE(finder->IsShowing());
    EXPECT_EQ(finder->RemainingCount(), 2);
    EXPECT_EQ(finder->TargetLeaf(), byDistance[1]);

    // The area completes with the last two: the marker goes away.
    Collect(byDistance[1]);
    Collect(byDistance[2]);
    Frames(1);
    finder->Refresh();
    EXPECT_FALSE(finder->IsShowing());
    EXPECT_FALSE(finder->marker->GetGameObject().IsActiveInHierarchy());
    EXPECT_NE(player->ActiveLeafArea(), LeafArea::MenLang);
}

TEST_F(LeafFinderTest, MarkerStandsOverALeafInViewAndAtTheEdgeTowardOneBehind) {
    const std::vector<int> porch = LeavesOf(LeafArea::MenLang);
    const int target = porch[porch.size() / 2];
    CollectAllBut({target});
    const Vector3 leaf = leaves->AllLeaves()[static_cast<std::size_t>(target)].position;

    struct Case {
        const char* name;
        float facing;  // +1 the eyes face the leaf, -1 they face away
        bool atEdge;
    };
    for (const Case c : {Case{"in view", 1, false}, Case{"behind", -1, true}}) {
        // Four metres off, at eye height, looking level toward or away from the leaf.
        const Vector3 feet = leaf + Vector3(0, 0, -4);
        const Vector3 forward = Vector3(0, 0, c.facing);
        const float yaw = std::atan2(forward.x, forward.z) * engine::math::Rad2Deg;
        player->GetTransform().SetPositionAndRotation(feet, engine::math::Euler(0, yaw, 0));
        eyes->SetLocalEulerAngles({15, 0, 0});
        Frames(1);
        finder->Refresh();
        ASSERT_TRUE(finder->IsShowing()) << c.name;
        EXPECT_EQ(finder->TargetLeaf(), target) << c.name;
        EXPECT_EQ(finder->IsAtEdge(), c.atEdge) << c.name;
        const std::string shown = finder->markerText->text;
        if (c.atEdge) {
            EXPECT_EQ(shown.rfind("↓", 0), 0u) << c.name << ": a leaf straight behind is pointed to downward, got " << shown;
        } else {
            EXPECT_EQ(shown.rfind("▼", 0), 0u) << c.name << ": " << shown;
        }
    }
}

TEST(LeafFinderArrow, EightDirections) {
    struct Case {
        engine::Vector2 direction;
        const char* arrow;
    };
    const Case cases[] = {{{1, 0}, "→"},  {{1, 1}, "↗"},   {{0, 1}, "↑"},  {{-1, 1}, "↖"}, {{-1, 0}, "←"},
                          {{-1, -1}, "↙"}, {{0, -1}, "↓"}, {{1, -1}, "↘"}, {{1, 0.3f}, "→"}, {{0.3f, 1}, "↑"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(game::LeafFinderUI::ArrowFor(c.direction), c.arrow) << c.direction.x << "," << c.direction.y;
    }
}

}  // namespace
