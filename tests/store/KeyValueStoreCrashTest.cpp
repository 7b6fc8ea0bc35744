#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"
#include "tests/store/CrashingVfs.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

// Crashes are real: a forked child works on the file and dies without running a destructor,
// either at a write chosen by CrashingVfs or by SIGKILL at a random moment. The parent then
// opens the file as the next game start would.

namespace {

using engine::KeyValueStore;
using engine::Log;
using engine::LogLevel;
using leafyard::testing::CrashingVfs;
using leafyard::testing::ReadFileBytes;
using leafyard::testing::RunInChild;
using leafyard::testing::TempFolder;
using leafyard::testing::WriteFileBytes;

using Rows = std::map<std::string, std::string>;

// Kills and reaps a forked child at scope exit unless `pid` was cleared after a normal reap.
struct ChildReaper {
    pid_t pid;
    ~ChildReaper() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
};

constexpr int ChildFinished = 0;
constexpr int ChildFailed = 1;

class KeyValueStoreCrashTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    std::string DbPath() const { return _folder.File("leafyard.sqlite3"); }
    void RemoveDatabase() const {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(DbPath() + suffix);
    }
    // Everything a fresh open of the file finds, and whether the open complained.
    Rows Reopen() const {
        Log::Clear();
        auto store = KeyValueStore::Open(DbPath());
        EXPECT_TRUE(store->IsPersistent());
        EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
        Rows rows;
        for (const auto& key : _keys) {
            if (store->HasKey(key)) rows.emplace(key, store->GetString(key));
        }
        return rows;
    }

    TempFolder _folder;
    std::vector<std::string> _keys;  // every key a test may have written
};

TEST_F(KeyValueStoreCrashTest, RestartAfterACrashFindsExactlyWhatWasFlushed) {
    _keys = {"Quillmoor.PlayerInfo.v1", "Quillmoor.LeafWorld.v1.MenLang", "Quillmoor.LeafWorld.v1.Pond", "unflushed"};
    const int exitCode = RunInChild([this] {
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("Quillmoor.PlayerInfo.v1", R"({"coins":3})");
        store->SetString("Quillmoor.LeafWorld.v1.MenLang", std::string(300000, 'm'));
        store->SetString("Quillmoor.LeafWorld.v1.Pond", "pond v1");
        if (!store->Flush()) return ChildFailed;
        store->SetString("Quillmoor.PlayerInfo.v1", R"({"coins":4})");
        if (!store->Flush()) return ChildFailed;
        // Not flushed: none of this may survive.
        store->SetString("Quillmoor.PlayerInfo.v1", R"({"coins":99})");
        store->DeleteKey("Quillmoor.LeafWorld.v1.Pond");
        store->SetString("unflushed", "x");
        static_cast<void>(store.release());  // leak it: the process ends with no destructor, as in a crash
        return ChildFinished;
    });
    ASSERT_EQ(exitCode, ChildFinished);
    EXPECT_TRUE(Reopen() == (Rows{{"Quillmoor.LeafWorld.v1.MenLang", std::string(300000, 'm')},
                              {"Quillmoor.LeafWorld.v1.Pond", "pond v1"},
                              {"Quillmoor.PlayerInfo.v1", R"({"coins":4})"}}));
}

