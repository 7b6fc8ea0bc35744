/*
 * Stores log lines in one shared state and echoes them to standard error. Info, Warning and Error
 * all pass through Write, which trims the list, appends the line and then decides on the echo. The
 * queries scan the kept lines only, so trimmed or cleared lines no longer count.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine {

namespace {
struct LogState {
    std::vector<LogLine> lines;
    bool echo = true;
    LogLevel minimumEcho = LogLevel::Info;
};
LogState& State() {
    // Built on first use, so logging also works during the start-up of other static objects.
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "";
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (s.lines.size() >= KeptLineLimit) {
        // At 10000 lines the first 5000 go at once, which avoids shifting the whole vector on
        // every later write. References to earlier lines become invalid.
        s.lines.erase(s.lines.begin(), s.lines.begin() + static_cast<std::ptrdiff_t>(KeptLineLimit / 2));
    }
    s.lines.push_back({level, std::string(text)});
    // The level filter affects the echo alone; the line has been kept already.
    if (s.echo && level >= s.minimumEcho) {
        // A string_view need not end in a null character, so the length is passed as the
        // precision.
        std::fprintf(stderr, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }
void Log::Clear() { State().lines.clear(); }

bool Log::Contains(LogLevel level, std::string_view fragment) {
    for (const auto& line : State().lines) {
        if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::size_t Log::Count(LogLevel level) {
    std::size_t n = 0;
    for (const auto& line : State().lines) n += line.level == level ? 1 : 0;
    return n;
}

void Log::SetEcho(bool echo) { State().echo = echo; }
void Log::SetMinimumEchoLevel(LogLevel level) { State().minimumEcho = level; }

}  // namespace engine
