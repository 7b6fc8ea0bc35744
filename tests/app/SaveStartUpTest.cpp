// The game program started on saves that one bad value has spoiled: it starts (never crashes,
// and never again), keeps what it cannot read aside with one line naming the key and the
// reason, and reads everything else. A folder it cannot write still loads its save; a last
// save that cannot be written makes the run fail.

#include "engine/json/Json.h"
#include "engine/store/KeyValueStore.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace engine {
namespace {

using testing::RunProgram;
using testing::TempDir;

constexpr const char* PlayerKey = "Quillmoor.PlayerInfo.v1";
constexpr const char* PorchKey = "Quillmoor.LeafWorld.v1.MenLang";

std::string SaveFile(const TempDir& data) { return data.File("leafyard.sqlite3"); }

std::string YardRun(const TempDir& data, const std::string& extra = "") {
    return "--headless --scene MainScene --frames 4 --dump-state --data-dir " + data.Path() + " " + extra;
}

// The first run leaves a whole save behind (the game saves when it quits).
void FirstRun(const TempDir& data) {
    const auto r = RunProgram("leafyard", YardRun(data));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(KeyValueStore::Open(SaveFile(data))->HasKey(PlayerKey));
}

void Edit(const TempDir& data, const std::function<void(KeyValueStore&)>& edit) {
    auto store = KeyValueStore::Open(SaveFile(data));
    edit(*store);
    ASSERT_TRUE(store->Flush());
}

// `member` of a stored JSON record replaced by raw text.
std::string WithMember(const std::string& record, const std::string& member, const std::string& raw) {
    const std::string key = "\"" + member + "\":";
    const std::size_t at = record.find(key);
    if (at == std::string::npos) return record;
    const std::size_t from = at + key.size();
    std::size_t to = from;
    int depth = 0;
    for (; to < record.size(); ++to) {
        const char c = record[to];
        if (c == '{' || c == '[') ++depth;
        if (c == '}' || c == ']') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ',' && depth == 0) break;
    }
    return record.substr(0, from) + raw + record.substr(to);
}

TEST(SaveStartUp, SpoiledValuesNeverCrashTheStartAndAreKeptAsideWithTheirReason) {
    struct Case {
        const char* name;
        const char* key;
        std::function<std::string(const std::string&)> spoil;
        const char* keptAs;  // none: the record stays readable
        const char* line;
    };
    const Case cases[] = {
        {"a player position near the float limit", PlayerKey,
         [](const std::string& t) { return WithMember(t, "playerPosition", R"({"x":3.0e+38,"y":0.6,"z":-8.5})"); }, nullptr,
         nullptr},
        {"100,000 nested brackets in an area record", PorchKey,
         [](const std::string& t) { return "{\"junk\":" + std::string(100000, '[') + std::string(100000, ']') + "," + t.substr(1); },
         "Quillmoor.LeafWorld.v1.MenLang.unreadable",
         "Leaf world record of area MenLang is unreadable (nesting deeper than 256 levels"},
        {"1,000,000 nested brackets in the player record", PlayerKey,
         [](const std::string& t) { return "{\"junk\":" + std::string(1000000, '[') + std::string(1000000, ']') + "," + t.substr(1); },
         "Quillmoor.PlayerInfo.v1.unreadable", "Load PlayerInfo failed: nesting deeper than 256 levels"},
        {"a coin balance beyond the float range", PlayerKey, [](const std::string& t) { return WithMember(t, "coinCount", "3.5e38"); },
         "Quillmoor.PlayerInfo.v1.unreadable", "Load PlayerInfo failed: coinCount: number is beyond the 32-bit float range"},
        {"an active area of 9", PlayerKey, [](const std::string& t) { return WithMember(t, "activeLeafArea", "9"); },
         "Quillmoor.PlayerInfo.v1.unreadable", "Load PlayerInfo failed: activeLeafArea: 9 is not a LeafArea"},
        {"an area record of area 99", PorchKey, [](const std::string& t) { return WithMember(t, "leafArea", "99"); },
         "Quillmoor.LeafWorld.v1.MenLang.unreadable", "Leaf world record of area MenLang is unreadable (unknown area 99"},
        {"a leaf pose beyond the float range", PorchKey,
         [](const std::string& t) {
             const std::size_t at = t.find("\"x\":");
             return t.substr(0, at) + "\"x\":1e39" + t.substr(t.find(',', at));
         },
         "Quillmoor.LeafWorld.v1.MenLang.unreadable", "number beyond the 32-bit float range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        FirstRun(data);
        std::string spoiled;
        Edit(data, [&](KeyValueStore& store) {
            spoiled = c.spoil(store.GetString(c.key));
            store.SetString(c.key, spoiled);
        });
        // Twice: the first start keeps the text aside and saves over it; the second must not
        // find anything left to trip on.
        for (int start = 0; start < 2; ++start) {
            const auto r = RunProgram("leafyard", YardRun(data));
            ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
            EXPECT_NO_THROW(Json::Parse(r.out));
            if (start == 0 && c.line) {
                EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err.substr(0, 2000);
            }
            if (start == 1) {
                EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err.substr(0, 2000);
            }
        }
        auto store = KeyValueStore::Open(SaveFile(data));
        if (c.keptAs) {
            EXPECT_EQ(store->GetString(c.keptAs), spoiled);
        } else {
            EXPECT_FALSE(store->HasKey(std::string(PlayerKey) + ".unreadable"));
        }
    }
}

TEST(SaveStartUp, ASceneFileNestedTooDeeplyIsAnErrorNamingTheFile) {
    TempDir assets, data;
    assets.WriteFile("scenes/Deep.json", "{\"objects\":[],\"junk\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}");
    const auto r = RunProgram("leafyard", "--headless --frames 3 --scene Deep --assets " + assets.Path() + " --data-dir " + data.Path());
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("Deep.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nesting deeper than 256 levels"), std::string::npos) << r.err;
}

