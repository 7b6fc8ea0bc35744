// Saving while thrown leaves are in the air: a save stores every batch still flying as paid,
// quitting lands everything before the record is written, and across a save and a reload
// no leaf is lost or paid twice. A real store in a temp folder; the record read back from the
// file through a second connection.

#include "tests/handling/DiscardTestSupport.h"

#include "engine/store/Prefs.h"
#include "game/player/PlayerInfo.h"

namespace discardtest {
namespace {

using game::PlayerInfo;
using game::PlayerManager;

class DiscardSaveTest : public DiscardTest {
protected:
    PlayerInfo Stored() const {
        const std::string text = StoredRecord();
        EXPECT_FALSE(text.empty());
        return text.empty() ? PlayerInfo{} : *PlayerManager::DeserializePlayerInfo(text);
    }
    // A new run of the game on the same store: the player state loads the record.
    void Restart() {
        FreshWorld();
        Build(RigOptions().LoadPlayer());
    }
};

TEST_F(DiscardSaveTest, ASaveWhileABatchFliesStoresItAsPaidAndItsLandingPaysNothingMore) {
    Build();
    rig.player->SetCollectedLeafCount(20);
    // A batch that lands before the save, one in the air at the save, one thrown after it.
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(5), 5);
    Frames(18);
    ASSERT_FLOAT_EQ(rig.player->CoinCount(), 0.05f);
    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(10), 10);
    Frames(6);
    ASSERT_EQ(rig.discard->UnpaidLeafCount(), 10);

    rig.player->SaveGame();
    const PlayerInfo atSave = Stored();
    EXPECT_FLOAT_EQ(atSave.coinCount, 0.15f);  // 5 landed + 10 in the air
    EXPECT_EQ(atSave.collectedLeafCount, 5);   // 20 − 15
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.15f);  // the running game agrees with its save
    EXPECT_EQ(rig.discard->UnpaidLeafCount(), 0);
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 10u);  // the leaves fly on

    ASSERT_EQ(rig.discard->DiscardCollectedLeaves(3), 3);
    Frames(18);
    EXPECT_EQ(rig.discard->FlyingLeafCount(), 0u);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.18f);  // the settled batch paid nothing on landing; the new one paid 3
    rig.player->SaveGame();
    EXPECT_FLOAT_EQ(Stored().coinCount, 0.18f);

    Restart();
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.18f);
    EXPECT_EQ(rig.player->CollectedLeafCount(), 2);  // 20 − 18: every leaf either carried or paid, once
}

TEST_F(DiscardSaveTest, QuittingLandsEveryBatchBeforeTheRecordIsWritten) {
    // Which of the two hears of the quit first is up to the scene's order; both orders end the
    // same way.
    enum class Order { PlayerStateFirst, DiscardFirst };
    for (Order order : {Order::PlayerStateFirst, Order::DiscardFirst}) {
        SCOPED_TRACE(order == Order::PlayerStateFirst ? "player state first" : "discard first");
        FreshWorld();
        engine::Prefs::DeleteAll();
        Build(RigOptions().SaveOnQuit());
        rig.player->SetCollectedLeafCount(30);
        ASSERT_EQ(rig.discard->DiscardCollectedLeaves(20), 20);
        Frames(4);
        ASSERT_EQ(rig.discard->DiscardCollectedLeaves(10), 10);
        Frames(2);
        ASSERT_EQ(rig.player->CoinCount(), 0.0f);

        if (order == Order::PlayerStateFirst) {
            world->BroadcastApplicationQuit();  // the player object comes before its discard child
        } else {
            rig.discard->OnApplicationQuit();
            rig.player->OnApplicationQuit();
        }
        EXPECT_FLOAT_EQ(Stored().coinCount, 0.30f);  // 30 × 0.01
        EXPECT_EQ(Stored().collectedLeafCount, 0);
        EXPECT_EQ(rig.discard->FlyingLeafCount(), 0u);
        EXPECT_EQ(rig.discard->FlyingBatchCount(), 0u);
        EXPECT_EQ(rig.discard->PooledLeafCount(), 30u);  // every leaf home: 16 made at start, 14 for the batches
        EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.30f);
        Frames(30);
        EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.30f);

        Restart();
        EXPECT_FLOAT_EQ(rig.player->CoinCount(), 0.30f);
        EXPECT_EQ(rig.player->CollectedLeafCount(), 0);
    }
}

TEST_F(DiscardSaveTest, ASaveWithNothingInTheAirChangesNothing) {
    Build();
    rig.player->SetCollectedLeafCount(4);
    rig.player->SetCoin(1.25f);
    rig.player->SaveGame();
    EXPECT_FLOAT_EQ(Stored().coinCount, 1.25f);
    EXPECT_EQ(Stored().collectedLeafCount, 4);
    EXPECT_FLOAT_EQ(rig.player->CoinCount(), 1.25f);
}

TEST_F(DiscardSaveTest, ADiscardManagerThatIsGoneNoLongerHearsTheSave) {
    Build();
    rig.player->SetCollectedLeafCount(4);
    rig.discard->DiscardCollectedLeaves(4);
    EXPECT_EQ(PlayerManager::OnBeforeSave.Count(), 1u);
    world->Destroy(rig.discard->GetGameObject());
    Frames(1);
    EXPECT_EQ(PlayerManager::OnBeforeSave.Count(), 0u);
    rig.player->SaveGame();  // nothing calls into the destroyed manager
    Frames(30);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

}  // namespace
}  // namespace discardtest
