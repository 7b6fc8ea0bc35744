#pragma once

#include "engine/core/EnumInfo.h"

#include <cstdint>

namespace engine {

// The standard easing curves, by their usual names, so scene data can name them. Unset means
// the default curve (OutQuad) for tweens and Linear for sequences.
ENGINE_ENUM(Ease, Unset, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic,
            InOutCubic, InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo,
            InOutExpo, InCirc, OutCirc, InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack,
            InOutBack, InBounce, OutBounce, InOutBounce)

// The curve used for tweens that do not set one.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress of `ease` at time fraction t. t is clamped to 0..1; the result is exactly 0
// at t = 0 and exactly 1 at t = 1 for every curve (back and elastic overshoot in between).
float Evaluate(Ease ease, float t);

}  // namespace engine
