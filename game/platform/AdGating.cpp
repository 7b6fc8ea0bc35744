/*
 * Decides when ads may appear, from the local time, an optional calendar, a city flag and two
 * cooldown stamps. ApplyLookup turns the answer of the city lookup, whose address LookupUrl
 * builds, into blackFwhiteT; CanShowAd needs that flag true, while TakeGatedInterstitial and
 * MayOfferChest need it false. IsNative supplies the split between working hours and all other
 * time. The Take methods stamp the time when they return true, so a successful call uses up the
 * turn.
 */
#include "game/platform/AdGating.h"

#include "engine/core/Log.h"
#include "engine/json/Json.h"

#include <algorithm>
#include <cctype>

// The calendar is looked up with each date's own year, so a run that goes past New Year uses
// the new year's dates, and a year the calendar does not list falls back to the weekday and
// hour rule. The lookup body carries the device's public address, so only the city is ever
// written to the log.

namespace game {

namespace {

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 as a dotted quad.
    if (!host.starts_with("127.")) return false;
    int parts = 0;
    std::size_t i = 0;
    // Running on at i == size gives a text ending in a dot one last, empty part, which is refused;
    // after a normal last part, i is size + 1 and the loop ends.
    while (i <= host.size()) {
        const std::size_t end = std::min(host.find('.', i), host.size());
        const std::string_view part = host.substr(i, end - i);
        // Three digits at most keep value at 999 or below, so it cannot overflow before the range
        // check.
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        i = end + 1;
    }
    return parts == 4;
}

bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

// True outside working hours: nights, weekends and listed holidays. _initTime only limits one log
// line to the first call.
bool AdGating::IsNative(const engine::LocalDateTime& now) {
    engine::Log::Info("星期：" + std::string(now.WeekdayName()));
    if (!_initTime) {
        _initTime = true;
        engine::Log::Info("哈希表初始化-当前是：" + std::to_string(now.year) + "年");
    }
    const std::string today = now.DateText();
    const bool holiday = _calendar && _calendar->IsHoliday(today);
    const bool makeUpDay = _calendar && _calendar->IsMakeUpDay(today);
    // Hour 18 counts in full, so 18:59 is still working time. A make-up day wins over both weekend
    // and holiday: a Saturday listed as one gives false at 10:00 and true at 19:00. Without a
    // calendar only weekday and hour decide.
    if (now.hour >= 8 && now.hour <= 18 && ((now.IsWeekday() && !holiday) || makeUpDay)) {
        engine::Log::Info("当前工作日");
        return false;
    }
    engine::Log::Info("当前属于节假日");
    return true;
}

// Goes by weekday and hour alone, without the calendar, so a holiday falling on a Tuesday is still
// blocked at 10:00.
bool AdGating::IsWorkDayAdBlockTime(const engine::LocalDateTime& now) const {
    if (now.IsWeekday() && now.hour >= 7 && now.hour <= 18) {
        engine::Log::Info("工作日 7-19点，广告屏蔽生效");
        return true;
    }
    return false;
}

bool AdGating::CanShowAd(const engine::LocalDateTime& now) {
    const std::string time = now.DateTimeText();
    if (!blackFwhiteT) {
        engine::Log::Info("【广告屏蔽】触发规则：城市屏蔽 | 当前城市：" + currentCity + " | 当前时间：" + time);
        return false;
    }
    if (IsWorkDayAdBlockTime(now)) {
        engine::Log::Info("【广告屏蔽】触发规则：工作日7:00-19:00时段 | 当前时间：" + time);
        return false;
    }
    if (IsNative(now)) {
        engine::Log::Info("【广告屏蔽】触发规则：周末/节假日/夜间 | 当前时间：" + time);
        return false;
    }
    engine::Log::Info("【广告允许】无屏蔽规则 | 当前城市：" + currentCity + " | 当前时间：" + time);
    return true;
}

bool AdGating::InTimeRange(const engine::LocalDateTime& now) {
    const engine::LocalDateTime end{2026, 6, 6, 18, 0, 0};
    // Compares texts, which gives time order only while DateTimeText writes fixed-width fields
    // from the year downwards. The end moment itself is outside.
    return now.DateTimeText() < end.DateTimeText();
}

bool AdGating::IsNativeAutoOnCooldown(double realNow) const {
    return realNow - lastNativeAutoTime < Interval(nativeAutoInterval);
}

bool AdGating::TakeGatedInterstitial(const engine::LocalDateTime& now, double realNow) {
    if (!IsNative(now)) return false;
    if (blackFwhiteT) return false;
    // Strictly greater: with an interval of 60, a gap of exactly 60 is refused here, whereas
    // IsNativeAutoOnCooldown already lets it pass.
    if (!(realNow - lastSwitchInterstitialTime > Interval(switchInterstitialInterval))) return false;
    // Stamped only once every check has passed, so a refused attempt does not restart the wait.
    lastSwitchInterstitialTime = realNow;
    return true;
}

bool AdGating::TakeNativeAutoPopup(double realNow) {
    if (IsNativeAutoOnCooldown(realNow)) {
        engine::Log::Info("[AdManager] 原生自弹冷却中");
        return false;
    }
    lastNativeAutoTime = realNow;
    engine::Log::Info("[AdManager] 展示原生自弹");
    return true;
}

bool AdGating::MayOfferChest(const engine::LocalDateTime& now, std::string_view channel) {
    if (!IsNative(now)) return false;
    if (blackFwhiteT) return false;
    // The channel must match exactly, including case.
    return channel == "Vivo" || channel == "Oppo" || channel == "XiaoMi";
}

// Every failure sets blackFwhiteT to true, the same value as a city that is not listed, so only
// the returned result tells the two apart.
AdGating::LookupResult AdGating::ApplyLookup(bool requestFailed, bool truncated, const std::string& body) {
    const auto failed = [this](const char* why) {
        engine::Log::Warning(std::string("加载失败: ") + why);
        blackFwhiteT = true;
        return LookupResult::Failed;
    };
    if (requestFailed) return failed("no answer from the geo-IP service");
    if (truncated) return failed("the answer was cut at the size limit");
    engine::JsonValue root;
    try {
        root = engine::Json::Parse(body);
    } catch (const engine::JsonError&) {
        return failed("the answer is not JSON");
    }
    // Each level's type is checked before the next lookup, so valid JSON of another shape ends as
    // a failure.
    const engine::JsonValue* data = root.IsObject() ? root.Find("data") : nullptr;
    const engine::JsonValue* city = data && data->IsObject() ? data->Find("city") : nullptr;
    if (!city || !city->IsString()) return failed("the answer has no data.city text");

    // Stored only after all checks, so a failed lookup keeps the text and city of the last good
    // one.
    GetjsonText = body;
    engine::Log::Info("下载成功！！");
    currentCity = city->AsString();
    engine::Log::Info("当前城市" + currentCity);
    const bool listed = std::find(PinBiAddress.begin(), PinBiAddress.end(), currentCity) != PinBiAddress.end();
    blackFwhiteT = !listed;
    return listed ? LookupResult::Listed : LookupResult::NotListed;
}

std::optional<std::string> AdGating::LookupUrl(std::string_view address, std::string* why) {
    std::string_view rest = address;
    bool secure = false;
    if (rest.starts_with("https://")) {
        secure = true;
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
    } else {
        Refuse(why, "the address must start with https://");
        return std::nullopt;
    }
    for (char c : address) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets them through.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '?' || c == '#' || c == '\\') {
            Refuse(why, "the address holds a space, control character, query or fragment");
            return std::nullopt;
        }
    }
    // Without a slash, find gives npos and the whole rest is the authority. An @ further along, in
    // the path, is not refused.
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        Refuse(why, "the address needs a host and no user name");
        return std::nullopt;
    }
    // The host without its port ("[::1]" keeps its brackets).
    std::string_view host = authority;
    // A bracketed host has colons of its own, so it is cut at the bracket instead of the first
    // colon.
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) {
            Refuse(why, "the address has an unclosed [ in its host");
            return std::nullopt;
        }
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    // Catches an authority that is only a port, such as ":8080", which passed the earlier empty
    // check.
    if (host.empty()) {
        Refuse(why, "the address needs a host");
        return std::nullopt;
    }
    if (!secure && !IsLoopbackHost(host)) {
        Refuse(why, "plain http is only allowed on a loopback address; use https");
        return std::nullopt;
    }
    // Trailing slashes go first so the joined path has just one: "/api//" becomes "/api/getIp".
    // The host is known to be non-empty, so the loop stops before the scheme.
    std::string url(address);
    while (url.ends_with('/')) url.pop_back();
    return url + "/getIp";
}

}  // namespace game
