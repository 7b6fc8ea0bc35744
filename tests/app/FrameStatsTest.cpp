// The run's frame time figures: median, 95th percentile (nearest rank) and worst, and the
// program's --frame-stats line and state dump member.

#include "engine/app/FrameStats.h"
#include "engine/json/Json.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks frame time figures in two ways: known samples go straight into the process-wide recorder
// and its summary is compared with a table, then the game itself runs headless and its error
// output and JSON dump are read. The recorder keeps its samples between calls, so each table row
// must begin with a reset. Times of a real run can't be predicted, so there only the frame count
// and the order of the figures are checked.
struct FrameRun {
    const char* name;
    std::vector<double> ms;
    std::int64_t frames;
    double median, p95, worst;
};

TEST(FrameStatsTest, MedianNinetyFifthPercentileAndWorst) {
    std::vector<double> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(i);  // 1..100 ms: the 95th of 100 is 95
    // With 20 samples the 95th percentile is the 19th smallest (0.95 × 20), still 33, so a single
    // stall shows only in the worst; with 3 or 4 the rank rounds up to the last.
    const FrameRun runs[] = {
        {"none", {}, 0, 0, 0, 0},
        {"one", {16}, 1, 16, 16, 16},
        {"odd, unsorted", {30, 10, 20}, 3, 20, 30, 30},
        {"even: mean of the middle two", {10, 20, 30, 40}, 4, 25, 40, 40},
        {"one stall among steady frames", {33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 500},
         20, 33, 33, 500},
        {"a hundred", hundred, 100, 50.5, 95, 100},
    };
    for (const FrameRun& r : runs) {
        SCOPED_TRACE(r.name);
        engine::FrameStats::Reset();
        // Rows are in milliseconds but Record takes seconds; the tolerances below absorb the
        // rounding of the conversion.
        for (double ms : r.ms) engine::FrameStats::Record(ms / 1000.0);
        const engine::FrameStats::Summary s = engine::FrameStats::Summarize();
        EXPECT_EQ(s.frames, r.frames);
        EXPECT_NEAR(s.medianMs, r.median, 1e-3);
        EXPECT_NEAR(s.p95Ms, r.p95, 1e-3);
        EXPECT_NEAR(s.worstMs, r.worst, 1e-3);
    }
    engine::FrameStats::Reset();
}

TEST(FrameStatsTest, TheProgramPrintsTheFiguresAtExitAndDumpsThem) {
    engine::testing::TempDir data;
    const auto r = engine::testing::RunProgram(
        "leafyard", "--headless --scene MainScene --frames 20 --frame-stats --dump-state --data-dir " + data.Path(),
        "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("leafyard: frames 20, median "), std::string::npos) << r.err;
    const engine::JsonValue dump = engine::Json::Parse(r.out);
    const engine::JsonValue* frames = dump.Find("frames");
    // Fatal, because the pointer is dereferenced next.
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->Find("count")->AsInteger(), 20);
    const float median = frames->Find("medianMs")->AsFloat();
    EXPECT_GT(median, 0.0f);
    EXPECT_LE(median, frames->Find("p95Ms")->AsFloat());
    EXPECT_LE(frames->Find("p95Ms")->AsFloat(), frames->Find("worstMs")->AsFloat());
    // Without the flag there is no line, and the dump still has the figures.
    const auto quiet = engine::testing::RunProgram("leafyard", "--headless --scene MainScene --frames 5 --dump-state --data-dir " +
                                                                   data.Path(),
                                                   "LEAFYARD_ASSETS=" LEAFYARD_TEST_ASSET_DIR);
    EXPECT_EQ(quiet.err.find("leafyard: frames"), std::string::npos);
    // The data folder is reused, yet the count is 5, not 25: figures cover one run.
    EXPECT_EQ(engine::Json::Parse(quiet.out).Find("frames")->Find("count")->AsInteger(), 5);
}

}  // namespace
