// What the game writes into the player record it reads back to the same state, and what it
// could not read back it never writes: edge values, random records, values that are not
// finite, and stored texts that must be kept aside instead of being half read.

#include "tests/player/PlayerTestSupport.h"

#include "game/player/PlayerInfoGuard.h"
#include "tests/support/RandomFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace game::playertest {
namespace {

// These tests check that the text form of a player record and the record in memory carry the same
// state. The plain tests build a PlayerInfo by hand and pass it straight to PlayerManager's
// serialize and deserialize calls, while the fixture tests mostly go through a live player, the
// key-value store and the log. ReadBack does the write, read and second write, and
// ExpectSameRecord compares its result with the input. The store and the log are shared state:
// FreshWorld clears the log but leaves the store, so log checks belong between one FreshWorld and
// the next.
constexpr std::string_view Key = PlayerManager::PlayerInfoPrefsKey;
// Where a stored text goes when it cannot be read. The tests look for it in both directions: it
// must hold the exact text after a failed load and must not exist after a good one.
constexpr std::string_view Backup = PlayerManager::UnreadablePlayerInfoPrefsKey;
using Limits = std::numeric_limits<float>;

// Copies the raw bytes, because a float comparison cannot tell the two zeros apart: 0.0f gives 0
// and -0.0f gives 0x80000000, although 0.0f == -0.0f is true.
std::uint32_t Bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Equal member for member, floats compared bit for bit (so -0 is not 0).
void ExpectSameRecord(const PlayerInfo& a, const PlayerInfo& b) {
    EXPECT_EQ(a, b);
    // The float members are listed by hand, so a float added to PlayerInfo is compared bit for bit
    // only once its pair is added here.
    for (auto [x, y] : {std::pair{a.coinCount, b.coinCount}, std::pair{a.defaultLeafGloat, b.defaultLeafGloat},
                        std::pair{a.collectCooldown, b.collectCooldown}, std::pair{a.moveSpeedBonus, b.moveSpeedBonus},
                        std::pair{a.playerPosition.x, b.playerPosition.x}, std::pair{a.playerPosition.y, b.playerPosition.y},
                        std::pair{a.playerPosition.z, b.playerPosition.z}, std::pair{a.playerRotation.x, b.playerRotation.x},
                        std::pair{a.playerRotation.y, b.playerRotation.y}, std::pair{a.playerRotation.z, b.playerRotation.z}}) {
        EXPECT_EQ(Bits(x), Bits(y)) << x << " read back as " << y;
    }
}

// Writes the record, reads the text and writes the result again. The second text must match the
// first, so saving a loaded record changes nothing. If the read fails, a default record is
// returned; the calling test then goes on and reports a mismatch instead of touching an empty
// optional.
PlayerInfo ReadBack(const PlayerInfo& info) {
    const std::string text = PlayerManager::SerializePlayerInfo(info);
    std::optional<PlayerInfo> back;
    // The assignment sits inside the macro: when the call throws, back stays empty and the next
    // check fails as well.
    EXPECT_NO_THROW(back = PlayerManager::DeserializePlayerInfo(text)) << text;
    EXPECT_TRUE(back.has_value()) << text;
    EXPECT_EQ(PlayerManager::SerializePlayerInfo(back.value_or(PlayerInfo{})), text) << "a second write differs";
    return back.value_or(PlayerInfo{});
}

// One row of a test table: set changes a default record into the state to try. The name is a bare
// pointer, so the string behind it must outlive the row.
struct EdgeCase {
    const char* name;
    std::function<void(PlayerInfo&)> set;
};

TEST(PlayerInfoRoundTrip, EdgeValuesReadBackEqual) {
    // Builds a setter that puts one value into each float member. The value is captured by copy
    // because the setter runs long after this call has returned.
    const auto everyFloat = [](float v) {
        return [v](PlayerInfo& i) {
            i.coinCount = i.defaultLeafGloat = i.collectCooldown = i.moveSpeedBonus = v;
            // The mixed signs put both v and -v into one record; for 0.0f that means 0 and -0 side
            // by side.
            i.playerPosition = {v, -v, v};
            i.playerRotation = {v, v, -v};
        };
    };
    // Pass only values of 0 or more: collectedLeafCount and leafBagRank read back as 0 when
    // negative, so such a record would not come back equal.
    const auto everyInt = [](std::int32_t v) {
        return [v](PlayerInfo& i) {
            i.version = i.continuesCollectLeafRank = i.onceCollectLeafRank = i.rakeLengthRank = i.rakeRadiusRank = v;
            i.rakeStrengthRank = i.blowerLengthRank = i.blowerStrengthRank = i.blowerAccuracyRank = v;
            i.collectedLeafCount = i.maxCollectedLeafCount = i.selectableLeafCount = i.leafBagRank = v;
        };
    };
    std::vector<EdgeCase> cases = {
        {"zero", everyFloat(0.0f)},
        {"negative zero", everyFloat(-0.0f)},
        {"smallest float", everyFloat(Limits::denorm_min())},
        {"smallest normal float", everyFloat(Limits::min())},
        {"largest float", everyFloat(Limits::max())},
        {"lowest float", everyFloat(Limits::lowest())},
        {"0.1", everyFloat(0.1f)},
        {"1e-7", everyFloat(1e-7f)},
        {"a float sum", everyFloat(0.1f * 3.0f)},
        {"largest int", everyInt(std::numeric_limits<std::int32_t>::max())},
        {"zero ints", everyInt(0)},
        {"every flag", [](PlayerInfo& i) {
             i.newStart = i.isUnLockContinuesCollectLeaf = i.isUnLockRake = i.isUnLockLeafBlower = true;
             i.canCreateLeafbag = i.canDash = i.hasToolShedKey = i.hasActiveLeafArea = true;
         }},
        {"empty maps", [](PlayerInfo& i) {
             i.AreaProgressMap.Entries().clear();
             i.ToolSaveMap.Entries().clear();
         }},
        {"every area and tool, last first", [](PlayerInfo& i) {
             auto areas = engine::EnumValues<LeafArea>();
             for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
                 const int n = static_cast<int>(*it);
                 // The numbers depend on the area, so entries that swap places or values show up:
                 // n = 3 gives 300, 3001 and false, n = 2 gives 200, 2001 and true.
                 i.AreaProgressMap.Entries().push_back({*it, AreaProgressInfo{n * 100, n * 1000 + 1, n % 2 == 0}});
             }
             for (ToolType tool : engine::EnumValues<ToolType>()) i.ToolSaveMap.Entries().push_back({tool, ToolSaveInfo{true, 2}});
         }},
        {"entries without a value", [](PlayerInfo& i) {
             // A key without a value is a state of its own and must come back as that, neither
             // dropped nor filled with a default entry.
             i.AreaProgressMap.Entries().push_back({LeafArea::CheKu, std::nullopt});
             i.ToolSaveMap.Entries().push_back({ToolType::Rake, std::nullopt});
         }},
    };
    for (LeafArea area : engine::EnumValues<LeafArea>()) {
        static std::vector<std::string> names;
        names.push_back("active area " + engine::EnumName(area));
        cases.push_back({names.back().c_str(), [area](PlayerInfo& i) {
                             i.hasActiveLeafArea = true;
                             i.activeLeafArea = area;
                         }});
    }
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerInfo info;
        c.set(info);
        ExpectSameRecord(ReadBack(info), info);
    }
}

