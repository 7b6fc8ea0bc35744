// The baked-leaf sidecar: what is written reads back exactly, and a truncated or damaged
// file is refused with a message naming it, failing the scene that uses it (and the game
// program with exit code 2).

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "engine/app/SceneFile.h"
#include "engine/app/SceneManager.h"
#include "game/leafworld/LeafBakedData.h"
#include "tests/support/RunProgram.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

namespace game::leafworldtest {
namespace {

// Round-trips a small leaf sidecar through LeafBakedData, then damages the file on disk and checks
// how reading fails. The fixture writes an intact file before each test. The truncation and damage
// tests keep those bytes in memory, write altered copies over the file and collect the error text
// through ReadError. The last test takes a halved file further, through a scene load in this
// process and through the game program in a second one.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Reads raw bytes up to the end-of-stream iterator that the empty braces make, so no whitespace is
// skipped. A file that can't be opened gives an empty vector.
std::vector<unsigned char> ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file, so a shorter copy leaves no old tail behind. The temporary stream
// closes at the end of the statement, which flushes the bytes before a test reads them.
void WriteBytes(const std::string& file, const std::vector<unsigned char>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SidecarTest : public LeafWorldTest {
protected:
    SidecarTest() {
        leaves = {Leaf(1.5f, -2.25f, LeafArea::MenLang, 0, 0.125f), Leaf(-7, 3, LeafArea::GongJuPeng, 3),
                  BakedLeafRecord({4, 5, 6}, engine::math::AngleAxis(77, engine::math::Up), 0.33f, 2, LeafArea::QianYuan)};
        grid = FlatGrid({-2, 0.5f, -1}, 1.5f, 3, 2);
        // The cells differ on purpose: one with a missing sample, one without ground, one with a
        // single sample and one with a tilted normal. A reader that assumed uniform cells would
        // fail the round trip.
        grid.cells[1].heightSamples[4] = NaN;
        grid.cells[2].hasGround = false;
        grid.cells[3].heightSampleAxis = 1;
        // One sample here instead of nine is why the truncation test counts 5 × 9 + 1 = 46
        // samples.
        grid.cells[3].heightSamples = {0.75f};
        grid.cells[4].averageNormal = {0.1f, 0.9f, 0};
        file = dir.File("scenes/Yard.leaves.bin");
        LeafBakedData::WriteFile(file, leaves, grid);
    }
    // The message a read of the (damaged) file fails with; empty when it reads.
    std::string ReadError() const {
        try {
            LeafBakedData::ReadFile(file);
        } catch (const engine::AssetError& e) {
            return e.what();
        }
        return {};
    }

    std::vector<BakedLeafRecord> leaves;
    LeafGridData grid;
    std::string file;
};

TEST_F(SidecarTest, WhatIsWrittenReadsBackExactly) {
    const std::shared_ptr<LeafBakedData> data = LeafBakedData::ReadFile(file);
    // Stops here on a size mismatch, since the loop below indexes both lists.
    ASSERT_EQ(data->Leaves().size(), leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) EXPECT_EQ(data->Leaves()[i], leaves[i]) << i;
    const LeafGridData& read = data->grid;
    ASSERT_TRUE(read.IsValid());
    EXPECT_EQ(read.origin, grid.origin);
    EXPECT_EQ(read.cellSize, grid.cellSize);
    EXPECT_EQ(read.columns, 3);
    EXPECT_EQ(read.rows, 2);
    EXPECT_EQ(read.worldBounds, grid.worldBounds);
    for (std::size_t c = 0; c < grid.cells.size(); ++c) {
        const LeafGridCellData& a = grid.cells[c];
        const LeafGridCellData& b = read.cells[c];
        EXPECT_EQ(b.index, a.index);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.z, a.z);
        EXPECT_EQ(b.bounds, a.bounds);
        EXPECT_EQ(b.centerHeight, a.centerHeight);
        EXPECT_EQ(b.averageNormal, a.averageNormal);
        EXPECT_EQ(b.hasGround, a.hasGround) << c;
        EXPECT_EQ(b.heightSampleAxis, a.heightSampleAxis) << c;
        ASSERT_EQ(b.heightSamples.size(), a.heightSamples.size()) << c;
        // Compares bytes because NaN is unequal to itself, so comparing the floats would fail on
        // cell 1. The size check above keeps memcmp inside both buffers.
        EXPECT_EQ(std::memcmp(b.heightSamples.data(), a.heightSamples.data(), a.heightSamples.size() * sizeof(float)), 0) << c;
    }
    EXPECT_TRUE(std::isnan(read.cells[1].heightSamples[4]));  // a missing sample stays missing

    // A sidecar without a grid reads as no grid.
    LeafBakedData::WriteFile(file, leaves, LeafGridData{});
    EXPECT_FALSE(LeafBakedData::ReadFile(file)->grid.IsValid());
    EXPECT_EQ(LeafBakedData::ReadFile(file)->Leaves().size(), 3u);
}

TEST_F(SidecarTest, ATruncatedFileIsRefusedNamingTheFile) {
    const std::vector<unsigned char> whole = ReadBytes(file);
    // 96 header bytes, 3 × 36 of leaves, 6 × 68 of cells, 5 × 9 + 1 samples of 4, 8 checksum.
    ASSERT_EQ(whole.size(), 96u + 3 * 36 + 6 * 68 + 46 * 4 + 8);
    // Nothing, inside the header, one byte short of it, the header alone, 5 bytes into the second
    // leaf (137), and the last checksum byte missing (803 of 804).
    const std::size_t cuts[] = {0, 10, 95, 96, 96 + 36 + 5, whole.size() - 1};
    for (const std::size_t cut : cuts) {
        WriteBytes(file, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        const std::string error = ReadError();
        EXPECT_NE(error.find(file), std::string::npos) << cut << ": " << error;
        EXPECT_NE(error.find("truncated"), std::string::npos) << cut << ": " << error;
    }
}

TEST_F(SidecarTest, ADamagedFileIsRefusedSayingWhy) {
    const std::vector<unsigned char> whole = ReadBytes(file);
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* says;
    };
    // Overwrites four bytes in the machine's own byte order, at an offset counted from the start
    // of the file.
    const auto putU32 = [](std::vector<unsigned char>& b, std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // Header edits must give their own message, not a checksum mismatch, although the stored
    // checksum isn't updated. The cell count of 7 contradicts the 3 × 2 grid, and the record size
    // of 40 contradicts the 36 bytes of a leaf.
    const Case cases[] = {
        {"a flipped bit in a leaf", [](auto& b) { b[96 + 40] ^= 0x10; }, "checksum mismatch"},
        {"a flipped bit in a height", [&](auto& b) { b[b.size() - 20] ^= 0x01; }, "checksum mismatch"},
        {"a changed checksum", [](auto& b) { b.back() ^= 0xFF; }, "checksum mismatch"},
        {"another magic", [](auto& b) { b[0] = 'X'; }, "not a leaf sidecar"},
        {"a later version", [&](auto& b) { putU32(b, 8, 2); }, "format version 2"},
        {"a byte too many", [](auto& b) { b.push_back(0); }, "corrupt"},
        {"more cells than the grid has", [&](auto& b) { putU32(b, 24, 7); }, "corrupt header (grid"},
        {"a huge leaf count", [&](auto& b) { putU32(b, 16, 0xFFFFFFF0u); }, "corrupt header (counts)"},
        {"another record size", [&](auto& b) { putU32(b, 20, 40); }, "corrupt header (record sizes)"},
    };
    for (const Case& c : cases) {
        // Each case starts from the intact bytes, so damage doesn't add up.
        std::vector<unsigned char> bytes = whole;
        c.damage(bytes);
        WriteBytes(file, bytes);
        const std::string error = ReadError();
        EXPECT_NE(error.find(file), std::string::npos) << c.name << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(SidecarTest, ASceneWithABrokenSidecarFailsToLoadLikeAnyBrokenAsset) {
    dir.WriteFile("scenes/Yard.json", R"({"objects": [{"name": "LeafManager", "components": [
        {"type": "LeafManager", "fields": {"bakedLeafData": "scenes/Yard.leaves"}}]}]})");
    // Intact, it loads and the leaf world takes its leaves.
    engine::SceneManager::LoadNow(*world, "Yard");
    LeafManager* manager = LeafManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->AllLeaves().size(), 3u);
    EXPECT_TRUE(manager->GridRuntime() && manager->GridRuntime()->IsValid());

    FreshWorld();
    // Without this, data cached by the intact load could stand in for the damaged file.
    engine::Assets::ClearCache();
    std::vector<unsigned char> bytes = ReadBytes(file);
    // Half of 804 is 402: the header and leaves (204 bytes) are complete, and the cut falls in the
    // third cell record.
    bytes.resize(bytes.size() / 2);
    WriteBytes(file, bytes);
    try {
        engine::SceneManager::LoadNow(*world, "Yard");
        // A load that succeeds throws nothing, so it has to be failed explicitly.
        ADD_FAILURE() << "the scene loaded";
    } catch (const engine::SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
    }

    // The game program says so in one line and stops with exit code 2.
    const engine::testing::ProgramResult run = engine::testing::RunProgram(
        "leafyard", "--headless --frames 1 --assets " + dir.Path() + " --scene Yard --data-dir " + dir.File("data"),
        "SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null");
    // The program ran on the same halved file, still on disk.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("Yard.leaves.bin: truncated"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace game::leafworldtest
