#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

namespace engine::testing {

// Any finite float, found by drawing bit patterns (so tiny, huge and odd values all come up).
inline float AnyFiniteFloat(std::mt19937& random) {
    for (;;) {
        const std::uint32_t bits = random();
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        if (std::isfinite(f)) return f;
    }
}

}  // namespace engine::testing
