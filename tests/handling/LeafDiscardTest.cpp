// Throwing carried leaves into the bin: the batch, its flight along the arc, the payment when
// its last leaf lands, the pool of flying leaves and the HUD's carried-leaf counter.

#include "tests/handling/DiscardTestSupport.h"

#include "engine/app/ObjectTemplate.h"
#include "engine/core/Asset.h"
#include "engine/render/MeshRenderer.h"
#include "game/foundation/EventSystemManager.h"

#include <cmath>

namespace discardtest {
namespace {

using engine::Vector3;
using game::LeafDiscardManager;

// Frames of 1/30 s until a leaf that starts at the beginning of the curve lands: 0.6 s.
constexpr int FullFlightFrames = 18;

TEST_F(DiscardTest, ABatchTakesTheCarriedLeavesAtOnceAndIsPaidWhenItsLastLeafLands) {
    struct Case {
        int carried;
        int asked;
        int thrown;
    };
    const std::vector<Case> cases{
        {3, 5, 3},     // more asked than carried: all carried go
        {50, 20, 20},  // a full batch
        {50, 1, 1},    // a single leaf flies the whole curve
        {0, 5, 0},     // nothing carried
        {10, 0, 0},    // nothing asked
        {10, -4, 0},   // a negative count is nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("carried " + std::to_string(c.carried) + ", asked " + std::to_string(c.asked));
        FreshWorld();
        Build();
        rig.player->SetCollectedLeafCount(c.carried);
        int discardedEvents = 0;
        const engine::DelegateToken token = game::EventSystemManager::OnLeafDiscarded.Add([&] { ++discardedEvents; });

        EXPECT_EQ(rig.discard->DiscardCollectedLeaves(c.asked), c.thrown);
        game::EventSystemManager::OnLeafDiscarded.Remove(token);
        EXPECT_EQ(rig.player->CollectedLeafCount(), c.carried - c.thrown);  // at the moment of the throw
        EXPECT_EQ(discardedEvents, c.thrown);                               // once per leaf
        EXPECT_EQ(static_cast<int>(FlyingLeaves().size()), c.thrown);
        EXPECT_EQ(rig.discard->UnpaidLeafCount(), c.thrown);
        EXPECT_EQ(SoundsPlaying(), c.thrown > 0 ? 1 : 0);  // one grab sound per batch, not per leaf

        Frames(FullFlightFrames - 1);
        EXPECT_EQ(rig.player->CoinCount(), 0.0f);  // still in the air
        Frames(1);
        EXPECT_FLOAT_EQ(rig.player->CoinCount(), LeafValue * static_cast<float>(c.thrown));  // thrown × 0.01
        EXPECT_TRUE(FlyingLeaves().empty());
        EXPECT_EQ(rig.discard->FlyingBatchCount(), 0u);
        Frames(30);
        EXPECT_FLOAT_EQ(rig.player->CoinCount(), LeafValue * static_cast<float>(c.thrown));  // paid once
    }
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(DiscardTest, LaterLeavesOfABatchStartFurtherAlongTheCurveAndLandEarlier) {
    // Leaf i of n starts at (i / (n − 1)) / n: in a batch of 20 the last at 0.05, so it lands
    // after 0.95 × 0.6 = 0.57 s; the first starts at 0 and lands after the full 0.6 s.
    EXPECT_EQ(LeafDiscardManager::StartParameter(0, 1), 0.0f);
    EXPECT_EQ(LeafDiscardManager::StartParameter(0, 20), 0.0f);
    EXPECT_FLOAT_EQ(LeafDiscardManager::StartParameter(19, 20), 0.05f);
    EXPECT_FLOAT_EQ(LeafDiscardManager::StartParameter(1, 3), 0.5f / 3.0f);

    Build();
    rig.player->SetCollectedLeafCount(20);
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(20), 20);
    const float step = 0.01f;
    Frames(56, step);
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 20u);
    Frames(1, step);  // 0.57 s
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 19u);
    // Leaf i lands after (1 − i / 19 / 20) × 0.6 = 0.6 − 0.03 i / 19 s: by 0.59 s leaves 7 to 19
    // are down (leaf 7 at 0.5889 s), leaves 0 to 6 still on their way, nothing paid.
    Frames(2, step);
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 7u);
    EXPECT_EQ(rig.player->CoinCount(), 0.0f);
    Frames(1, step);  // 0.6 s
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 0u);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.2f);  // 20 × 0.01
}