using engine::testing::AnyFiniteFloat;

TEST(PlayerInfoRoundTrip, RandomValidRecordsReadBackEqual) {
    // The fixed seed repeats the same draws on each run, so the round number in a failure trace is
    // enough to find the record again.
    std::mt19937 random(17);
    // The generator yields 32 unsigned bits, so the cast covers negative values too.
    const auto anyInt = [&] { return static_cast<std::int32_t>(random()); };
    const auto anyBool = [&] { return (random() & 1) != 0; };
    const auto areas = engine::EnumValues<LeafArea>();
    const auto tools = engine::EnumValues<ToolType>();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PlayerInfo info;
        info.version = anyInt();
        info.newStart = anyBool();
        info.isUnLockContinuesCollectLeaf = anyBool();
        info.continuesCollectLeafRank = anyInt();
        info.onceCollectLeafRank = anyInt();
        info.isUnLockRake = anyBool();
        info.rakeLengthRank = anyInt();
        info.rakeRadiusRank = anyInt();
        info.rakeStrengthRank = anyInt();
        info.isUnLockLeafBlower = anyBool();
        info.blowerLengthRank = anyInt();
        info.blowerStrengthRank = anyInt();
        info.blowerAccuracyRank = anyInt();
        info.coinCount = AnyFiniteFloat(random);
        // The remainder is taken before abs, since abs of the lowest int would overflow:
        // -2147483648 % 100000 is -83648, which becomes 83648.
        info.collectedLeafCount = std::abs(anyInt() % 100000);  // counts are never stored below 0
        info.maxCollectedLeafCount = anyInt();
        info.defaultLeafGloat = AnyFiniteFloat(random);
        info.selectableLeafCount = anyInt();
        info.collectCooldown = AnyFiniteFloat(random);
        info.playerPosition = {AnyFiniteFloat(random), AnyFiniteFloat(random), AnyFiniteFloat(random)};
        info.playerRotation = {AnyFiniteFloat(random), AnyFiniteFloat(random), AnyFiniteFloat(random)};
        // Stays within 0 to 2, because the reader turns a negative leafBagRank into 0 and the
        // comparison would fail.
        info.leafBagRank = static_cast<std::int32_t>(random() % 3);
        info.canCreateLeafbag = anyBool();
        info.canDash = anyBool();
        info.moveSpeedBonus = AnyFiniteFloat(random);
        info.hasToolShedKey = anyBool();
        info.hasActiveLeafArea = anyBool();
        info.activeLeafArea = areas[random() % areas.size()];
        // Distinct keys in a random order, some without a value.
        std::vector<LeafArea> areaOrder = areas;
        std::shuffle(areaOrder.begin(), areaOrder.end(), random);
        // Cutting the shuffled list leaves a random choice of distinct keys. The + 1 makes the
        // full length possible: with 3 keys the new size is 0, 1, 2 or 3, so empty and complete
        // maps both occur.
        areaOrder.resize(random() % (areaOrder.size() + 1));
        for (LeafArea area : areaOrder) {
            std::optional<AreaProgressInfo> progress;
            // About one entry in five keeps its key but gets no value.
            if (random() % 5 != 0) progress = AreaProgressInfo{std::abs(anyInt() % 20000), std::abs(anyInt() % 20000), anyBool()};
            info.AreaProgressMap.Entries().push_back({area, progress});
        }
        std::vector<ToolType> toolOrder = tools;
        std::shuffle(toolOrder.begin(), toolOrder.end(), random);
        toolOrder.resize(random() % (toolOrder.size() + 1));
        for (ToolType tool : toolOrder) {
            std::optional<ToolSaveInfo> entry;
            if (random() % 5 != 0) entry = ToolSaveInfo{anyBool(), static_cast<std::int32_t>(random() % 3)};
            info.ToolSaveMap.Entries().push_back({tool, entry});
        }
        ExpectSameRecord(ReadBack(info), info);
    }
}