// As root the folder's mode does not stop anyone, so the game runs as nobody then.
std::string AsUnprivileged() {
    if (::geteuid() != 0) return "";
    if (!std::filesystem::exists("/usr/bin/setpriv")) return "";
    return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups";
}

TEST(SaveStartUp, AFolderThatCannotBeWrittenStillLoadsItsSave) {
    if (::geteuid() == 0 && AsUnprivileged().empty()) GTEST_SKIP() << "running as root without setpriv";
    TempDir data;
    FirstRun(data);
    Edit(data, [](KeyValueStore& store) {
        store.SetString(PlayerKey, WithMember(store.GetString(PlayerKey), "coinCount", "12.5"));
        // A leaf-world record is long: the store keeps such values in the file, not in memory,
        // and a save opened read-only must still read them.
        const std::string porch = "Quillmoor.LeafWorld.v1.MenLang";
        store.SetString(porch, WithMember(store.GetString(porch), "collectedLeafIds", "[0,1,2]"));
    });
    namespace fs = std::filesystem;
    fs::permissions(SaveFile(data), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(data.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string before = KeyValueStore::Open(SaveFile(data))->GetString(PlayerKey);

    const auto r = RunProgram("leafyard", YardRun(data), AsUnprivileged().empty() ? "" : AsUnprivileged());
    fs::permissions(data.Path(), fs::perms::owner_all);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonValue dump = Json::Parse(r.out);
    EXPECT_EQ(dump.Find("player")->Find("coinCount")->AsFloat(), 12.5f);
    EXPECT_EQ(dump.Find("leafWorld")->Find("perArea")->Find("MenLang")->Find("collected")->AsInteger(), 3);
    EXPECT_NE(r.err.find("it is loaded read-only and progress will not be kept"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
    EXPECT_EQ(KeyValueStore::Open(SaveFile(data))->GetString(PlayerKey), before);
}

TEST(SaveStartUp, ALastSaveThatCannotBeWrittenFailsTheRun) {
    TempDir data;
    // A file size limit of half a megabyte: the store is made, the yard's 5 MB save cannot be
    // written.
    const auto r = RunProgram("leafyard", YardRun(data), "ulimit -f 1000;");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("[error] The last save could not be written"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace engine