TEST_F(DiscardTest, TheArcIsHighForANearBinAndLowForAFarOne) {
    Build();
    const LeafDiscardManager& d = *rig.discard;
    // 5 / (distance + 0.1), kept within [0.5, 8].
    EXPECT_FLOAT_EQ(d.ArcHeight({0, 0, 0}, {0, 0, 0.5f}), 8.0f);        // 5 / 0.6 = 8.33
    EXPECT_FLOAT_EQ(d.ArcHeight({0, 0, 0}, {0, 0, 2}), 5.0f / 2.1f);    // 2.38
    EXPECT_FLOAT_EQ(d.ArcHeight({0, 0, 0}, {100, 0, 0}), 0.5f);         // 5 / 100.1 = 0.05

    // The bulge is across the throw on the ground; straight up (no ground direction) the
    // throw counts as along this object's forward (+z), giving its right.
    EXPECT_TRUE(Near(d.SideDirection({0, 0, 0}, {0, 0, 1}), {1, 0, 0}));
    EXPECT_TRUE(Near(d.SideDirection({0, 0, 0}, {3, 4, 0}), {0, 0, -1}));
    EXPECT_TRUE(Near(d.SideDirection({1, 0, 1}, {1, 5, 1}), {1, 0, 0}));

    const Vector3 start{0, 1, 0};
    const Vector3 target{0, 1, 4};
    const Vector3 side{0.5f, 0, 0};
    EXPECT_TRUE(Near(LeafDiscardManager::CurvePoint(start, target, 2, side, 0), start));
    EXPECT_TRUE(Near(LeafDiscardManager::CurvePoint(start, target, 2, side, 0.5f), {0.5f, 3, 2}));  // lifted 2, bulged 0.5
    EXPECT_EQ(LeafDiscardManager::CurvePoint(start, target, 2, side, 1), target);                // exactly
}

TEST_F(DiscardTest, TheLeavesFlyAlongTheArcIntoTheAimedBin) {
    Build(RigOptions().SideOffset(0));  // no random bulge: the curve is known
    ASSERT_TRUE(rig.selection->HasTrashBin());
    EXPECT_TRUE(Near(rig.discard->ThrowTarget(), BinTargetPosition));
    rig.player->SetCollectedLeafCount(1);
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(1), 1);
    ASSERT_EQ(FlyingLeaves().size(), 1u);
    engine::GameObject* leaf = FlyingLeaves()[0];
    EXPECT_TRUE(Near(leaf->GetTransform().Position(), ThrowStartPosition));

    // Start (0, 1.2, 0.3) to the bin's mouth (0, 1.6, 3): 2.7295 apart, so the arc rises
    // 5 / 2.8295 = 1.767 above the line; halfway (0.3 s) the leaf is at (0, 1.4 + 1.767, 1.65).
    const float height = 5.0f / (glm::distance(ThrowStartPosition, BinTargetPosition) + 0.1f);
    Frames(9);
    EXPECT_TRUE(Near(leaf->GetTransform().Position(), {0, 1.4f + height, 1.65f}));
    Frames(9);
    EXPECT_FALSE(leaf->IsActiveSelf());  // back in the pool
    EXPECT_EQ(leaf->GetTransform().Position(), BinTargetPosition);
}

TEST_F(DiscardTest, WithoutAnAimedBinTheThrowIsRefusedUnlessNoBinIsRequired) {
    Build(RigOptions().SideOffset(0));
    rig.player->SetCollectedLeafCount(10);
    LookAway(true);
    ASSERT_FALSE(rig.selection->HasTrashBin());
    EXPECT_EQ(rig.discard->DiscardCollectedLeaves(5), 0);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 10);
    EXPECT_TRUE(FlyingLeaves().empty());
    EXPECT_EQ(SoundsPlaying(), 0);

    // Not required: ahead of the manager (forward × 2 from the origin), or the target root.
    rig.discard->requireTrashBinToDiscard = false;
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(1), 1);
    engine::GameObject* ahead = FlyingLeaves()[0];
    Frames(FullFlightFrames);
    EXPECT_EQ(ahead->GetTransform().Position(), Vector3(0, 0, 2));

    engine::GameObject* spot = world->CreateGameObject("Spot");
    spot->GetTransform().SetPosition({-2, 0.5f, 1});
    rig.discard->discardTargetRoot = &spot->GetTransform();
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(1), 1);
    engine::GameObject* toSpot = FlyingLeaves()[0];
    Frames(FullFlightFrames);
    EXPECT_EQ(toSpot->GetTransform().Position(), Vector3(-2, 0.5f, 1));
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.02f);  // both paid
    EXPECT_EQ(rig.player->CollectedLeafCount(), 8);
}

