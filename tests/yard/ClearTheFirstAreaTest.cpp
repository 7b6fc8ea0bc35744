// The first area of the shipped yard played to the end through the game's own parts: a player
// that stands by each remaining leaf of the porch and looks at it, lets the leaf world wake it,
// lets the aim select it, picks it up with the collect input, and walks to the bin to throw
// whenever the hands are full. Every porch leaf must be reachable that way, and the last one
// must complete the area: its reward applied, its message in the tip, the entrance active.

#include "tests/yard/ShippedYard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/Text.h"
#include "game/control/PlayerLeafSelectionManager.h"
#include "game/control/PlayerMoveManager.h"
#include "game/foundation/EventSystemManager.h"
#include "game/foundation/GameInfo.h"
#include "game/handling/LeafDiscardManager.h"
#include "game/handling/PhysicalLeaf.h"
#include "game/leafworld/LeafManager.h"
#include "game/player/PlayerManager.h"
#include "game/ui/LeafAreaCompletedUpgradeUI.h"
#include "game/ui/PopTipsUI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Vector3;
using game::LeafArea;
using game::LeafEntity;

constexpr float Frame = yardtest::ShippedYard::Frame;
constexpr float EyeHeight = 1.6f;
// The player stands this far from the leaf it looks at, on the porch's side of it.
constexpr float StandOff = 1.2f;
// In front of the bin, facing it (the bin stands at x 15.5, z −1.5).
const Vector3 AtTheBin{15.5f, 0.6f, -3.9f};
// The middle of the porch deck; the player stands between it and the leaf it looks at.
const Vector3 PorchMiddle{-7.0f, 0.0f, -1.0f};

class ClearTheFirstAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = yard.world.get();
        leaves = world->FindObjectOfType<game::LeafManager>();
        player = game::PlayerManager::Instance();
        ASSERT_NE(leaves, nullptr);
        ASSERT_NE(player, nullptr);
        aim = player->GetGameObject().GetComponent<game::PlayerLeafSelectionManager>();
        discard = world->FindObjectOfType<game::LeafDiscardManager>();
        ASSERT_NE(aim, nullptr);
        ASSERT_NE(discard, nullptr);
        // The test moves the body and turns the eyes itself.
        player->GetGameObject().GetComponent<game::PlayerMoveManager>()->SetEnabled(false);
        eyes = &aim->selectionCamera->GetTransform();
        message = game::EventSystemManager::ShowMessageEvent.Add([this](const std::string& m) { lastMessage = m; });
    }
    void TearDown() override { game::EventSystemManager::ShowMessageEvent.Remove(message); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->RunFrame(Frame);
    }
    // The feet at `feet`, facing along `forward` (level), the eyes looking `pitch` degrees down.
    void Stand(const Vector3& feet, const Vector3& forward, float pitch) {
        const float yaw = std::atan2(forward.x, forward.z) * engine::math::Rad2Deg;
        player->GetTransform().SetPositionAndRotation(feet, engine::math::Euler(0, yaw, 0));
        eyes->SetLocalEulerAngles({pitch, 0, 0});
    }
    // The uncollected porch leaf nearest the feet that is not already flying.
    const LeafEntity* NextLeaf() const {
        const Vector3 feet = player->GetTransform().Position();
        const LeafEntity* best = nullptr;
        float bestDistance = 0;
        for (const LeafEntity& leaf : leaves->AllLeaves()) {
            if (leaf.leafArea != LeafArea::MenLang || leaf.isCollected) continue;
            if (const game::PhysicalLeaf* body = leaf.physicalLeaf.Get(); body && body->IsCollecting()) continue;
            const float d = glm::distance(leaf.position, feet);
            if (!best || d < bestDistance) best = &leaf, bestDistance = d;
        }
        return best;
    }
    // Looks at `leaf` from the porch's side and collects what the aim selected there.
    bool CollectAt(const LeafEntity& leaf) {
        Vector3 outward = leaf.position - PorchMiddle;
        outward.y = 0;
        const float length = glm::length(outward);
        const Vector3 forward = length > 0.5f ? outward / length : Vector3{0, 0, 1};
        const Vector3 feet = leaf.position - forward * StandOff;
        Stand(feet, forward, std::atan2(EyeHeight, StandOff) * engine::math::Rad2Deg);
        // Woken after 0.1 s, swept every 0.15 s.
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            if (!aim->SelectedLeaves().empty() && !aim->IsCollectCooldownActive()) break;
        }
        const bool collected = aim->TryCollectOrInteract();
        Frames(1);
        return collected;
    }
    // Walks to the bin, looks at it and throws everything carried and flying in.
    void Throw() {
        Frames(12);  // the last flights land
        Stand(AtTheBin, {0, 0, 1}, 15.0f);
        Frames(6);
        ASSERT_TRUE(aim->HasTrashBin());
        while (player->CollectedLeafCount() > 0) {
            ASSERT_GT(discard->DiscardCollectedLeaves(20), 0);
            Frames(2);
        }
        Frames(30);  // every batch lands and is paid
        ++throws;
    }

    yardtest::ShippedYard yard;
    engine::World* world = nullptr;
    game::LeafManager* leaves = nullptr;
    game::PlayerManager* player = nullptr;
    game::PlayerLeafSelectionManager* aim = nullptr;
    game::LeafDiscardManager* discard = nullptr;
    engine::Transform* eyes = nullptr;
    engine::DelegateToken message;
    std::string lastMessage;
    int throws = 0;
};