// A value that cannot be read back never reaches the text: the writer puts the fresh record's
// value in its place and says which member it was.
TEST(PlayerInfoRoundTrip, ValuesTheReaderWouldRefuseAreNeverWritten) {
    const float inf = Limits::infinity();
    const float nan = Limits::quiet_NaN();
    // The name doubles as the text expected right after "PlayerInfo: " in the warning, so it must
    // match the writer's wording, including the number of a bad enumerator or key.
    const std::vector<EdgeCase> cases = {
        {"coinCount", [&](PlayerInfo& i) { i.coinCount = inf; }},
        {"coinCount", [&](PlayerInfo& i) { i.coinCount = nan; }},
        {"defaultLeafGloat", [&](PlayerInfo& i) { i.defaultLeafGloat = -inf; }},
        {"collectCooldown", [&](PlayerInfo& i) { i.collectCooldown = nan; }},
        {"moveSpeedBonus", [&](PlayerInfo& i) { i.moveSpeedBonus = inf; }},
        {"playerPosition", [&](PlayerInfo& i) { i.playerPosition.y = -inf; }},
        {"playerRotation", [&](PlayerInfo& i) { i.playerRotation.z = nan; }},
        {"activeLeafArea 9", [](PlayerInfo& i) {
             i.hasActiveLeafArea = true;
             i.activeLeafArea = static_cast<LeafArea>(9);
         }},
        {"AreaProgressMap entry 9", [](PlayerInfo& i) {
             // A valid entry goes in ahead of the bad one, to show that only the bad one is left
             // out.
             i.AreaProgressMap.Entries().push_back({LeafArea::CheKu, AreaProgressInfo{1, 2, false}});
             i.AreaProgressMap.Entries().push_back({static_cast<LeafArea>(9), AreaProgressInfo{}});
         }},
        {"ToolSaveMap entry -1", [](PlayerInfo& i) { i.ToolSaveMap.Entries().push_back({static_cast<ToolType>(-1), ToolSaveInfo{}}); }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::SetEcho(false);
        // Cleared for each case, because the check below expects exactly one warning.
        engine::Log::Clear();
        PlayerInfo info;
        info.coinCount = 7.0f;
        info.playerPosition = {1, 2, 3};
        c.set(info);
        const std::string text = PlayerManager::SerializePlayerInfo(info);
        EXPECT_EQ(text.find("null"), std::string::npos) << text;
        std::optional<PlayerInfo> back;
        EXPECT_NO_THROW(back = PlayerManager::DeserializePlayerInfo(text)) << text;
        ASSERT_TRUE(back.has_value());
        // The count spans the write and the read, so the writer must warn once and the reader not
        // at all.
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 1u);
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, std::string("PlayerInfo: ") + c.name)) << text;
        EXPECT_TRUE(std::isfinite(back->coinCount) && std::isfinite(back->playerPosition.y) &&
                    std::isfinite(back->playerRotation.z));
        EXPECT_NE(back->activeLeafArea, static_cast<LeafArea>(9));
        // The case with area 9 puts in two entries and gets one back; a case that leaves the map
        // empty must get none.
        EXPECT_EQ(back->AreaProgressMap.Size(), info.AreaProgressMap.Size() > 0 ? 1u : 0u);
        engine::Log::SetEcho(true);
    }
}

