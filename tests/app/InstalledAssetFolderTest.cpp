#include "engine/app/App.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A program in <root>/bin finds an installed layout's assets in <root>/share/leafyard, and only
// when that folder really holds scenes.
TEST(InstalledAssetFolder, FoundBesideTheProgramsFolderOnlyWithItsScenes) {
    struct Case {
        const char* name;
        bool makeShare;   // <root>/share/leafyard exists
        bool makeScenes;  // ... with a scenes/ folder in it
        bool expected;
    };
    const Case cases[] = {
        {"installed layout", true, true, true},
        {"empty share folder", true, false, false},
        {"build tree (no share folder)", false, false, false},
    };
    for (const Case& c : cases) {
        engine::testing::TempDir dir;
        const fs::path root = fs::path(dir.Path()) / "prefix";
        fs::create_directories(root / "bin");
        if (c.makeShare) fs::create_directories(root / "share" / "leafyard");
        if (c.makeScenes) fs::create_directories(root / "share" / "leafyard" / "scenes");

        // SDL reports the program's folder with a trailing separator.
        const std::string found = engine::InstalledAssetFolder((root / "bin").string() + "/");
        if (c.expected) {
            EXPECT_EQ(found, fs::weakly_canonical(root / "share" / "leafyard").string()) << c.name;
        } else {
            EXPECT_EQ(found, "") << c.name;
        }
    }
    EXPECT_EQ(engine::InstalledAssetFolder(""), "");
}

}  // namespace
