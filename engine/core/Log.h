#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// The engine log: information, warning and error lines. Lines go to standard error (never to
// standard output, which --dump-state owns) and are kept in memory so tests can read them back.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Lines written since the last Clear (at most KeptLineLimit; older ones are dropped).
    static const std::vector<LogLine>& Lines();
    static void Clear();
    // True when some kept line of this level contains `fragment`.
    static bool Contains(LogLevel level, std::string_view fragment);
    static std::size_t Count(LogLevel level);

    // Mirror to standard error (on by default; tests may turn it off to keep output short).
    static void SetEcho(bool echo);
    static void SetMinimumEchoLevel(LogLevel level);

    static constexpr std::size_t KeptLineLimit = 10000;  // oldest half dropped when reached
};

}  // namespace engine
