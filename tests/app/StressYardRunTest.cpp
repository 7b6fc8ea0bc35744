// `leafyard --stress-leaves N`: the yard with N leaves is baked once into the user's cache,
// with a progress line, and loaded from there on this run and the next ones.

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
namespace {

using testing::RunProgram;
using testing::TempDir;

std::vector<std::string> CachedYards(const std::string& cache) {
    std::vector<std::string> names;
    const std::filesystem::path folder = std::filesystem::path(cache) / "leafyard" / "stress-yards";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    return names;
}

TEST(StressYardRun, TheYardIsBakedOnceIntoTheCacheAndLoadedFromThere) {
    TempDir data, cache;
    const std::string environment = "env XDG_CACHE_HOME=" + cache.Path();
    const std::string args = "--headless --frames 3 --dump-state --data-dir " + data.Path();

    const auto first = RunProgram("leafyard", args + " --stress-leaves 5000", environment);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.err.find("baking a yard of 5000 leaves into " + cache.Path()), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("baked 5000 leaves"), std::string::npos) << first.err;
    // Straight into the yard: the dump counts the stress yard's leaves.
    EXPECT_NE(first.out.find(R"("leafWorld":{"leaves":5000,)"), std::string::npos) << first.out.substr(0, 400);
    const std::vector<std::string> baked = CachedYards(cache.Path());
    ASSERT_EQ(baked.size(), 1u);
    EXPECT_TRUE(baked[0].starts_with("5000-")) << baked[0];

    const auto again = RunProgram("leafyard", args + " --stress-leaves 5000", environment);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.err.find("baking"), std::string::npos) << again.err;  // loaded, not baked
    EXPECT_NE(again.out.find(R"("leafWorld":{"leaves":5000,)"), std::string::npos);
    EXPECT_EQ(CachedYards(cache.Path()), baked);

    // Another count is another yard. A bake of it that was stopped halfway (its process is
    // gone) is not loaded but baked again, and cleared away.
    const std::string sceneHash = baked[0].substr(baked[0].find('-'));
    const std::string abandoned = cache.Path() + "/leafyard/stress-yards/6000" + sceneHash + ".partial-999999999";
    std::filesystem::create_directories(abandoned + "/scenes");
    const auto other = RunProgram("leafyard", args + " --stress-leaves 6000", environment);
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.err.find("baking a yard of 6000 leaves"), std::string::npos) << other.err;
    EXPECT_NE(other.out.find(R"("leafWorld":{"leaves":6000,)"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_EQ(CachedYards(cache.Path()).size(), 2u);
    // Without the flag the shipped yard plays.
    const auto shipped = RunProgram("leafyard", args + " --scene MainScene", environment);
    ASSERT_EQ(shipped.exitCode, 0) << shipped.err;
    EXPECT_NE(shipped.out.find(R"("leafWorld":{"leaves":38000,)"), std::string::npos);
}

TEST(StressYardRun, ABadLeafCountFailsWithOneLineAndExitTwo) {
    TempDir data, cache;
    for (const char* value : {"0", "-5", "many", "20000001"}) {
        const auto r = RunProgram("leafyard", std::string("--headless --frames 1 --stress-leaves ") + value + " --data-dir " + data.Path(),
                                  "env XDG_CACHE_HOME=" + cache.Path());
        EXPECT_EQ(r.exitCode, 2) << value << "\n" << r.err;
        EXPECT_NE(r.err.find("--stress-leaves needs a number of leaves"), std::string::npos) << r.err;
        EXPECT_TRUE(CachedYards(cache.Path()).empty());
    }
}

}  // namespace
}  // namespace engine
