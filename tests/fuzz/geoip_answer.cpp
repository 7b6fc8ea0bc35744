// The geo-IP answer reader: any body either gives a city or counts as a failed lookup (never a
// crash), the city flag always follows the result, and the city it reads, written back into an
// answer of its own, reads back as the same city with the same result.

#include "engine/core/Log.h"
#include "engine/json/Json.h"
#include "engine/json/JsonValue.h"
#include "game/platform/AdGating.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        engine::Log::SetEcho(false);
        return true;
    }();
    (void)quiet;
    // The first byte chooses how the request itself ended; the rest is the body.
    const bool requestFailed = size > 0 && (data[0] & 1);
    const bool truncated = size > 0 && (data[0] & 2);
    const std::string body = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    game::AdGating gating;
    const auto result = gating.ApplyLookup(requestFailed, truncated, body);
    using Result = game::AdGating::LookupResult;
    if (requestFailed || truncated) fuzzing::Check(result == Result::Failed, "a failed or cut request did not count as failed");
    if (result == Result::Failed) {
        fuzzing::Check(gating.blackFwhiteT, "a failed lookup left the city flag off");
        engine::Log::Clear();
        return 0;
    }
    fuzzing::Check(gating.blackFwhiteT == (result == Result::NotListed), "the city flag does not follow the list");

    // The city read, in an answer of our own, reads back the same.
    engine::JsonValue city = engine::JsonValue::MakeObject();
    city.Add("city", gating.currentCity);
    engine::JsonValue answer = engine::JsonValue::MakeObject();
    answer.Add("data", std::move(city));
    game::AdGating again;
    const auto second = again.ApplyLookup(false, false, engine::Json::Write(answer));
    fuzzing::Check(second == result, "the city written back gives another result");
    fuzzing::Check(again.currentCity == gating.currentCity, "the city written back reads as another city");
    engine::Log::Clear();
    return 0;
}
