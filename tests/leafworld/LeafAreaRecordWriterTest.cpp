// The area records of a save written in pieces on worker threads: the same bytes as writing
// each area whole on one thread, whatever the thread count and piece size, with the leaves
// that break a list in odd places (collected ones, ones in flight, poses that are not finite,
// areas without leaves); and through the leaf world, the same stored texts from a save on one
// thread and on several, and a save whose store cannot write still reported and kept.

#include "tests/leafworld/LeafWorldTestSupport.h"

#include "game/leafworld/LeafAreaRecordWriter.h"
#include "game/leafworld/LeafWorldRecordText.h"
#include "tests/support/FileSizeLimit.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <span>
#include <stop_token>
#include <thread>

namespace game::leafworldtest {
namespace {

using engine::Prefs;

// 20,000 leaves over three areas, interleaved (enough for eight threads), with every kind of
// leaf a record treats apart.
struct LeafArray {
    std::vector<LeafEntity> leaves;
    std::vector<std::int32_t> porch, driveway, garage;

    LeafArray() {
        constexpr int Count = 20000;
        leaves.resize(Count);
        for (int i = 0; i < Count; ++i) {
            LeafEntity& leaf = leaves[static_cast<std::size_t>(i)];
            const float f = static_cast<float>(i);
            leaf.position = engine::Vector3(f * 0.37f - 400.0f, 0.01f * static_cast<float>(i % 7), 1.0f / (1.0f + f));
            leaf.rotation = engine::Quaternion(std::cos(f), 0.0f, std::sin(f) * 1e-6f, -std::sin(f));
            leaf.runtimeIndex = i % 11 == 0 ? -1 : i;
            leaf.isCollected = i % 5 == 0 || (i >= 1200 && i < 1700);
            leaf.isCollecting = i % 13 == 0;
            // A run of poses that are not finite, longer than the small pieces below.
            if (i >= 2000 && i < 2040) leaf.position.y = std::numeric_limits<float>::quiet_NaN();
            if (i % 97 == 0) leaf.rotation.w = std::numeric_limits<float>::infinity();
            (i % 3 == 0 ? porch : i % 3 == 1 ? driveway : garage).push_back(i);
        }
    }
    std::vector<LeafAreaRecordWriter::Area> Areas() const {
        return {{LeafArea::MenLang, porch}, {LeafArea::GongJuPeng, {}}, {LeafArea::CheDao, driveway}, {LeafArea::CheKu, garage}};
    }
};

TEST(LeafAreaRecordWriterTest, PiecesOnSeveralThreadsJoinToTheBytesOfOneAreaAfterTheOther) {
    const LeafArray yard;
    const std::vector<LeafAreaRecordWriter::Area> areas = yard.Areas();
    std::vector<std::string> expected;
    std::vector<std::size_t> expectedLeftOut;
    for (const LeafAreaRecordWriter::Area& area : areas) {
        std::string text;
        expectedLeftOut.push_back(LeafWorldRecordText::AppendAreaRecord(text, area.area, yard.leaves, area.leafIndices));
        expected.push_back(std::move(text));
    }
    ASSERT_GT(expectedLeftOut[0] + expectedLeftOut[2] + expectedLeftOut[3], 40u);

    struct Case {
        int threads;
        std::size_t pieceLeaves;
    };
    const Case cases[] = {{1, LeafAreaRecordWriter::PieceLeaves}, {1, 7},   {3, 1},    {4, 7},   {8, 64},
                          {8, 999},                               {16, 13}, {0, 100}, {2, 1000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, pieces of " << c.pieceLeaves);
        const std::vector<LeafAreaRecordWriter::Written> written =
            LeafAreaRecordWriter::Write(areas, yard.leaves, c.threads, c.pieceLeaves);
        ASSERT_EQ(written.size(), areas.size());
        for (std::size_t a = 0; a < areas.size(); ++a) {
            EXPECT_TRUE(written[a].text == expected[a]) << "area " << a << ": " << written[a].text.size() << " bytes against "
                                                       << expected[a].size();
            EXPECT_EQ(written[a].leftOut, expectedLeftOut[a]) << "area " << a;
        }
    }

    // And the joined text is a record that reads back: every finite pose, the collected ids.
    const std::vector<LeafAreaRecordWriter::Written> written = LeafAreaRecordWriter::Write(areas, yard.leaves, 4, 7);
    const std::optional<LeafAreaWorldSaveInfo> porch = LeafWorldRecordText::Read(written[0].text);
    ASSERT_TRUE(porch.has_value());
    EXPECT_EQ(porch->leafCount, static_cast<std::int32_t>(yard.porch.size()));
    EXPECT_EQ(porch->leafPoses.size() + written[0].leftOut, yard.porch.size());
    const std::optional<LeafAreaWorldSaveInfo> shed = LeafWorldRecordText::Read(written[1].text);
    ASSERT_TRUE(shed.has_value());
    EXPECT_EQ(shed->leafCount, 0);
    EXPECT_TRUE(shed->leafPoses.empty());
    EXPECT_TRUE(LeafAreaRecordWriter::Write({}, yard.leaves, 4).empty());
}

// Forks a child that writes the areas again within `seconds` and compares its texts with
// `before`; says how the child ended.
::testing::AssertionResult AForkedChildWritesTheSame(std::span<const LeafAreaRecordWriter::Area> areas,
                                                     std::span<const LeafEntity> leaves,
                                                     const std::vector<LeafAreaRecordWriter::Written>& before,
                                                     unsigned seconds) {
    const pid_t child = fork();
    if (child < 0) return ::testing::AssertionFailure() << "fork failed";
    if (child == 0) {
        alarm(seconds);  // a write waiting for helpers or locks that are not there ends the child by SIGALRM
        const std::vector<LeafAreaRecordWriter::Written> after = LeafAreaRecordWriter::Write(areas, leaves, 8, 64);
        bool same = after.size() == before.size();
        for (std::size_t a = 0; same && a < after.size(); ++a) same = after[a].text == before[a].text;
        _exit(same ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "the child was not waited for";
    if (!WIFEXITED(status)) {
        return ::testing::AssertionFailure() << "the child was ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    if (WEXITSTATUS(status) != 0) return ::testing::AssertionFailure() << "the child wrote other texts";
    return ::testing::AssertionSuccess();
}

// The helping threads wait between calls; a process forked from one that has them has none,
// and its writes must neither wait for them nor come out different.
TEST(LeafAreaRecordWriterTest, AProcessForkedAfterWritesWritesTheSameTextsWithoutItsHelpers) {
    const LeafArray yard;
    const std::vector<LeafAreaRecordWriter::Area> areas = yard.Areas();
    const std::vector<LeafAreaRecordWriter::Written> before = LeafAreaRecordWriter::Write(areas, yard.leaves, 8, 64);
    EXPECT_TRUE(AForkedChildWritesTheSame(areas, yard.leaves, before, 20));
    // And the parent's helpers still take part.
    EXPECT_TRUE(LeafAreaRecordWriter::Write(areas, yard.leaves, 3, 64)[2].text == before[2].text);
}

// A fork in the middle of another thread's save copies its locks held: the child's first
// save must not wait for threads that are not there.
TEST(LeafAreaRecordWriterTest, AProcessForkedDuringAnotherThreadsWriteStillWrites) {
    const LeafArray yard;
    const std::vector<LeafAreaRecordWriter::Area> areas = yard.Areas();
    const std::vector<LeafAreaRecordWriter::Written> before = LeafAreaRecordWriter::Write(areas, yard.leaves, 8, 64);
    std::atomic<int> writes = 0;
    const std::jthread saver([&](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            LeafAreaRecordWriter::Write(areas, yard.leaves, 8, 16);
            ++writes;
        }
    });
    // Forks at several points of a write: a write's start, a fifth of the way in, and so on.
    const auto started = std::chrono::steady_clock::now();
    while (writes < 3) std::this_thread::yield();
    const auto oneWrite = (std::chrono::steady_clock::now() - started) / 3;
    for (int fork = 0; fork < 10; ++fork) {
        const int seen = writes;
        while (writes == seen) std::this_thread::yield();
        std::this_thread::sleep_for(oneWrite * (fork % 5) / 5);
        EXPECT_TRUE(AForkedChildWritesTheSame(areas, yard.leaves, before, 5)) << "fork " << fork;
    }
}

using engine::testing::FileSizeLimit;

// Three areas of 5,000 leaves or more each, so a save cuts every one into several pieces.
class RecordWriterYardTest : public LeafWorldTest {
protected:
    YardSetup Setup(int threads) const {
        YardSetup setup;
        setup.grid = FlatGrid({0, 0, 0}, 4, 25, 25);
        const LeafArea areas[] = {LeafArea::MenLang, LeafArea::CheDao, LeafArea::QianYuan};
        for (int i = 0; i < 16000; ++i) {
            setup.leaves.push_back(Leaf(0.5f + static_cast<float>(i % 199) * 0.49f, 0.5f + static_cast<float>(i / 199) * 1.2f,
                                        areas[(i / 7) % 3], i % 2, 0.001f * static_cast<float>(i % 17)));
        }
        setup.manager = [threads](LeafManager& m) { m.saveThreads = threads; };
        return setup;
    }
    // Collects some leaves of each area and moves others, as play does.
    static void Play(LeafManager& m) {
        for (std::size_t i = 0; i < m.AllLeaves().size(); i += 37) m.TryCompleteCollectLeaf(&m.AllLeaves()[i]);
        for (std::size_t i = 5; i < m.AllLeaves().size(); i += 53) {
            LeafEntity& leaf = m.AllLeaves()[i];
            m.SetLeafPose(&leaf, static_cast<int>(i), leaf.position + engine::Vector3(0.125f, 0.0f, -0.3f),
                          engine::Quaternion(0.9f, 0.1f, 0.3f, -0.2f));
        }
    }
    std::map<std::string, std::string> SaveAndRead(int threads) {
        Yard yard = Build(Setup(threads));
        RunFrames(1);
        Play(*yard.manager);
        yard.player->SaveGame();
        std::map<std::string, std::string> texts;
        for (const LeafArea area : yard.manager->GetLeafAreasInRuntimeLeaves()) {
            const std::string key = LeafManager::GetLeafWorldAreaPrefsKey(area);
            texts[key] = engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"))->GetString(key);
            EXPECT_EQ(texts[key], LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(area)))
                << key << " with " << threads << " threads";
        }
        FreshWorld();
        Prefs::DeleteAll();
        Prefs::Flush();
        return texts;
    }
};

TEST_F(RecordWriterYardTest, ASaveOnSeveralThreadsStoresTheTextsOfASaveOnOne) {
    const std::map<std::string, std::string> alone = SaveAndRead(1);
    ASSERT_EQ(alone.size(), 3u);
    for (const auto& [key, text] : alone) EXPECT_GT(text.size(), 5000u * 100u) << key;
    for (const int threads : {2, 4, 8}) {
        EXPECT_TRUE(SaveAndRead(threads) == alone) << threads << " threads";
    }
}

TEST_F(RecordWriterYardTest, ASaveTheStoreCannotWriteIsReportedAndWrittenByTheNextSave) {
    Yard yard = Build(Setup(4));
    RunFrames(1);
    yard.player->SaveGame();
    ASSERT_TRUE(store->Checkpoint());
    Play(*yard.manager);
    {
        // The file and its log are a few megabytes; a save of every area cannot fit in one.
        FileSizeLimit limit(1024 * 1024);
        if (!limit.Applied()) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE here";
        engine::Log::Clear();
        yard.player->SaveGame();
    }
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, "stay pending for the next save"));
    EXPECT_TRUE(store->HasPendingChanges());
    // Nothing changed since, and yet the next save writes what the failed one could not.
    const std::uint64_t serialized = yard.manager->AreaRecordsSerialized();
    yard.player->SaveGame();
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(yard.manager->AreaRecordsSerialized(), serialized);
    for (const LeafArea area : yard.manager->GetLeafAreasInRuntimeLeaves()) {
        const std::string key = LeafManager::GetLeafWorldAreaPrefsKey(area);
        EXPECT_TRUE(engine::KeyValueStore::Open(dir.File("leafyard.sqlite3"))->GetString(key) ==
                    LeafManager::SerializeLeafAreaWorldSave(yard.manager->CaptureLeafAreaWorldSave(area)))
            << key;
    }
}

}  // namespace
}  // namespace game::leafworldtest
