// Leaf-world records that the game wrote it reads back (edge values, random records, a large
// area); records it cannot read are kept aside with one line naming the key and the reason;
// poses that are not finite never reach a save; and boxes far outside the grid, from a stored
// position near the float limit, find no cells instead of wild ones.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "game/leafworld/LeafGridRuntime.h"
#include "game/leafworld/LeafWorldRecordText.h"
#include "tests/support/RandomFloats.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace game::leafworldtest {
namespace {

using engine::Prefs;
using engine::Vector3;
using Limits = std::numeric_limits<float>;

std::string Key(LeafArea area) { return LeafManager::GetLeafWorldAreaPrefsKey(area); }

std::uint32_t Bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void ExpectSameRecord(const LeafAreaWorldSaveInfo& a, const LeafAreaWorldSaveInfo& b) {
    ASSERT_EQ(a, b);
    for (std::size_t i = 0; i < a.leafPoses.size(); ++i) {
        const auto& p = a.leafPoses[i];
        const auto& q = b.leafPoses[i];
        const float left[] = {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w};
        const float right[] = {q.position.x, q.position.y, q.position.z, q.rotation.x, q.rotation.y, q.rotation.z, q.rotation.w};
        for (int k = 0; k < 7; ++k) ASSERT_EQ(Bits(left[k]), Bits(right[k])) << "pose " << i << " value " << k;
    }
}

// Writes the record, reads the text and writes the result again; both texts must match, so a value
// that changes on the way shows even before the caller compares records. The checks are EXPECTs
// because gtest's ASSERT macros cannot be used in a function that returns a value.
LeafAreaWorldSaveInfo ReadBack(const LeafAreaWorldSaveInfo& record) {
    const std::string text = LeafWorldRecordText::Write(record);
    std::optional<LeafAreaWorldSaveInfo> back;
    // Only the first 200 characters go into a failure message, as the text of a large record holds
    // 50,000 poses.
    EXPECT_NO_THROW(back = LeafWorldRecordText::Read(text)) << text.substr(0, 200);
    EXPECT_TRUE(back.has_value());
    if (back) {
        EXPECT_EQ(LeafWorldRecordText::Write(*back), text) << "a second write differs";
    }
    // If reading failed, an empty record goes back instead of an unset optional being
    // dereferenced; the failure is already recorded above.
    return back.value_or(LeafAreaWorldSaveInfo{});
}

// Puts v and -v into both the position and the rotation, so each edge value is tried with both
// signs. The rotation is not of unit length: a reader that normalised it would fail the bit
// comparison.
LeafPoseSaveInfo Pose(std::int32_t id, float v) {
    return LeafPoseSaveInfo{id, PlayerInfoVector3(v, -v, v), PlayerInfoQuaternion(v, v, -v, v)};
}

TEST(LeafWorldRecordRoundTrip, EdgeValuesReadBackEqual) {
    // Zeros of both signs, the smallest subnormal and normal floats, both ends of the finite
    // range, and decimals with no exact binary form, which need enough digits in the text to come
    // back as the same float.
    const float values[] = {0.0f,           -0.0f,          Limits::denorm_min(), Limits::min(), Limits::max(),
                            Limits::lowest(), 0.1f,          1e-7f,                0.1f * 3.0f,   -123456.78f};
    for (const float v : values) {
        SCOPED_TRACE(v);
        LeafAreaWorldSaveInfo record;
        record.leafArea = LeafArea::QianYuan;
        record.leafCount = 2;
        // Ids run up to 2147483647 although leafCount is 2: reading a record is not expected to
        // check ids against the count.
        record.collectedLeafIds = {std::numeric_limits<std::int32_t>::max(), 0};
        record.leafPoses = {Pose(0, v), Pose(std::numeric_limits<std::int32_t>::max(), v)};
        ExpectSameRecord(ReadBack(record), record);
    }
    for (LeafArea area : engine::EnumValues<LeafArea>()) {
        SCOPED_TRACE(engine::EnumName(area));
        LeafAreaWorldSaveInfo record;  // every area, empty lists
        record.leafArea = area;
        ExpectSameRecord(ReadBack(record), record);
    }
    // The largest area of the yard and then some: 50,000 leaves, every third collected.
    LeafAreaWorldSaveInfo many;
    many.leafArea = LeafArea::GongJuPeng;
    many.leafCount = 50000;
    // Collects 0, 3, … 49998, which is 16,667 ids, and spreads positions out to about 18,500.
    for (std::int32_t i = 0; i < 50000; ++i) {
        if (i % 3 == 0) many.collectedLeafIds.push_back(i);
        many.leafPoses.push_back(Pose(i, static_cast<float>(i) * 0.37f));
    }
    ExpectSameRecord(ReadBack(many), many);
}

using engine::testing::AnyFiniteFloat;

TEST(LeafWorldRecordRoundTrip, RandomValidRecordsReadBackEqual) {
    // The fixed seed makes a failing round come back on the next run, and the trace below names
    // it.
    std::mt19937 random(1717);
    const auto areas = engine::EnumValues<LeafArea>();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        LeafAreaWorldSaveInfo record;
        // The cast takes the whole 32-bit range, so about half of the versions, counts and ids are
        // negative (4294967295 becomes -1). They must survive the round trip too.
        record.version = static_cast<std::int32_t>(random());
        record.leafArea = areas[random() % areas.size()];
        record.leafCount = static_cast<std::int32_t>(random());
        const std::size_t poses = random() % 40;
        for (std::size_t i = 0; i < poses; ++i) {
            const auto id = static_cast<std::int32_t>(random());
            if (random() % 2) record.collectedLeafIds.push_back(id);
            record.leafPoses.push_back(LeafPoseSaveInfo{
                id, PlayerInfoVector3(AnyFiniteFloat(random), AnyFiniteFloat(random), AnyFiniteFloat(random)),
                PlayerInfoQuaternion(AnyFiniteFloat(random), AnyFiniteFloat(random), AnyFiniteFloat(random),
                                     AnyFiniteFloat(random))});
        }
        ExpectSameRecord(ReadBack(record), record);
    }
}

