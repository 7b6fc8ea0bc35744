// The stored player record: its exact text, reading it back, and what happens to text that
// cannot be read.

#include "tests/player/PlayerTestSupport.h"

#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game::playertest {
namespace {

// The record and its unreadable copy live under two keys, so writing a new record does not destroy
// text that could not be read.
constexpr std::string_view Key = PlayerManager::PlayerInfoPrefsKey;
constexpr std::string_view Backup = PlayerManager::UnreadablePlayerInfoPrefsKey;

// A fresh game's record, member for member in stored order, for a player object at
// (1.5, 0.25, -6) with the component's default settings.
constexpr std::string_view FreshRecordText =
    R"({"version":1,"newStart":true,"isUnLockContinuesCollectLeaf":false,"continuesCollectLeafRank":0,)"
    R"("onceCollectLeafRank":0,"isUnLockRake":false,"rakeLengthRank":0,"rakeRadiusRank":0,"rakeStrengthRank":0,)"
    R"("isUnLockLeafBlower":false,"blowerLengthRank":0,"blowerStrengthRank":0,"blowerAccuracyRank":0,)"
    R"("coinCount":0.0,"collectedLeafCount":0,"maxCollectedLeafCount":50,"defaultLeafGloat":0.01,)"
    R"("selectableLeafCount":3,"collectCooldown":0.25,"playerPosition":{"x":1.5,"y":0.25,"z":-6.0},)"
    R"("playerRotation":{"x":0.0,"y":0.0,"z":0.0},"leafBagRank":0,"canCreateLeafbag":false,"canDash":false,)"
    R"("moveSpeedBonus":0.0,"hasToolShedKey":false,"hasActiveLeafArea":false,"activeLeafArea":0,)"
    R"("AreaProgressMap":{},"ToolSaveMap":{},"leafBags":[]})";

using RecordTest = PlayerTest;

TEST_F(RecordTest, FreshGameStoresTheDefaultRecordMemberForMember) {
    // The position differs on each axis and includes a fraction and a negative value, so swapped
    // axes or lost digits would show in the stored text.
    PlayerManager* player = MakePlayer("{}", {}, {1.5f, 0.25f, -6.0f});
    EXPECT_FALSE(player->HasSave());  // creating the record does not store it
    player->SaveGame();
    // The complete text is compared, so member order, names and number format are all fixed by
    // this test. Adding or moving a member of the record means changing the expected text as well.
    EXPECT_EQ(OnDisk(Key), FreshRecordText);
    // Nothing else reaches the store: no leaf world yet, nothing unreadable.
    EXPECT_EQ(store->GetString(Backup, "none"), "none");
}

// Every member away from its default, floats that need all their digits, map entries made
// out of key order and one entry whose value is absent.
PlayerInfo RichRecord() {
    // Each member gets a value that differs from its default, because a member left out of writing
    // or reading would otherwise go unnoticed. Ranks count up from 2 to 9, so two that are mixed
    // up do not cancel out.
    PlayerInfo info;
    info.version = 3;
    info.newStart = false;
    info.isUnLockContinuesCollectLeaf = true;
    info.continuesCollectLeafRank = 2;
    info.onceCollectLeafRank = 3;
    info.isUnLockRake = true;
    info.rakeLengthRank = 4;
    info.rakeRadiusRank = 5;
    info.rakeStrengthRank = 6;
    info.isUnLockLeafBlower = true;
    info.blowerLengthRank = 7;
    info.blowerStrengthRank = 8;
    info.blowerAccuracyRank = 9;
    info.coinCount = 0.1f * 3.0f;  // 0.3 as a float sum: 0.3000000 1192...
    info.collectedLeafCount = 123;
    info.maxCollectedLeafCount = 500;
    info.defaultLeafGloat = 0.01f * 1.25f * 1.25f;
    info.selectableLeafCount = 6;
    // The very small cooldown, and the very large coordinate below, test numbers at both ends of
    // the float range, where a fixed number of decimals would lose the value.
    info.collectCooldown = 1.0e-7f;
    info.playerPosition = {-12.345678f, 0.0f, 1.0e20f};
    info.playerRotation = {359.99f, 90.0f, 0.5f};
    info.leafBagRank = 2;
    info.canCreateLeafbag = true;
    info.canDash = true;
    info.moveSpeedBonus = 0.4f;
    info.hasToolShedKey = true;
    info.hasActiveLeafArea = true;
    info.activeLeafArea = LeafArea::QianYuan;
    // CheKu is added before MenLang although its number is higher. The text must keep this order
    // of adding and not sort by area.
    info.AreaProgressMap.Set(LeafArea::CheKu, AreaProgressInfo{7, 40, false});
    info.AreaProgressMap.Set(LeafArea::MenLang, AreaProgressInfo{40, 40, true});
    // An entry that is present without a value is different from a missing entry. It must come
    // back as present and empty.
    info.AreaProgressMap.Set(LeafArea::GongJuPeng, std::nullopt);
    info.ToolSaveMap.Set(ToolType::HighLeafBag, ToolSaveInfo{true, 2});
    info.ToolSaveMap.Set(ToolType::Rake, ToolSaveInfo{true, 0});
    info.leafBags.push_back(LeafBagSaveInfo{50, {1.5f, 0.25f, -3.0f}, {0.0f, 0.70710677f, 0.0f, 0.70710677f}});
    info.leafBags.push_back(LeafBagSaveInfo{7, {-20.0f, 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}});
    return info;
}

// The trip is checked both ways: reading the text gives an equal record, and writing that record
// gives the same text. Loading and saving without playing therefore leaves the stored record
// unchanged.
TEST_F(RecordTest, SavedTextReadsBackToAnEqualRecordAndWritesTheSameBytes) {
    const PlayerInfo original = RichRecord();
    const std::string text = PlayerManager::SerializePlayerInfo(original);
    // Map keys by name in creation order, the absent value as null, the area as its number.
    EXPECT_NE(text.find(R"("activeLeafArea":5,"AreaProgressMap":{"CheKu":{"CollectedCount":7,"TotalCount":40,)"
                        R"("RewardClaimed":false},"MenLang":{"CollectedCount":40,"TotalCount":40,"RewardClaimed":true},)"
                        R"("GongJuPeng":null},"ToolSaveMap":{"HighLeafBag":{"Owned":true,"Level":2},)"
                        R"("Rake":{"Owned":true,"Level":0}},"leafBags":[{"containedLeafCount":50,)"
                        R"("position":{"x":1.5,"y":0.25,"z":-3.0},"rotation":{"x":0.0,"y":0.70710677,"z":0.0,"w":0.70710677}},)"
                        R"({"containedLeafCount":7,"position":{"x":-20.0,"y":1.0,"z":0.5},)"
                        R"("rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}}]})"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(' '), std::string::npos) << "compact text";

    const std::optional<PlayerInfo> back = PlayerManager::DeserializePlayerInfo(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, original);  // floats bit for bit
    EXPECT_EQ(PlayerManager::SerializePlayerInfo(*back), text);
}

