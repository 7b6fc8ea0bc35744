#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A local calendar date and wall-clock time, always in the proleptic Gregorian calendar
// whatever the locale.
struct LocalDateTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    // 0 Sunday, 1 Monday ... 6 Saturday.
    int Weekday() const;
    // True Monday to Friday.
    bool IsWeekday() const { return Weekday() >= 1 && Weekday() <= 5; }
    // The English name of the weekday ("Wednesday").
    std::string_view WeekdayName() const;
    // "yyyy-MM-dd".
    std::string DateText() const;
    // "yyyy-MM-dd HH:mm:ss".
    std::string DateTimeText() const;
    // The date and time `seconds` later (or earlier, when negative).
    LocalDateTime PlusSeconds(std::int64_t seconds) const;

    // Reads "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" (a real date, 24-hour time); none
    // for anything else.
    static std::optional<LocalDateTime> Parse(std::string_view text);

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The device's local date and time as the game reads it. By default the system's clock in
// its local time zone; after SetStart, the given moment advancing with the engine's real
// (unscaled) clock from the moment it was set, so a headless run sees time pass frame by frame.
class LocalClock {
public:
    static LocalDateTime Now();
    // Starts the game's local time at `start` (--now).
    static void SetStart(const LocalDateTime& start);
    // Back to the system clock.
    static void UseSystemClock();
    // True after SetStart.
    static bool IsFixedStart();
};

}  // namespace engine