// A porch leaf (0) and three driveway leaves (1..3) on a 10 × 10 grid of 2 m cells.
class RecordGuardTest : public LeafWorldTest {
protected:
    // Builds the same yard on whatever the store holds and runs the first frame. Since FreshWorld
    // leaves the store alone, a second call sees what an earlier one saved.
    Yard Start() {
        YardSetup setup;
        setup.grid = FlatGrid({0, 0, 0}, 2, 10, 10);
        setup.leaves = {Leaf(1, 1, LeafArea::MenLang), Leaf(1, 11, LeafArea::CheDao), Leaf(2, 11, LeafArea::CheDao),
                        Leaf(3, 11, LeafArea::CheDao)};
        Yard yard = Build(setup);
        RunFrames(1);
        return yard;
    }
    // Leaves a real save behind and then drops the world, so the next Start has to work from the
    // store. The log is emptied as well.
    void SaveOnce() {
        Yard yard = Start();
        yard.player->SaveGame();
        FreshWorld();
    }
};

// Each case makes a good save, replaces the driveway's record with bad text and starts again. The
// leaves must stand as authored, the bad text must be kept unchanged, and the log must hold
// exactly one line about it.
TEST_F(RecordGuardTest, RecordsItCannotReadAreKeptAsideWithTheKeyAndTheReason) {
    // The capital X is a placeholder. It occurs once, and the search is case-sensitive, so the "x"
    // keys are not touched.
    const std::string pose = R"({"leafId":1,"position":{"x":X,"y":0.0,"z":11.0},"rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0}})";
    const auto withX = [&](const std::string& x) {
        std::string p = pose;
        p.replace(p.find('X'), 1, x);
        return R"({"version":1,"leafArea":2,"leafCount":3,"collectedLeafIds":[1],"leafPoses":[)" + p + "]}";
    };
    // 1e39 and -3.5e38 fit a double but not a float, whose limit is about 3.4e38; 1e400 fits
    // neither and must give the same reason. inf and nan are not JSON at all, while null is JSON
    // but no number. The deeply nested text must be refused at the depth limit instead of being
    // followed 100,000 levels down.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {R"({"version":1,"leafArea":99,"collectedLeafIds":[1],"leafPoses":[]})", "unknown area 99"},
        {R"({"leafArea":-1})", "unknown area -1"},
        {withX("1e39"), "number beyond the 32-bit float range"},
        {withX("-3.5e38"), "number beyond the 32-bit float range"},
        {withX("1e400"), "number beyond the 32-bit float range"},
        {withX("inf"), "expected a number"},
        {withX("nan"), "expected a number"},
        {withX("null"), "expected a number"},
        {R"({"leafArea":2,"junk":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "nesting deeper than 256 levels"},
        {R"({"version":1,"leafArea":3,"collectedLeafIds":[1],"leafPoses":[]})", "it names area CheKu, which has no leaves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        // The last case's world goes first, then all its keys, so a ".unreadable" entry found
        // below can only come from this case.
        FreshWorld();
        Prefs::DeleteAll();
        SaveOnce();
        // Replaced after the save, so only this area's record is bad and the player's own record
        // stays readable.
        Prefs::SetString(Key(LeafArea::CheDao), c.text);
        Yard yard = Start();
        // Most of the records list leaf 1 as collected, so a record applied in part before being
        // refused would show here.
        for (int i = 1; i < 4; ++i) EXPECT_FALSE(yard.manager->AllLeaves()[static_cast<std::size_t>(i)].isCollected);
        EXPECT_EQ(yard.manager->AllLeaves()[1].position, Vector3(1, 0, 11));  // as authored
        EXPECT_EQ(Prefs::GetString(Key(LeafArea::CheDao) + ".unreadable"), c.text);
        std::size_t lines = 0;
        for (const auto& line : engine::Log::Lines()) {
            if (line.text.find("Leaf world record of area CheDao is unreadable") == std::string::npos) continue;
            ++lines;
            EXPECT_NE(line.text.find(c.reason), std::string::npos) << line.text;
            EXPECT_NE(line.text.find("kept under " + Key(LeafArea::CheDao) + ".unreadable"), std::string::npos) << line.text;
        }
        EXPECT_EQ(lines, 1u);
        EXPECT_FALSE(yard.player->GetPlayerInfo()->newStart && !yard.player->HasSave());  // the player record stands
    }
}