TEST_F(DiscardTest, WithoutALeafTemplateTheBatchIsPaidWithinTheCall) {
    Build(RigOptions().NoLeafTemplate());
    rig.player->SetCollectedLeafCount(7);
    EXPECT_EQ(rig.discard->DiscardCollectedLeaves(4), 4);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.04f);  // 4 × 0.01, before any frame
    EXPECT_EQ(rig.player->CollectedLeafCount(), 3);
    EXPECT_EQ(rig.discard->FlyingBatchCount(), 0u);
    EXPECT_EQ(rig.discard->GetTransform().ChildCount(), 0u);
}

TEST_F(DiscardTest, ABatchLargerThanThePoolMakesTheMissingLeavesWhichThenStay) {
    Build(RigOptions().PoolSize(16));
    EXPECT_EQ(rig.discard->PooledLeafCount(), 16u);
    EXPECT_EQ(rig.discard->GetTransform().ChildCount(), 16u);
    rig.player->SetCollectedLeafCount(50);
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(20), 20);
    EXPECT_EQ(rig.discard->PooledLeafCount(), 0u);
    EXPECT_EQ(rig.discard->GetTransform().ChildCount(), 20u);
    Frames(FullFlightFrames);
    EXPECT_EQ(rig.discard->PooledLeafCount(), 20u);
    // Several batches in the air at once, each paying for itself.
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(12), 12);
    Frames(3);
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(8), 8);
    EXPECT_EQ(rig.discard->FlyingBatchCount(), 2u);
    EXPECT_EQ(rig.discard->GetTransform().ChildCount(), 20u);  // nothing new made
    Frames(FullFlightFrames - 3);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.32f);  // 20 + 12 landed
    Frames(3);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.40f);  // and the 8
}

TEST_F(DiscardTest, TheCounterShowsTheCarriedCountAndItsShareOfTheCapacity) {
    Build();
    // The player state's first announcement reached it.
    EXPECT_EQ(rig.countText->GetText(), "0");
    EXPECT_EQ(rig.countFill->FillAmount(), 0.0f);
    rig.player->SetCollectedLeafCount(12);
    EXPECT_EQ(rig.countText->GetText(), "12");
    EXPECT_FLOAT_EQ(rig.countFill->FillAmount(), 0.24f);  // 12 / 50
    rig.discard->DiscardCollectedLeaves(5);
    EXPECT_EQ(rig.countText->GetText(), "7");
    EXPECT_FLOAT_EQ(rig.countFill->FillAmount(), 0.14f);  // 7 / 50
    rig.player->ApplyMaxCollectedLeafCount(200);
    EXPECT_FLOAT_EQ(rig.countFill->FillAmount(), 0.035f);  // 7 / 200
    // Switched off it hears nothing; it is told again when it comes back.
    rig.discard->SetEnabled(false);
    rig.player->SetCollectedLeafCount(100);
    EXPECT_EQ(rig.countText->GetText(), "7");
    rig.discard->SetEnabled(true);
    rig.player->RefreshPlayerInfoEvents();
    EXPECT_EQ(rig.countText->GetText(), "100");
}

TEST_F(DiscardTest, TheShippedFlyingLeafIsASmallLeaf) {
    const auto asset = engine::Assets::Load<engine::ObjectTemplate>("templates/DiscardLeaf");
    ASSERT_NE(asset->Root(), nullptr);
    const engine::GameObject& root = *asset->Root();
    const auto* renderer = root.GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(renderer->mesh);
    EXPECT_EQ(renderer->mesh->Path(), "builtin/leaf");
    ASSERT_EQ(renderer->materials.size(), 1u);
    ASSERT_TRUE(renderer->materials[0]);
    EXPECT_EQ(renderer->materials[0]->Path().rfind("materials/leaves/leaf_", 0), 0u);
    // The leaf mesh is a unit long; the yard's leaves lie 0.13 to 0.24 long.
    const Vector3 scale = root.GetTransform().LocalScale();
    EXPECT_GE(scale.x, 0.1f);
    EXPECT_LE(scale.x, 0.3f);
}

}  // namespace
}  // namespace discardtest
