/*
 * Supplies the game's local time, either from the system clock or from a fixed start plus elapsed
 * engine time. SetStart records the start together with the unscaled time at that moment, and Now
 * adds the whole seconds passed since then. Date arithmetic turns the fields into a count of
 * seconds since 1970 and back, with no time zone or daylight saving applied. Parse accepts two
 * fixed-width layouts and checks the ranges before returning a value.
 */
#include "engine/core/LocalClock.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>

// Dates go through std::chrono's civil calendar (days since the epoch and back), so the text
// never depends on the locale's calendar or digits. The fixed start counts whole seconds of
// the engine's unscaled clock: a new world resets that clock, which only ever reads as "no
// time passed yet".

namespace engine {

namespace {

using namespace std::chrono;

// Holding a value is what selects fixed-start mode; g_startUnscaled is read only while it does.
std::optional<LocalDateTime> g_start;
double g_startUnscaled = 0;

year_month_day Ymd(int y, int m, int d) {
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
}

// Expects a valid date. 1970-01-02 01:00:00 gives 1 * 86400 + 3600 = 90000.
std::int64_t ToEpochSeconds(const LocalDateTime& t) {
    const sys_days d = Ymd(t.year, t.month, t.day);
    return static_cast<std::int64_t>(d.time_since_epoch().count()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

LocalDateTime FromEpochSeconds(std::int64_t s) {
    std::int64_t days = s / 86400;
    std::int64_t rest = s % 86400;
    // Integer division truncates toward zero, so moments before 1970 need a borrowed day. For s =
    // -1, days 0 and rest -1 become -1 and 86399, which reads as 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    LocalDateTime t;
    t.year = static_cast<int>(ymd.year());
    t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

// Accepts exactly `count` ASCII digits, with no sign or space, and writes `out` only on success.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    out = v;
    return true;
}

}  // namespace

int LocalDateTime::Weekday() const {
    const sys_days d = Ymd(year, month, day);
    // c_encoding counts from Sunday as 0, matching the order of Names in WeekdayName.
    return static_cast<int>(std::chrono::weekday{d}.c_encoding());
}

std::string_view LocalDateTime::WeekdayName() const {
    static constexpr std::string_view Names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return Names[Weekday()];
}

std::string LocalDateTime::DateText() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string LocalDateTime::DateTimeText() const {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

// Going through seconds carries across every field: 2024-02-28 23:59:59 plus 1 becomes 2024-02-29
// 00:00:00.
LocalDateTime LocalDateTime::PlusSeconds(std::int64_t seconds) const { return FromEpochSeconds(ToEpochSeconds(*this) + seconds); }

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    // The length is checked first because the separator tests below index up to position 16
    // directly.
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':') return std::nullopt;
    if (text.size() == 19 && text[16] != ':') return std::nullopt;
    LocalDateTime t;
    if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day) ||
        !Digits(text, 11, 2, t.hour) || !Digits(text, 14, 2, t.minute)) {
        return std::nullopt;
    }
    if (text.size() == 19 && !Digits(text, 17, 2, t.second)) return std::nullopt;
    // ok() rejects dates missing from the calendar, such as 2023-02-29. Digits cannot yield
    // negatives, so the time fields need only upper limits.
    if (!Ymd(t.year, t.month, t.day).ok() || t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

LocalDateTime LocalClock::Now() {
    if (g_start) {
        // A world made after the start was set began its clock at 0.
        if (Time::UnscaledTime() < g_startUnscaled) g_startUnscaled = 0;
        const double elapsed = Time::UnscaledTime() - g_startUnscaled;
        // Only completed seconds count: set at 12.5 and read at 15.0, elapsed is 2.5 and the
        // result is the start plus 2 seconds.
        return g_start->PlusSeconds(static_cast<std::int64_t>(std::floor(elapsed)));
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    LocalDateTime t;
    // std::tm counts years from 1900 and months from 0.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    return t;
}

void LocalClock::SetStart(const LocalDateTime& start) {
    g_start = start;
    g_startUnscaled = Time::UnscaledTime();
}

// The old g_startUnscaled may stay, as SetStart overwrites it before it is read again.
void LocalClock::UseSystemClock() { g_start.reset(); }

bool LocalClock::IsFixedStart() { return g_start.has_value(); }

}  // namespace engine
