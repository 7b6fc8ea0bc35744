// Saves survive the game being killed at any moment. The real game runs headless with
// --save-every, each save changing every record (the balance counts the saves and the first
// leaf of every area is lifted to that height); it is killed with SIGKILL after a random,
// seeded time. After every kill the file must pass SQLite's integrity check, and it must hold
// one whole save: the last one the game reported, or the one it was writing (never a mix of
// two, never an older one, never none once one was reported). Every few kills, and after the
// last, the game itself starts on the file and finds that save.
//
// The suite runs 20 kills; LEAFYARD_CRASH_KILLS=200 (scripts/crash-test) runs the full test,
// LEAFYARD_CRASH_SEED picks another sequence of moments.

#include "engine/json/Json.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>

namespace engine {
namespace {

using testing::TempDir;

const char* const AreaNames[] = {"MenLang", "LanQiuChang", "CheDao", "CheKu", "RuKou", "QianYuan", "GongJuPeng"};

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

std::string Slurp(const std::string& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The number of the last "saved K" line, 0 when there is none.
long LastReportedSave(const std::string& out) {
    long last = 0;
    std::istringstream lines(out);
    std::string word;
    long n = 0;
    while (lines >> word) {
        if (word == "saved" && lines >> n) last = n;
    }
    return last;
}

// What one file holds, read the way the next start reads it.
struct FileState {
    std::string integrity;
    bool hasPlayer = false;
    float coins = -1;
    std::vector<float> marks;  // per area with a record: the first leaf's height
    std::string problem;
};

std::string Query(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement, 0);
        if (value) text = reinterpret_cast<const char*>(value);
    } else {
        text = std::string("query failed: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return text;
}

std::string ValueOf(sqlite3* db, const std::string& key, bool& found) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    found = false;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) {
        found = true;
        text.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return text;
}

FileState ReadFile(const std::string& path) {
    FileState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        state.problem = "cannot open the file";
        sqlite3_close(db);
        return state;
    }
    state.integrity = Query(db, "PRAGMA integrity_check");
    if (Query(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'") == "1") {
        try {
            bool found = false;
            const std::string player = ValueOf(db, "Quillmoor.PlayerInfo.v1", found);
            if (found) {
                state.hasPlayer = true;
                state.coins = Json::Parse(player).Find("coinCount")->AsFloat();
            }
            for (const char* area : AreaNames) {
                const std::string record = ValueOf(db, std::string("Quillmoor.LeafWorld.v1.") + area, found);
                if (!found) continue;
                const JsonValue tree = Json::Parse(record);
                state.marks.push_back(tree.Find("leafPoses")->AsArray().at(0).Find("position")->Find("y")->AsFloat());
            }
        } catch (const std::exception& e) {
            state.problem = std::string("a record cannot be read: ") + e.what();
        }
    }
    sqlite3_close(db);
    return state;
}

TEST(SaveCrash, KilledAtRandomMomentsTheFileAlwaysHoldsOneWholeRecentSave) {
    const long kills = EnvNumber("LEAFYARD_CRASH_KILLS", 20);
    std::mt19937 random(static_cast<std::mt19937::result_type>(EnvNumber("LEAFYARD_CRASH_SEED", 17)));
    TempDir data;
    const std::string file = data.File("leafyard.sqlite3");
    const std::string game = std::string(LEAFYARD_TEST_BIN_DIR) + "/leafyard";
    float lastMark = 0;  // the save the file held after the previous kill (0: none yet)
    long integrityFailures = 0, mixed = 0, lost = 0, starts = 0;
    // A first start of a new game saves by itself (the journal it opens once is marked seen).
    // That save carries no marks, so it is made before the kills begin and taken as the
    // starting point: a kill before the first marked save leaves exactly it.
    {
        const auto first = testing::RunProgram("leafyard", "--headless --scene MainScene --frames 5 --data-dir " + data.Path());
        ASSERT_EQ(first.exitCode, 0) << first.err;
    }
    const FileState baseline = ReadFile(file);
    ASSERT_EQ(baseline.problem, "");
    for (long kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill + 1));
        const std::string out = data.File("out.txt");
        std::fflush(nullptr);  // or the child's freopen writes this process's pending output again
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::freopen(out.c_str(), "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execl(game.c_str(), game.c_str(), "--headless", "--scene", "MainScene", "--frames", "1000000", "--save-every",
                    "2", "--data-dir", data.Path().c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Start-up takes about 0.15 s and a save about 15 ms: kill anywhere from before the
        // first save to a few dozen saves in.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 700)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the game ended before it was killed";

        const long reported = LastReportedSave(Slurp(out));
        const FileState state = ReadFile(file);
        if (state.integrity != "ok" && std::filesystem::exists(file)) {
            ++integrityFailures;
            ADD_FAILURE() << "integrity check: " << state.integrity;
        }
        ASSERT_EQ(state.problem, "");
        // One save throughout: the player record and every area record carry the same mark.
        bool whole = true;
        for (const float m : state.marks) whole = whole && m == state.coins;
        if (state.hasPlayer && state.marks.size() != 7) whole = false;
        if (!state.hasPlayer && !state.marks.empty()) whole = false;
        if (state.hasPlayer && state.coins == baseline.coins && state.marks == baseline.marks) whole = true;
        if (!whole) {
            ++mixed;
            ADD_FAILURE() << "the records come from different saves (balance " << state.coins << ")";
        }
        // The reported save or the one in flight, counted on from what the run started with.
        const float held = state.hasPlayer ? state.coins : 0.0f;
        const float reportedMark = lastMark + static_cast<float>(reported);
        if (held != reportedMark && held != reportedMark + 1) {
            ++lost;
            ADD_FAILURE() << "the file holds save " << held << "; the game had reported " << reportedMark;
        }
        lastMark = held;

        // Now and then, and at the end, the game itself starts on the file and finds the save.
        if (kill % 5 == 4 || kill + 1 == kills) {
            ++starts;
            const auto r = testing::RunProgram("leafyard", "--headless --scene MainScene --frames 2 --dump-state --data-dir " + data.Path());
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
            const JsonValue dump = Json::Parse(r.out);
            EXPECT_EQ(dump.Find("player")->Find("coinCount")->AsFloat(), held);
        }
    }
    std::printf("crash test: %ld kills, %ld integrity failures, %ld mixed saves, %ld lost saves, %ld starts checked\n", kills,
                integrityFailures, mixed, lost, starts);
}

}  // namespace
}  // namespace engine