// Each case pairs a text with the changes it should make to a constructor record. Comparing
// complete records also proves that the members a text does not mention were left alone.
TEST_F(RecordTest, ReadingTakesMembersInAnyOrderKeepsDefaultsAndIgnoresUnknownOnes) {
    struct Case {
        const char* text;
        std::function<void(PlayerInfo&)> expect;  // applied to a constructor record
    };
    // Reading starts from the constructor values and overwrites what the text holds. For {"z":4.0}
    // the position becomes (0, 0, 4), and an area with just a TotalCount of 9 gets 0 collected and
    // no claimed reward.
    const std::vector<Case> cases = {
        // A missing member keeps the constructor value: newStart reads as false.
        {R"({"coinCount":2.5,"version":7})", [](PlayerInfo& e) { e.coinCount = 2.5f; e.version = 7; }},
        {R"({"future":{"a":[1,2]},"canDash":true,"alsoUnknown":null})", [](PlayerInfo& e) { e.canDash = true; }},
        {R"({"AreaProgressMap":null,"ToolSaveMap":null})", [](PlayerInfo&) {}},  // null maps read empty
        {R"({"ToolSaveMap":{"Rake":null}})", [](PlayerInfo& e) { e.ToolSaveMap.Set(ToolType::Rake, std::nullopt); }},
        {R"({"AreaProgressMap":{"CheDao":{"TotalCount":9,"extra":1}}})",
         [](PlayerInfo& e) { e.AreaProgressMap.Set(LeafArea::CheDao, AreaProgressInfo{0, 9, false}); }},
        {R"({"activeLeafArea":3,"hasActiveLeafArea":true})",
         [](PlayerInfo& e) { e.activeLeafArea = LeafArea::CheKu; e.hasActiveLeafArea = true; }},
        {R"({"playerPosition":{"z":4.0}})", [](PlayerInfo& e) { e.playerPosition = {0, 0, 4}; }},
        // A bag record missing members keeps their defaults: no leaves, unrotated.
        {R"({"leafBags":[{"containedLeafCount":50,"position":{"x":2.0}},{}]})",
         [](PlayerInfo& e) { e.leafBags = {LeafBagSaveInfo{50, {2, 0, 0}, {0, 0, 0, 1}}, LeafBagSaveInfo{}}; }},
    };
    for (const Case& c : cases) {
        PlayerInfo expected;
        c.expect(expected);
        const auto read = PlayerManager::DeserializePlayerInfo(c.text);
        ASSERT_TRUE(read.has_value()) << c.text;
        EXPECT_EQ(*read, expected) << c.text;
    }
    // The text null gives no record instead of an error. The caller can so tell that nothing is
    // stored apart from text it cannot read, which raises an exception.
    EXPECT_FALSE(PlayerManager::DeserializePlayerInfo("null").has_value());
    EXPECT_FALSE(PlayerManager::DeserializePlayerInfo(" null ").has_value());
}

