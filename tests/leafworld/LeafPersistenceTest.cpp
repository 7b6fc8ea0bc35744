// The per-area leaf-world records: saved with the player record and restored at the next
// start, never for areas without leaves, applied to the area they name, kept aside when
// unreadable or without the player record they belong to, and not serialized again while an
// area is unchanged. Also the record text itself against the engine's own JSON.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "engine/json/Json.h"
#include "engine/json/JsonFields.h"
#include "game/leafworld/LeafWorldRecordText.h"
#include "game/player/PlayerStateDump.h"

#include <limits>

namespace game::leafworldtest {
namespace {

using engine::Prefs;
using engine::Vector3;

std::string Key(LeafArea area) { return LeafManager::GetLeafWorldAreaPrefsKey(area); }

// Three porch leaves (0..2) and eight driveway leaves (3..10) on a 10 × 10 grid of 2 m cells.
class PersistenceTest : public LeafWorldTest {
protected:
    YardSetup Setup() const {
        YardSetup setup;
        setup.grid = FlatGrid({0, 0, 0}, 2, 10, 10);
        for (int i = 0; i < 3; ++i) setup.leaves.push_back(Leaf(1.0f + static_cast<float>(i), 1, LeafArea::MenLang));
        for (int i = 0; i < 8; ++i) setup.leaves.push_back(Leaf(1.0f + static_cast<float>(i), 11, LeafArea::CheDao));
        return setup;
    }
    Yard Start() {
        Yard yard = Build(Setup());
        RunFrames(1);
        return yard;
    }
    // What the file holds under `key`, read through a second connection.
    std::string OnDisk(const std::string& key) const {
        return engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"))->GetString(key, "<none>");
    }
    // A game that was saved once, so a readable player record is in the store.
    void SaveOnce() {
        Yard yard = Start();
        yard.player->SaveGame();
        FreshWorld();
    }
};

TEST_F(PersistenceTest, SaveAndLoadRestoreCollectedFlagsAndRakedPoses) {
    const Vector3 raked(13.5f, 0.02f, 11.25f);  // into another cell
    const engine::Quaternion turned = engine::math::AngleAxis(30, engine::math::Up);
    {
        Yard yard = Start();
        std::span<LeafEntity> leaves = yard.manager->AllLeaves();
        yard.manager->SetLeafPose(&leaves[5], 5, raked, turned);  // raked, then collected
        ASSERT_TRUE(yard.manager->TryCompleteCollectLeaf(&leaves[5]));
        yard.manager->SetLeafPose(&leaves[6], 6, {2, 0, 15}, turned);  // raked only
        yard.player->SaveGame();
        EXPECT_FALSE(store->HasPendingChanges());  // both records went down in the one flush
        EXPECT_NE(OnDisk(Key(LeafArea::CheDao)).find(R"("collectedLeafIds":[5])"), std::string::npos);
        // Collected after the save: a record is a snapshot, so this one comes back uncollected.
        yard.manager->TryCompleteCollectLeaf(&leaves[7]);
    }
    FreshWorld();
    Yard yard = Start();
    std::span<const LeafEntity> leaves = yard.manager->AllLeaves();
    EXPECT_TRUE(leaves[5].isCollected);
    EXPECT_EQ(leaves[5].position, raked);
    EXPECT_EQ(leaves[5].renderPosition, raked);
    EXPECT_EQ(leaves[5].rotation, turned);
    EXPECT_EQ(leaves[5].gridCellIndex, yard.manager->GridRuntime()->GetCellIndex(raked));  // filed where it now lies
    EXPECT_FALSE(leaves[6].isCollected);
    EXPECT_EQ(leaves[6].position, Vector3(2, 0, 15));
    EXPECT_FALSE(leaves[7].isCollected);
    EXPECT_EQ(leaves[7].position, Vector3(5, 0, 11));  // authored
    // The totals count collected leaves too.
    EXPECT_EQ(yard.player->GetAreaTotalCount(LeafArea::CheDao), 8);
}

TEST_F(PersistenceTest, AreasWithoutLeavesAreNeverWrittenReadOrErased) {
    Prefs::SetString(Key(LeafArea::CheKu), "{not a record");
    SaveOnce();
    Yard yard = Start();
    EXPECT_FALSE(engine::Log::Contains(engine::LogLevel::Warning, "CheKu"));  // never read
    for (LeafArea area : engine::EnumValues<LeafArea>()) {
        const bool hasLeaves = area == LeafArea::MenLang || area == LeafArea::CheDao;
        EXPECT_EQ(OnDisk(Key(area)) != "<none>", hasLeaves || area == LeafArea::CheKu) << engine::EnumName(area);
    }
    yard.player->DeleteSave();
    EXPECT_EQ(OnDisk(Key(LeafArea::MenLang)), "<none>");
    EXPECT_EQ(OnDisk(Key(LeafArea::CheDao)), "<none>");
    EXPECT_EQ(OnDisk(Key(LeafArea::CheKu)), "{not a record");  // not the leaf world's to erase
    EXPECT_EQ(OnDisk(std::string(PlayerManager::PlayerInfoPrefsKey)), "<none>");
}

TEST_F(PersistenceTest, ARecordNamingAnotherAreaIsAppliedToTheAreaItNames) {
    SaveOnce();
    // Stored under the porch's key, but it describes the driveway: leaf 4 collected and moved.
    Prefs::SetString(Key(LeafArea::MenLang),
                     R"({"version":1,"leafArea":2,"leafCount":8,"collectedLeafIds":[4],"leafPoses":[{"leafId":4,)"
                     R"("position":{"x":9.0,"y":0.0,"z":9.0},"rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}}]})");
    Prefs::DeleteKey(Key(LeafArea::CheDao));
    Yard yard = Start();
    std::span<const LeafEntity> leaves = yard.manager->AllLeaves();
    EXPECT_TRUE(leaves[4].isCollected);
    EXPECT_EQ(leaves[4].position, Vector3(9, 0, 9));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(leaves[static_cast<std::size_t>(i)].isCollected);  // the porch as authored
    EXPECT_EQ(leaves[0].position, Vector3(1, 0, 1));
}