using GuardTest = PlayerTest;

// Coins added past the float range end at infinity in memory; the save keeps the last finite
// balance, and the next start reads the record it wrote.
TEST_F(GuardTest, AnInfiniteBalanceIsNotSavedTheRecordKeepsItsLastFiniteValue) {
    PlayerManager* player = MakePlayer();
    player->SetCoin(5.0f);
    // This save puts 5 into the record, the finite balance that the later save has to keep.
    player->SaveGame();
    player->AddCoin(Limits::max());
    // The second add is the one that overflows: 5 plus the largest float still rounds to the
    // largest float, and adding that again gives infinity.
    player->AddCoin(Limits::max());
    ASSERT_TRUE(std::isinf(player->CoinCount()));
    player->GetTransform().SetPosition({Limits::quiet_NaN(), 0, 0});
    player->SaveGame();
    // Has to be checked before FreshWorld, which clears the log.
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "PlayerInfo.coinCount is not finite; the save keeps its last value"));
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "PlayerInfo.playerPosition is not finite"));

    FreshWorld();
    PlayerManager* again = MakePlayer();
    // Without this check, a record that had been set aside as unreadable could go unnoticed.
    EXPECT_FALSE(engine::Prefs::HasKey(Backup));
    EXPECT_EQ(again->CoinCount(), 5.0f);
    // FreshWorld emptied the log, so this counts only warnings from the new player's start.
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Warning), 0u);
}

