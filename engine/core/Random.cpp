/*
 * Produces uniform random integers and floats from a 64-bit state that NextUInt advances on each
 * draw. Value and RangeInt reduce those draws by remainder, redrawing the few that would favour
 * low results, so one call can consume several draws. The Random functions forward to one shared
 * stream.
 */
#include "engine/core/Random.h"

namespace engine {

void RandomStream::Seed(std::uint64_t seed) {
    _state = 0;
    // The increment has to be odd for the state to run through all 2^64 values.
    _inc = (seed << 1u) | 1u;
    NextUInt();
    _state += seed;
    NextUInt();
}

std::uint32_t RandomStream::NextUInt() {
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    // With rot at 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomStream::Value() {
    // 2^24 + 1 equally likely steps from 0 to 1 inclusive; a float holds each exactly.
    constexpr std::uint32_t steps = (1u << 24) + 1u;
    std::uint32_t k;
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % steps);  // rejection keeps it uniform
    do {
        k = NextUInt();
    } while (k >= limit);
    return static_cast<float>(k % steps) / static_cast<float>(1u << 24);
}

float RandomStream::Range(float min, float max) {
    const float t = Value();
    // Returned directly because min + (max - min) can round to something other than max.
    if (t >= 1.0f) return max;
    return min + (max - min) * t;
}

int RandomStream::RangeInt(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // The limit is a multiple of span: for span 10 it is 4294967290, so the top six draws are
    // repeated.
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % span);
    std::uint32_t k;
    do {
        k = NextUInt();
    } while (k >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + k % span);
}

RandomStream& Random::Shared() {
    static RandomStream stream;
    return stream;
}
void Random::InitState(std::uint64_t seed) { Shared().Seed(seed); }
float Random::Range(float min, float max) { return Shared().Range(min, max); }
int Random::RangeInt(int min, int maxExclusive) { return Shared().RangeInt(min, maxExclusive); }
float Random::Value() { return Shared().Value(); }

}  // namespace engine