TEST_F(PersistenceTest, AnUnreadableRecordIsKeptAsideAndItsAreaStartsAsAuthored) {
    const char* texts[] = {
        "{not json",
        R"({"leafArea":2,"collectedLeafIds":"all"})",
        R"({"leafArea":"Nowhere"})",
        R"([1, 2, 3])",
        R"({"leafArea":2,"leafPoses":[{"leafId":3.5}]})",
        R"({"leafArea":2} trailing)",
    };
    for (const char* text : texts) {
        FreshWorld();
        Prefs::DeleteAll();
        SaveOnce();
        // The porch's record says leaf 0 is collected; the driveway's cannot be read.
        Prefs::SetString(Key(LeafArea::MenLang),
                         R"({"version":1,"leafArea":0,"leafCount":3,"collectedLeafIds":[0],"leafPoses":[]})");
        Prefs::SetString(Key(LeafArea::CheDao), text);
        Yard yard = Start();
        std::span<LeafEntity> leaves = yard.manager->AllLeaves();
        EXPECT_TRUE(leaves[0].isCollected) << text;  // the readable record is applied
        for (int i = 3; i < 11; ++i) EXPECT_FALSE(leaves[static_cast<std::size_t>(i)].isCollected) << text;
        EXPECT_EQ(Prefs::GetString(Key(LeafArea::CheDao) + ".unreadable"), text);
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Leaf world record of area CheDao is unreadable")) << text;

        // The next save writes a fresh record over it; the kept copy stays.
        yard.player->SaveGame();
        EXPECT_NO_THROW(LeafManager::DeserializeLeafAreaWorldSave(OnDisk(Key(LeafArea::CheDao)))) << text;
        EXPECT_EQ(OnDisk(Key(LeafArea::CheDao) + ".unreadable"), text);
    }
}

TEST_F(PersistenceTest, RecordsWithoutTheirPlayerRecordAreKeptAsideAndNotApplied) {
    struct Case {
        const char* name;
        std::function<void()> breakPlayerRecord;
        bool loadOnAwake;
    };
    const Case cases[] = {
        {"player record missing", [] { Prefs::DeleteKey(PlayerManager::PlayerInfoPrefsKey); }, true},
        {"player record unreadable", [] { Prefs::SetString(PlayerManager::PlayerInfoPrefsKey, "{oops"); }, true},
        {"player state not loading its record", [] {}, false},
    };
    for (const Case& c : cases) {
        FreshWorld();
        Prefs::DeleteAll();
        std::string saved;
        {
            Yard yard = Start();
            yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[4]);
            yard.player->SaveGame();
            saved = Prefs::GetString(Key(LeafArea::CheDao));
        }
        FreshWorld();
        c.breakPlayerRecord();
        YardSetup setup = Setup();
        const bool load = c.loadOnAwake;
        setup.player = [load](PlayerManager& p) { p.loadOnAwake = load; };
        Yard yard = Build(setup);
        RunFrames(1);
        EXPECT_FALSE(yard.manager->AllLeaves()[4].isCollected) << c.name;
        EXPECT_EQ(Prefs::GetString(Key(LeafArea::CheDao) + ".orphaned"), saved) << c.name;
        EXPECT_TRUE(Prefs::HasKey(Key(LeafArea::MenLang) + ".orphaned")) << c.name;
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "not applied")) << c.name;
        EXPECT_EQ(yard.player->GetAreaCollectedCount(LeafArea::CheDao), 0) << c.name;
        EXPECT_EQ(yard.player->GetAreaTotalCount(LeafArea::CheDao), 8) << c.name;
    }
}