// Seven areas change, one key goes and one comes: a flush cut short at any write must leave the
// whole old state or the whole new one.
TEST_F(KeyValueStoreCrashTest, CrashAtAnyWriteOfAFlushLeavesTheOldStateOrTheNewOne) {
    Rows oldState;
    Rows newState;
    for (int area = 0; area < 7; ++area) {
        const std::string key = "Quillmoor.LeafWorld.v1.Area" + std::to_string(area);
        // New values are longer than old ones, so the flush both reuses and adds pages.
        oldState[key] = std::string(100000 + 20000 * area, static_cast<char>('a' + area));
        newState[key] = std::string(150000 + 20000 * area, static_cast<char>('A' + area));
    }
    oldState["retired"] = "only in the old state";
    newState["added"] = "only in the new state";
    for (const Rows* state : {&oldState, &newState}) {
        for (const auto& entry : *state) _keys.push_back(entry.first);
    }
    {
        auto store = KeyValueStore::Open(DbPath());
        for (const auto& [key, value] : oldState) store->SetString(key, value);
        ASSERT_TRUE(store->Flush());
    }
    const std::string oldFile = ReadFileBytes(DbPath());

    int pipeEnds[2];
    int crashes = 0;
    int newAfterCrash = 0;
    bool finished = false;
    // Each round crashes one write later; the flush plus its checkpoint take a few hundred.
    constexpr int MaximumRounds = 2000;
    for (int crashAt = 1; crashAt <= MaximumRounds && !finished; ++crashAt) {
        RemoveDatabase();
        WriteFileBytes(DbPath(), oldFile);
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const int exitCode = RunInChild([&] {
            ::close(pipeEnds[0]);
            CrashingVfs::Install();
            auto store = KeyValueStore::Open(DbPath());
            store->DeleteKey("retired");
            for (const auto& [key, value] : newState) store->SetString(key, value);
            CrashingVfs::Arm(crashAt);
            if (!store->Flush()) return ChildFailed;
            const char flushed = 'F';
            if (::write(pipeEnds[1], &flushed, 1) != 1) return ChildFailed;
            store->Checkpoint();
            CrashingVfs::Arm(0);
            static_cast<void>(store.release());
            return ChildFinished;
        });
        ::close(pipeEnds[1]);
        char flushed = 0;
        const bool flushReturned = ::read(pipeEnds[0], &flushed, 1) == 1;
        ::close(pipeEnds[0]);
        ASSERT_TRUE(exitCode == CrashingVfs::CrashExitCode || exitCode == ChildFinished) << "exit " << exitCode;
        finished = exitCode == ChildFinished;
        crashes += finished ? 0 : 1;

        const Rows found = Reopen();
        const char* verdict = found == oldState ? "old" : found == newState ? "new" : "mixed";
        if (flushReturned) {
            ASSERT_STREQ(verdict, "new") << "a flush that returned true was lost; crash at write " << crashAt;
        } else {
            ASSERT_STRNE(verdict, "mixed") << "crash at write " << crashAt;
        }
        newAfterCrash += !finished && found == newState ? 1 : 0;
    }
    EXPECT_TRUE(finished) << "the flush never got through " << MaximumRounds << " writes";
    // Crashes before the commit frame leave the old state, those after it (in the checkpoint)
    // the new one; both kinds must have been tried.
    EXPECT_GT(crashes, 20);
    EXPECT_GT(newAfterCrash, 0);
    EXPECT_GT(crashes - newAfterCrash, 0);
    RecordProperty("crash_points", crashes);
    RecordProperty("crash_points_leaving_new_state", newAfterCrash);
}

TEST_F(KeyValueStoreCrashTest, KillAtRandomMomentsLeavesOneWholeSave) {
    constexpr int Areas = 7;
    constexpr std::size_t ValueBytes = 256 * 1024;
    constexpr int Rounds = 12;
    for (int area = 0; area < Areas; ++area) _keys.push_back("Area" + std::to_string(area));
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RemoveDatabase();
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // A failed assertion below returns early; the endless child must not outlive the test.
        ChildReaper reaper{child};
        if (child == 0) {
            ::close(pipeEnds[0]);
            auto store = KeyValueStore::Open(DbPath());
            for (std::uint32_t generation = 1;; ++generation) {
                // Every value carries its generation; the padding makes each save ~1.8 MB.
                std::string value = "generation " + std::to_string(generation) + ";";
                value.resize(ValueBytes, static_cast<char>('a' + generation % 26));
                for (const auto& key : _keys) store->SetString(key, value);
                if (!store->Flush()) ::_exit(ChildFailed);
                if (::write(pipeEnds[1], &generation, sizeof generation) != sizeof generation) ::_exit(ChildFailed);
            }
        }
        ::close(pipeEnds[1]);
        // Let a few saves land, then kill at a moment that drifts across a save's length.
        std::uint32_t lastReported = 0;
        const std::uint32_t target = 2 + static_cast<std::uint32_t>(round % 3);
        while (lastReported < target) {
            ASSERT_EQ(::read(pipeEnds[0], &lastReported, sizeof lastReported), static_cast<ssize_t>(sizeof lastReported));
        }
        ::usleep(static_cast<useconds_t>(round * 700 + 150));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        reaper.pid = -1;
        std::uint32_t generation = 0;
        while (::read(pipeEnds[0], &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation)) lastReported = generation;
        ::close(pipeEnds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own";

        const Rows found = Reopen();
        ASSERT_EQ(found.size(), static_cast<std::size_t>(Areas));
        const std::string first = found.begin()->second;
        for (const auto& [key, value] : found) ASSERT_TRUE(value == first) << key << " is from another save";
        const std::uint32_t onDisk = static_cast<std::uint32_t>(std::stoul(first.substr(std::string("generation ").size())));
        // The save the child reported last, or the one it finished but was killed before reporting.
        EXPECT_TRUE(onDisk == lastReported || onDisk == lastReported + 1) << onDisk << " vs " << lastReported;
    }
}

}  // namespace
