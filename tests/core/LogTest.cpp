/*
 * Checks that the log keeps lines with their level, searches and counts them by level, drops old
 * lines at a limit and echoes to standard error. Log is used through static calls, so its lines
 * and settings outlast a single test; the fixture resets part of them, and a test that changes
 * more puts it back itself.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>

using engine::Log;
using engine::LogLevel;

namespace {

class LogTest : public ::testing::Test {
protected:
    // Runs before each test. The minimum echo level is not reset here, so whoever changes it has
    // to restore it.
    LogTest() {
        Log::SetEcho(false);
        Log::Clear();
    }
};

TEST_F(LogTest, LinesReadBackInOrderWithTheirLevel) {
    Log::Info("yard loaded");
    Log::Warning("bag almost full");
    Log::Error("rake missing");
    Log::Write(LogLevel::Info, "direct");
    const auto& lines = Log::Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].text, "yard loaded");
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[1].text, "bag almost full");
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(lines[2].text, "rake missing");
    EXPECT_EQ(lines[3].text, "direct");
}

TEST_F(LogTest, ContainsAndCountLookAtOneLevel) {
    Log::Warning("bag almost full");
    Log::Error("bag torn");
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "almost"));
    // The word is in the log, but only in a warning: a search must not look across levels.
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "almost"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "torn"));
    EXPECT_EQ(Log::Count(LogLevel::Warning), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_EQ(Log::Count(LogLevel::Info), 0u);
    Log::Clear();
    EXPECT_TRUE(Log::Lines().empty());
    EXPECT_FALSE(Log::Contains(LogLevel::Error, "torn"));
}

TEST_F(LogTest, KeptLinesStayUnderTheLimitAndTheNewestSurvive) {
    // Ten lines past the limit, enough to force one drop and then show that adding goes on
    // normally.
    const std::size_t total = Log::KeptLineLimit + 10;
    for (std::size_t i = 0; i < total; ++i) Log::Info("line " + std::to_string(i));
    // At the limit the oldest half goes: 10000 kept, half dropped, 10 more added.
    EXPECT_EQ(Log::Lines().size(), Log::KeptLineLimit / 2 + 10);
    EXPECT_EQ(Log::Lines().back().text, "line " + std::to_string(total - 1));
    EXPECT_EQ(Log::Lines().front().text, "line " + std::to_string(Log::KeptLineLimit / 2));
}

TEST_F(LogTest, EchoGoesToStandardErrorOnly) {
    Log::SetEcho(true);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Log::Warning("to stderr");
    // Reading the captured text also ends the capture, so this comes before the checks to let
    // their failure messages through.
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    Log::SetEcho(false);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("to stderr"), std::string::npos);
    EXPECT_NE(err.find("warning"), std::string::npos);
}

TEST_F(LogTest, MinimumEchoLevelQuietsLowerLevelsButKeepsTheirLines) {
    Log::SetEcho(true);
    // The threshold filters the echo only; the quiet line must still be stored, as the last check
    // shows.
    Log::SetMinimumEchoLevel(LogLevel::Error);
    ::testing::internal::CaptureStderr();
    Log::Info("quiet");
    Log::Error("loud");
    const std::string err = ::testing::internal::GetCapturedStderr();
    Log::SetEcho(false);
    Log::SetMinimumEchoLevel(LogLevel::Info);
    EXPECT_EQ(err.find("quiet"), std::string::npos);
    EXPECT_NE(err.find("loud"), std::string::npos);
    EXPECT_TRUE(Log::Contains(LogLevel::Info, "quiet"));
}

}  // namespace