TEST_F(PersistenceTest, OnlyAreasThatChangedAreSerializedAgainButEverySaveWritesEveryRecord) {
    Yard yard = Start();
    yard.manager->SaveLeafWorld(LeafManager::FlushStore::Yes);
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 2u);
    const std::string porch = Prefs::GetString(Key(LeafArea::MenLang));
    const std::string driveway = Prefs::GetString(Key(LeafArea::CheDao));

    yard.manager->SaveLeafWorld(LeafManager::FlushStore::Yes);
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 2u);  // nothing changed: nothing serialized

    yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[3]);
    Prefs::SetString(Key(LeafArea::MenLang), "edited behind the leaf world's back");
    yard.manager->SaveLeafWorld(LeafManager::FlushStore::No);
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 3u);  // the driveway only
    EXPECT_TRUE(store->HasPendingChanges());               // written, not flushed
    EXPECT_EQ(Prefs::GetString(Key(LeafArea::MenLang)), porch);  // still written: the same text
    EXPECT_NE(Prefs::GetString(Key(LeafArea::CheDao)), driveway);
    // The kept text is what capturing and serializing the area makes.
    EXPECT_EQ(Prefs::GetString(Key(LeafArea::CheDao)),
              LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(LeafArea::CheDao)));

    // Saving without leaves does nothing at all.
    FreshWorld();
    YardSetup empty;
    empty.grid = FlatGrid({0, 0, 0}, 2, 2, 2);
    Yard none = Build(empty);
    Prefs::DeleteAll();
    Prefs::Flush();
    none.manager->SaveLeafWorld(LeafManager::FlushStore::Yes);
    EXPECT_FALSE(Prefs::HasKey(Key(LeafArea::MenLang)));
    EXPECT_FALSE(store->HasPendingChanges());
}

// Long records: a driveway of 400 leaves makes a text past the store's resident limit, so
// between saves neither the leaf world nor the store holds it in memory.
TEST_F(PersistenceTest, AnUnchangedAreaIsNotSerializedAgainAndNoRecordTextStaysInMemory) {
    YardSetup setup = Setup();
    for (int i = 0; i < 400; ++i) {
        setup.leaves.push_back(Leaf(1.0f + static_cast<float>(i % 16) * 0.5f, 11.0f + static_cast<float>(i / 16) * 0.3f,
                                    LeafArea::CheDao));
    }
    Yard yard = Build(setup);
    RunFrames(1);
    const std::size_t residentBefore = store->ResidentValueBytes();
    yard.player->SaveGame();
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 2u);
    const std::string driveway = Prefs::GetString(Key(LeafArea::CheDao));
    ASSERT_GT(driveway.size(), engine::KeyValueStore::ResidentValueLimitBytes);
    EXPECT_EQ(OnDisk(Key(LeafArea::CheDao)), driveway);
    // What memory holds after the save is the player record and the small porch record, not
    // the driveway's text.
    EXPECT_LT(store->ResidentValueBytes(), residentBefore + driveway.size() / 2);

    // Two more saves without a change: nothing serialized, nothing written, nothing pending.
    for (int round = 0; round < 2; ++round) {
        yard.manager->SaveLeafWorld(LeafManager::FlushStore::No);
        EXPECT_FALSE(store->HasPendingChanges()) << round;
        yard.player->SaveGame();
    }
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 2u);
    EXPECT_EQ(yard.manager->AreaRecordsRewritten(), 0u);
    EXPECT_EQ(Prefs::GetString(Key(LeafArea::CheDao)), driveway);

    // A change in the driveway serializes the driveway alone.
    yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[20]);
    yard.player->SaveGame();
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 3u);
    EXPECT_EQ(OnDisk(Key(LeafArea::CheDao)),
              LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(LeafArea::CheDao)));

    // Records removed behind the leaf world's back are written again by the next save, though
    // their areas did not change; so is one replaced in the store.
    yard.manager->DeleteLeafWorldSave(LeafManager::FlushStore::Yes);
    Prefs::SetString(PlayerManager::PlayerInfoPrefsKey, Prefs::GetString(PlayerManager::PlayerInfoPrefsKey));
    yard.player->SaveGame();
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), 3u);
    EXPECT_EQ(yard.manager->AreaRecordsRewritten(), 2u);
    EXPECT_EQ(OnDisk(Key(LeafArea::MenLang)),
              LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(LeafArea::MenLang)));
    EXPECT_EQ(OnDisk(Key(LeafArea::CheDao)),
              LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(LeafArea::CheDao)));
}