// A pose that is not finite (a physics or raking fault) is refused: the leaf keeps its last
// pose, and a pose that got in some other way is left out of the save, never written as null.
TEST_F(RecordGuardTest, PosesThatAreNotFiniteNeverReachASave) {
    Yard yard = Start();
    std::span<LeafEntity> leaves = yard.manager->AllLeaves();
    // A good pose away from the authored (2, 0, 11) comes first; otherwise keeping the last pose
    // could not be told from falling back to the authored one.
    yard.manager->SetLeafPose(&leaves[2], 2, {4, 0, 12}, engine::Quaternion(1, 0, 0, 0));
    // One bad value in the position, then one in the rotation: both parts have to be checked.
    yard.manager->SetLeafPose(&leaves[2], 2, {Limits::quiet_NaN(), 0, 12}, engine::Quaternion(1, 0, 0, 0));
    yard.manager->SetLeafPose(&leaves[2], 2, {4, 0, 12}, engine::Quaternion(Limits::infinity(), 0, 0, 0));
    EXPECT_EQ(leaves[2].position, Vector3(4, 0, 12));
    std::size_t refused = 0;
    // Adds 1 for each matching line. Two in all means one per refused pose and none for the good
    // one.
    for (const auto& line : engine::Log::Lines()) refused += line.text.find("not finite") != std::string::npos;
    EXPECT_EQ(refused, 2u);
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning, "Leaf 2 was given a pose that is not finite; it keeps its last pose"));

    // Written straight into the leaf, not through SetLeafPose, so only the save itself can still
    // stop it.
    leaves[3].position.x = Limits::infinity();  // past every check
    yard.manager->SetLeafPose(&leaves[1], 1, {6, 0, 12}, engine::Quaternion(1, 0, 0, 0));  // the area needs saving
    yard.player->SaveGame();
    const std::string text = Prefs::GetString(Key(LeafArea::CheDao));
    EXPECT_EQ(text.find("null"), std::string::npos) << text;
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Warning,
                                      "Leaf world record of area CheDao: 1 poses that are not finite were left out"));

    // Reads the save back: leaving out one pose must not make the record unreadable or lose the
    // others. Leaf 3, with no stored pose, returns to its authored place.
    FreshWorld();
    Yard again = Start();
    EXPECT_FALSE(Prefs::HasKey(Key(LeafArea::CheDao) + ".unreadable"));
    EXPECT_EQ(again.manager->AllLeaves()[2].position, Vector3(4, 0, 12));
    EXPECT_EQ(again.manager->AllLeaves()[1].position, Vector3(6, 0, 12));
    EXPECT_EQ(again.manager->AllLeaves()[3].position, Vector3(3, 0, 11));  // authored
}