// Texts that cannot be read: the load warns with the reader's own message, starts from a
// fresh record and keeps the text under the backup key, where it survives the next save.
TEST_F(RecordTest, UnreadableTextIsWarnedAboutReplacedByAFreshRecordAndKeptAside) {
    // The texts fail at different depths: in the syntax, in the kind of a value, in a map key, or
    // in the size of a number. One bad member rejects the record as a whole, so a half-read record
    // is never used.
    const std::vector<std::string> texts = {
        R"({"coinCount":)",                                         // malformed
        R"({"version":1} trailing)",                                // garbage after the record
        R"({"coinCount":"lots"})",                                  // wrong kind
        R"({"AreaProgressMap":{"MenLang":{"TotalCount":true}}})",   // wrong kind inside a map
        R"({"AreaProgressMap":{"Garden":{"TotalCount":1}}})",       // no such LeafArea
        R"({"ToolSaveMap":{"9":{"Owned":true}}})",                  // a number that names no ToolType
        R"([1,2,3])",                                               // not an object
        R"({"collectedLeafCount":3000000000})",                     // out of the 32-bit range
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string error;
        // The reader is called directly first to obtain its message, which is later compared with
        // the one in the log.
        try {
            PlayerManager::DeserializePlayerInfo(text);
        } catch (const std::exception& e) {
            error = e.what();
        }
        // A text that reads without an error would make the rest of the case meaningless, so the
        // test stops here.
        ASSERT_FALSE(error.empty()) << "reads without error";

        FreshWorld();
        // The stored values are emptied for each text. A backup left by the text before would
        // otherwise still be there when this one is checked.
        engine::Prefs::DeleteAll();
        engine::Prefs::SetString(Key, text);
        engine::Prefs::Flush();

        // The component's coin setting of 4.5 differs from anything in the texts, so the balance
        // shows where the fresh record took its values from.
        PlayerManager* player = MakePlayer(R"({"coinCount":4.5})");
        ASSERT_NE(player->GetPlayerInfo(), nullptr);
        EXPECT_TRUE(player->GetPlayerInfo()->newStart);
        EXPECT_EQ(player->CoinCount(), 4.5f);  // the component's settings, not the text
        // More than one line is allowed, since the copy is reported as well. The failed load must
        // come first and must carry the reader's message.
        ASSERT_GE(engine::Log::Lines().size(), 1u);
        EXPECT_EQ(engine::Log::Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(engine::Log::Lines()[0].text, "Load PlayerInfo failed: " + error);
        // The copy is made during the load and not at the save. After the save the main key holds
        // the fresh record and the original text would be gone.
        EXPECT_EQ(engine::Prefs::GetString(Backup), text);

        player->SaveGame();
        EXPECT_EQ(OnDisk(Backup), text);  // reached the disk with the save that overwrote it
        EXPECT_NE(OnDisk(Key), text);
    }
}

// Creating the player is the first load and two more follow. The bad text stays under its key
// because nothing is saved in between, so each load fails again.
TEST_F(RecordTest, AnUnreadableRecordIsCopiedOnceHoweverOftenItIsLoaded) {
    engine::Prefs::SetString(Key, "{broken");
    PlayerManager* player = MakePlayer();
    player->LoadGame();
    player->LoadGame();
    // Three failed loads and one report of the copy make four warnings. Copying on each load would
    // give six.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 4u);  // three failed loads, one copy
    std::size_t copies = 0;
    // The comparison gives 0 or 1 for each line, so the sum is the number of lines that report a
    // copy.
    for (const auto& line : engine::Log::Lines()) copies += line.text.find("Kept the unreadable") != std::string::npos;
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(engine::Prefs::GetString(Backup), "{broken");
}

TEST_F(RecordTest, NullOrEmptyStoredTextCountsAsNoRecordWithoutWarning) {
    for (const char* text : {"null", ""}) {
        SCOPED_TRACE(text);
        FreshWorld();
        engine::Prefs::DeleteAll();
        engine::Prefs::SetString(Key, text);
        PlayerManager* player = MakePlayer();
        EXPECT_TRUE(player->GetPlayerInfo()->newStart);
        // A stored null means that no record exists, so the start is treated as a first one. There
        // is nothing to rescue, which is why no backup key may appear either.
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
        EXPECT_FALSE(engine::Prefs::HasKey(Backup));
    }
}

// The record stores an area and a tool as null. Questions about them answer as if the entries were
// absent: no progress, total 0, tool not owned.
TEST_F(RecordTest, AnEntryStoredAsNullIsTreatedAsMissingAndFilledInPlace) {
    engine::Prefs::SetString(Key, R"({"AreaProgressMap":{"CheKu":null,"MenLang":{"TotalCount":4}},)"
                                  R"("ToolSaveMap":{"Rake":null}})");
    PlayerManager* player = MakePlayer();
    EXPECT_EQ(player->GetAreaProgress(LeafArea::CheKu, PlayerManager::Create::No), nullptr);
    EXPECT_EQ(player->GetAreaTotalCount(LeafArea::CheKu), 0);
    EXPECT_FALSE(player->IsToolOwned(ToolType::Rake));
    // Asking with Create::Yes puts a default entry in the empty place. The reads above used
    // Create::No or plain getters and left the null as it was.
    ASSERT_NE(player->GetAreaProgress(LeafArea::CheKu, PlayerManager::Create::Yes), nullptr);
    const auto& entries = player->GetPlayerInfo()->AreaProgressMap.Entries();
    // The size stays 2, so the null entry was filled and no second CheKu was added at the end.
    // MenLang keeps its place behind it, and so does the order in the next save.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, LeafArea::CheKu);  // kept its place
    EXPECT_EQ(entries[0].second, AreaProgressInfo{});
}

TEST_F(RecordTest, FirstStartBuildsARecordFromTheSettingsAndThePlayersPose) {
    // The settings differ from the component's defaults, so a record built from defaults would be
    // noticed. The position comes from the player object and not from the settings.
    PlayerManager* player = MakePlayer(R"({"coinCount":2.0,"defaultLeafGloat":0.02,"maxCollectedLeafCount":80,)"
                                       R"("collectedLeafCount":12,"selectableLeafCount":4,"collectCooldown":0.5})",
                                       {}, {3, 0, 4});
    const PlayerInfo& info = *player->GetPlayerInfo();
    EXPECT_TRUE(info.newStart);
    EXPECT_EQ(info.coinCount, 2.0f);
    EXPECT_EQ(info.defaultLeafGloat, 0.02f);
    EXPECT_EQ(info.maxCollectedLeafCount, 80);
    EXPECT_EQ(info.collectedLeafCount, 12);
    EXPECT_EQ(info.selectableLeafCount, 4);
    EXPECT_EQ(info.collectCooldown, 0.5f);
    EXPECT_EQ(info.playerPosition, PlayerInfoVector3(3, 0, 4));
    EXPECT_FALSE(player->HasActiveLeafArea());  // no totals until the leaf world reports them
    EXPECT_TRUE(info.AreaProgressMap.Empty());
}

// The capacity is settled before the carried count, because the count is clamped to it: a stored
// capacity of 0 gives way to the setting of 8, and 10 carried leaves then become 8. A stored
// capacity of 30 is valid and keeps all 10.
TEST_F(RecordTest, StoredValuesOutOfRangeFallBackToTheSettingsWhenApplied) {
    struct Case {
        const char* text;
        int capacity;
        int carried;
        float leafValue;
        int perCollect;
        float cooldown;
        float coins;
    };
    // Settings: capacity 8, leaf value 0.02, 4 per collect, cooldown 0.5.
    const Case cases[] = {
        {R"({"maxCollectedLeafCount":0,"collectedLeafCount":10})", 8, 8, 0.02f, 4, 0.5f, 0},  // clamped to the setting
        {R"({"maxCollectedLeafCount":-5,"collectedLeafCount":-2})", 8, 0, 0.02f, 4, 0.5f, 0},
        {R"({"maxCollectedLeafCount":30,"collectedLeafCount":10,"coinCount":-3.0})", 30, 10, 0.02f, 4, 0.5f, 0},
        {R"({"defaultLeafGloat":-1.0,"selectableLeafCount":0,"collectCooldown":0.0})", 8, 0, 0.02f, 4, 0.5f, 0},
        {R"({"defaultLeafGloat":0.05,"selectableLeafCount":6,"collectCooldown":0.001,"coinCount":1.5})", 8, 0, 0.05f, 6,
         0.01f, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text gets a new world, so the player made for the case before cannot answer for
        // this one.
        FreshWorld();
        engine::Prefs::SetString(Key, c.text);
        PlayerManager* player = MakePlayer(R"({"maxCollectedLeafCount":8,"defaultLeafGloat":0.02,)"
                                           R"("selectableLeafCount":4,"collectCooldown":0.5})");
        EXPECT_EQ(player->MaxCollectedLeafCount(), c.capacity);
        EXPECT_EQ(player->CollectedLeafCount(), c.carried);
        EXPECT_EQ(player->DefaultLeafGloat(), c.leafValue);
        EXPECT_EQ(player->SelectableLeafCount(), c.perCollect);
        EXPECT_EQ(player->CollectCooldown(), c.cooldown);
        EXPECT_EQ(player->CoinCount(), c.coins);
    }
}

// A loaded record moves the player object itself, so the place where the object was created does
// not matter. The position must match exactly, while the turn is read back as Euler angles and is
// allowed a small error.
TEST_F(RecordTest, LoadingPlacesThePlayerObjectWhereTheRecordSays) {
    engine::Prefs::SetString(Key, R"({"playerPosition":{"x":4.0,"y":1.0,"z":-2.0},"playerRotation":{"x":0.0,"y":90.0,"z":0.0}})");
    PlayerManager* player = MakePlayer();
    const engine::Vector3 p = player->GetTransform().Position();
    EXPECT_EQ(p, engine::Vector3(4, 1, -2));
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace game::playertest