TEST_F(ClearTheFirstAreaTest, EveryPorchLeafCanBePickedUpAndTheLastOneCompletesTheArea) {
    ASSERT_EQ(player->ActiveLeafArea(), LeafArea::MenLang);
    const int total = player->GetAreaTotalCount(LeafArea::MenLang);
    ASSERT_EQ(total, 1500);

    int clicks = 0, misses = 0;
    while (!player->IsAreaCompleted(LeafArea::MenLang) && clicks < 2 * total) {
        if (player->RemainingLeafCapacity() < player->SelectableLeafCount()) {
            Throw();
            continue;
        }
        const LeafEntity* next = NextLeaf();
        if (!next) {
            Frames(1);  // only flying leaves are left
            ++misses;
            ASSERT_LT(misses, 100) << "the last porch leaves never land";
            continue;
        }
        ++clicks;
        if (!CollectAt(*next)) ++misses;
    }
    ASSERT_TRUE(player->IsAreaCompleted(LeafArea::MenLang))
        << player->GetAreaCollectedCount(LeafArea::MenLang) << " of " << total << " after " << clicks << " clicks";
    // Three leaves a click, so about 500 clicks; a click that finds nothing selected is rare.
    EXPECT_LT(clicks, total / 2);
    EXPECT_LT(misses, clicks / 10);

    // The reward (the dash) is applied and its message is announced; the free-upgrade panel
    // that opens with the completion repeats it and puts the pop-up tip away behind it.
    const game::LeafAreaInfo* row = game::GameInfo::Instance()->GetAreaName(LeafArea::MenLang);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(player->CanDash());
    EXPECT_EQ(lastMessage, row->rewardMessage);
    Frames(10);
    const game::LeafAreaCompletedUpgradeUI* offer = world->FindObjectOfType<game::LeafAreaCompletedUpgradeUI>();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->IsPanelShown());
    EXPECT_EQ(offer->rewardMessageText->text, row->rewardMessage);
    const game::PopTipsUI* tips = world->FindObjectOfType<game::PopTipsUI>();
    ASSERT_NE(tips, nullptr);
    EXPECT_FALSE(tips->popTipsObject->IsActiveInHierarchy());

    // The entrance is the area to clear now; the porch's leaves are all paid for.
    EXPECT_EQ(player->ActiveLeafArea(), LeafArea::RuKou);
    Throw();
    EXPECT_EQ(player->CollectedLeafCount(), 0);
    EXPECT_NEAR(player->CoinCount(), 0.01f * static_cast<float>(total), 0.01f);
    EXPECT_GE(throws, total / player->MaxCollectedLeafCount());
    for (const engine::LogLine& line : engine::Log::Lines()) {
        EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
    }
}

}  // namespace
