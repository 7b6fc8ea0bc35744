#pragma once

#include <cstdint>

namespace engine {

// Seedable uniform random numbers (PCG32). One shared stream for game code; tools and tests
// that need their own stream make a RandomStream.
class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint32_t NextUInt();
    // Uniform in [min, max], both ends possible.
    float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); min when the range is empty.
    int RangeInt(int min, int maxExclusive);
    // Uniform in [0, 1], both ends possible.
    float Value();

private:
    std::uint64_t _state = 0;
    std::uint64_t _inc = 0;
};

class Random {
public:
    static void InitState(std::uint64_t seed);
    static float Range(float min, float max);
    static int RangeInt(int min, int maxExclusive);
    static float Value();
    static RandomStream& Shared();
};

}  // namespace engine