// Converting a float outside the int range, or NaN, to int is undefined in C++, and NaN fails
// every ordered comparison, so a plain clamp may let it through. The grid here covers x 0..8 and z
// 0..6.
TEST(LeafGridFarBoxes, BoxesBeyondTheFloatRangeFindNoCells) {
    const LeafGridData data = FlatGrid({0, 0, 0}, 2, 4, 3);
    std::vector<LeafEntity> leaves(3);
    leaves[0].position = {1, 0, 1};
    leaves[1].position = {Limits::infinity(), 0, 1};
    leaves[2].position = {Limits::quiet_NaN(), 0, Limits::quiet_NaN()};
    LeafGridRuntime grid;
    grid.Initialize(&data, leaves, 1);
    // -1 marks a leaf that belongs to no cell.
    EXPECT_EQ(leaves[1].gridCellIndex, -1);
    EXPECT_EQ(leaves[2].gridCellIndex, -1);
    // Still finite, but adding it to itself passes the float limit of about 3.4e38 and gives
    // infinity.
    const float big = 3e38f;
    const float inf = Limits::infinity();
    const float nan = Limits::quiet_NaN();
    const engine::Bounds boxes[] = {
        engine::Bounds({big, 0, big}, {5, 5, 5}),           // a player stored at 3e38
        engine::Bounds({big, 0, big}, {big, big, big}),     // whose region overflowed
        engine::Bounds({inf, 0, 0}, {1, 1, 1}),
        engine::Bounds({0, 0, 0}, {inf, inf, inf}),        // inf - inf corners: NaN
        engine::Bounds({nan, 0, nan}, {1, 1, 1}),
        engine::Bounds::FromMinMax({-inf, 0, -inf}, {inf, 0, inf}),
    };
    std::vector<std::int32_t> results;
    for (const engine::Bounds& box : boxes) {
        int minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        grid.GetCellRange(box, minX, maxX, minZ, maxZ);
        // maxX below minX means an empty range, which is accepted. Any other range must stay
        // within the 4 columns and 3 rows, as the box without bounds may well cover the whole
        // grid.
        if (maxX >= minX) {
            EXPECT_TRUE(minX >= 0 && maxX < 4 && minZ >= 0 && maxZ < 3) << minX << " " << maxX << " " << minZ << " " << maxZ;
        }
        grid.QueryLeaves(box, results, true);
        // Results are indices into the three leaves, so anything outside 0..2 would read past the
        // array.
        for (std::int32_t i : results) EXPECT_TRUE(i >= 0 && i < 3);
    }
}

}  // namespace
}  // namespace game::leafworldtest