TEST_F(PersistenceTest, TheRecordTextIsTheEngineWritersAndEitherReadsTheOther) {
    LeafAreaWorldSaveInfo record;
    record.leafArea = LeafArea::GongJuPeng;
    record.leafCount = 4;
    record.collectedLeafIds = {7, 12};
    const float awkward[] = {0.0f, -0.0f, 1e-07f, 3.4028235e+38f, 0.1f, 123456.78f, -2.5f, 50.0f};
    for (int i = 0; i < 4; ++i) {
        LeafPoseSaveInfo pose;
        pose.leafId = 7 + 5 * i;
        pose.position = PlayerInfoVector3(awkward[i], awkward[i + 1], awkward[i + 2]);
        pose.rotation = PlayerInfoQuaternion(awkward[i + 3], awkward[i + 2], awkward[i + 1], awkward[i]);
        record.leafPoses.push_back(pose);
    }
    const std::string fast = LeafWorldRecordText::Write(record);
    EXPECT_EQ(fast, engine::ToJsonText(record));  // byte for byte
    LeafAreaWorldSaveInfo generic;
    ASSERT_TRUE(engine::FromJsonText(fast, generic));
    EXPECT_EQ(generic, record);
    EXPECT_EQ(LeafWorldRecordText::Read(engine::ToJsonText(record)), record);
    // Pretty-printed, reordered, with unknown members and names for the area.
    engine::JsonValue tree = engine::Json::Parse(fast);
    tree.Add("comment", engine::JsonValue(engine::JsonValue::Array{1, "two", engine::JsonValue::MakeObject()}));
    std::reverse(tree.AsObject().begin(), tree.AsObject().end());
    *tree.Find("leafArea") = engine::JsonValue("GongJuPeng");
    EXPECT_EQ(LeafWorldRecordText::Read(engine::Json::WritePretty(tree)), record);
}

TEST_F(PersistenceTest, TheReaderTakesNullsAndMissingPartsAsTheRecordsDefaults) {
    struct Case {
        const char* text;
        bool isRecord;
        std::size_t poses;
        std::size_t collected;
    };
    const Case cases[] = {
        {"null", false, 0, 0},
        {"", false, 0, 0},
        {"  \n ", false, 0, 0},
        {"{}", true, 0, 0},
        {R"({"collectedLeafIds":null,"leafPoses":null})", true, 0, 0},
        {R"({"leafPoses":[null,{"leafId":2},null]})", true, 1, 0},
        {R"({"collectedLeafIds":[1,2.0,3e0]})", true, 0, 3},
    };
    for (const Case& c : cases) {
        const std::optional<LeafAreaWorldSaveInfo> record = LeafWorldRecordText::Read(c.text);
        ASSERT_EQ(record.has_value(), c.isRecord) << c.text;
        if (!record) continue;
        EXPECT_EQ(record->version, 1) << c.text;
        EXPECT_EQ(record->leafPoses.size(), c.poses) << c.text;
        EXPECT_EQ(record->collectedLeafIds.size(), c.collected) << c.text;
    }
}

TEST_F(PersistenceTest, TheDumpCountsLeavesPerArea) {
    Yard yard = Start();
    yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[3]);
    yard.manager->TryCompleteCollectLeaf(&yard.manager->AllLeaves()[9]);
    const engine::JsonValue dump = PlayerStateDump::Build(yard.player, ILeafWorldLink::Current());
    EXPECT_EQ(engine::Json::Write(*dump.Find("leafWorld")),
              R"({"leaves":11,"collected":2,"physical":0,"perArea":{"MenLang":{"leaves":3,"collected":0},)"
              R"("CheDao":{"leaves":8,"collected":2}}})");
}

}  // namespace
}  // namespace game::leafworldtest