// Stored values the record cannot hold make the whole record unreadable, kept aside with one
// line naming the member and the reason, instead of reading as infinity or as an area that
// does not exist.
TEST_F(GuardTest, OutOfRangeNumbersAndEnumeratorsMakeTheRecordUnreadable) {
    // Each row pairs a stored text with the reason expected in the log. 3.5e38 fits a double but
    // lies above the largest float, about 3.4e38, while 1e400 is too large even for a double. An
    // empty reason, as in that row, leaves the wording open and checks only the fixed parts of the
    // log lines.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {R"({"coinCount":3.5e38})", "coinCount: number is beyond the 32-bit float range"},
        {R"({"coinCount":-1e39})", "coinCount: number is beyond the 32-bit float range"},
        {R"({"playerPosition":{"x":1.0,"y":4e38,"z":0.0}})", "playerPosition.y: number is beyond the 32-bit float range"},
        {R"({"moveSpeedBonus":1e400})", ""},
        {R"({"activeLeafArea":9})", "activeLeafArea: 9 is not a LeafArea"},
        {R"({"activeLeafArea":-1})", "activeLeafArea: -1 is not a LeafArea"},
        {R"({"AreaProgressMap":{"9":{"CollectedCount":0,"TotalCount":3,"RewardClaimed":false}}})",
         "AreaProgressMap: '9' is not a LeafArea"},
        {R"({"ToolSaveMap":{"0":{"Owned":true,"Level":0}}})", "ToolSaveMap: '0' is not a ToolType"},
        {R"({"junk":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}", "nesting deeper than 256 levels"},
    };
    for (const auto& c : cases) {
        // Shortened because the nesting row is over two million characters long.
        SCOPED_TRACE(c.text.substr(0, 80));
        FreshWorld();
        // Removes the previous row's backup along with its record, so the check of the backup
        // cannot pass on old data.
        engine::Prefs::DeleteAll();
        // The text must be stored before MakePlayer, which brings the player to life and so
        // triggers the load.
        engine::Prefs::SetString(Key, c.text);
        PlayerManager* player = MakePlayer();
        // After a failed load the player runs on a fresh record, which newStart shows.
        EXPECT_TRUE(player->GetPlayerInfo()->newStart);
        EXPECT_EQ(engine::Prefs::GetString(Backup), c.text);
        EXPECT_TRUE(std::isfinite(player->CoinCount()));
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Load PlayerInfo failed: " + c.reason));
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Kept the unreadable player record " + std::string(Key) + " (" +
                                                                         c.reason));
        // The end of the line is checked apart from its start, so it does not matter what stands
        // between an empty reason and the closing bracket.
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, ") under " + std::string(Backup)));
    }
}

// A negative count is raised to 0 and the rest of the record is kept, unlike the numbers and
// enumerators above that make the whole record unreadable.
TEST_F(GuardTest, CountsBelowZeroReadAsZero) {
    engine::Prefs::SetString(Key, R"({"collectedLeafCount":-5,"leafBagRank":-2,)"
                                  R"("AreaProgressMap":{"MenLang":{"CollectedCount":-3,"TotalCount":-1,"RewardClaimed":false}},)"
                                  R"("ToolSaveMap":{"HighLeafBag":{"Owned":false,"Level":-4}}})");
    const std::optional<PlayerInfo> info = PlayerManager::DeserializePlayerInfo(engine::Prefs::GetString(Key));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->collectedLeafCount, 0);
    EXPECT_EQ(info->leafBagRank, 0);
    // The reference points into info, which therefore has to stay alive and unchanged through the
    // checks below.
    const auto& progress = info->AreaProgressMap.Entries().at(0).second;
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(progress->CollectedCount, 0);
    EXPECT_EQ(progress->TotalCount, 0);
    EXPECT_EQ(info->ToolSaveMap.Entries().at(0).second->Level, 0);
}

}  // namespace
}  // namespace game::playertest
