#pragma once

#include "engine/core/LocalClock.h"
#include "game/platform/AdCalendar.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// When an interstitial or the reward chest may be offered: by the local clock (working time
// and rest time), the holiday calendar, the device's city and two cooldowns. The ad bridge
// owns one and asks it with the local time and its real-time clock; the rules themselves keep
// no clock, so each answer follows from its arguments and the state below.
class AdGating {
public:
    // The listed cities, compared exactly with the looked-up one.
    static constexpr std::array<std::string_view, 10> PinBiAddress{
        "北京市", "上海市", "深圳市", "东莞市", "广州市", "厦门市", "长沙市", "武汉市", "杭州市", "南京市"};
    static constexpr std::string_view UnknownCity = "未知城市";
    // The city lookup waits this long for its answer.
    static constexpr float LookupTimeoutSeconds = 2.0f;
    // Intervals below this count as this.
    static constexpr float MinimumInterval = 0.01f;

    // ---- settings and state (scene values until a lookup or request changes them)
    float switchInterstitialInterval = 30;    // least seconds between two gated interstitials
    float nativeAutoInterval = 30;            // least seconds between two native pop-ups
    double lastSwitchInterstitialTime = -999; // real seconds of the last gated interstitial
    double lastNativeAutoTime = -999;         // real seconds of the last native pop-up
    bool blackFwhiteT = true;                 // city flag: false when the city is listed
    std::string currentCity{UnknownCity};     // city of the last good lookup
    std::string GetjsonText;                  // body of the last good lookup (never logged)

    // The calendar the rules go by; none means no holidays and no make-up days.
    void SetCalendar(std::shared_ptr<const AdCalendar> calendar) { _calendar = std::move(calendar); }
    const AdCalendar* Calendar() const { return _calendar.get(); }

    // True in rest time, false in working time (8:00 to 18:59 on weekdays that are not
    // holidays, and on make-up days).
    bool IsNative(const engine::LocalDateTime& now);
    // True Monday to Friday from 7:00 to 18:59, holidays or not.
    bool IsWorkDayAdBlockTime(const engine::LocalDateTime& now) const;
    // The city flag must be true, and neither the weekday block time nor rest time.
    bool CanShowAd(const engine::LocalDateTime& now);
    // True before 2026-06-06 18:00:00.
    static bool InTimeRange(const engine::LocalDateTime& now);
    // True while fewer than nativeAutoInterval seconds passed since the last native pop-up.
    bool IsNativeAutoOnCooldown(double realNow) const;

    // The gated interstitial: true when it may go to the host, and then its cooldown starts.
    bool TakeGatedInterstitial(const engine::LocalDateTime& now, double realNow);
    // The native pop-up: true when it may go to the host, and then its cooldown starts.
    bool TakeNativeAutoPopup(double realNow);
    // The chest may be offered on this channel (the ad-free build is the caller's test).
    bool MayOfferChest(const engine::LocalDateTime& now, std::string_view channel);

    // ---- the city lookup
    enum class LookupResult { Listed, NotListed, Failed };
    // Reads one finished lookup. A failed request, a cut body, or a body that is not an
    // object with a `data.city` string counts as failed: the flag goes true and the city
    // stays. Otherwise the city is taken and the flag set by the list.
    LookupResult ApplyLookup(bool requestFailed, bool truncated, const std::string& body);
    // The URL asked for an endpoint address ("<address>/getIp"), or none with the reason when
    // the address is not https (plain http only on a loopback host) or is not a plain
    // scheme://host[:port][/path] address.
    static std::optional<std::string> LookupUrl(std::string_view address, std::string* why = nullptr);

private:
    float Interval(float setting) const { return setting < MinimumInterval ? MinimumInterval : setting; }

    std::shared_ptr<const AdCalendar> _calendar;
    bool _initTime = false;  // the first IsNative logs the calendar's year
};

}  // namespace game
