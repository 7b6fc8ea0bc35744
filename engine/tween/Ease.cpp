/*
 * Turns a tween's progress t, from 0 to 1, into the eased fraction for the chosen curve. Evaluate
 * settles out-of-range progress and the default curve first, then a switch picks the formula. The
 * power and bounce families go through shared helpers, the others are written out in place.
 * Nothing is kept between calls, and back and elastic results may leave the range 0 to 1 on the
 * way.
 */
#include "engine/tween/Ease.h"

#include "engine/core/Math.h"

#include <cmath>

// The curves are the usual closed forms (Penner's equations as commonly published); back
// overshoots by 1.70158 and the in-out back by that times 1.525. The end points are answered
// before any formula runs, so tweens land on their end values exactly whatever rounding the
// curve itself would give.

namespace engine {

namespace {

constexpr float BackOvershoot = 1.70158f;
constexpr float BackInOutOvershoot = BackOvershoot * 1.525f;
// The sine takes 10t times this step, so one full swing lasts 3 / 10 = 0.3 of the tween. The
// in-out curve runs at 20t with its own step, giving 4.5 / 20 = 0.225.
constexpr float ElasticStep = 2.0f * math::Pi / 3.0f;
constexpr float ElasticInOutStep = 2.0f * math::Pi / 4.5f;

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

float InPower(float t, int n) { return Pow(t, n); }
float OutPower(float t, int n) { return 1 - Pow(1 - t, n); }
// The halves must meet at t = 0.5: with n = 2 the first formula gives 2 * 0.25 = 0.5 there and the
// second 1 - 1 / 2 = 0.5.
float InOutPower(float t, int n) {
    // 2^(n-1) t^n on the first half, mirrored on the second.
    return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

// Four parabolas in a row, each shifted to have its lowest point at the middle of its piece and
// raised so that it reaches 1 at the edges. At t = 2 / 2.75 the second gives 7.5625 * (0.5 /
// 2.75)^2 + 0.75 = 1, where the third takes over.
float OutBounceCurve(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN reads as the start too
    if (t >= 1) return 1;
    if (ease == Ease::Unset) ease = DefaultEase;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * math::Pi / 2);
        case Ease::OutSine: return std::sin(t * math::Pi / 2);
        case Ease::InOutSine: return -(std::cos(math::Pi * t) - 1) / 2;
        case Ease::InQuad: return InPower(t, 2);
        case Ease::Unset:  // replaced above
        case Ease::OutQuad: return OutPower(t, 2);
        case Ease::InOutQuad: return InOutPower(t, 2);
        case Ease::InCubic: return InPower(t, 3);
        case Ease::OutCubic: return OutPower(t, 3);
        case Ease::InOutCubic: return InOutPower(t, 3);
        case Ease::InQuart: return InPower(t, 4);
        case Ease::OutQuart: return OutPower(t, 4);
        case Ease::InOutQuart: return InOutPower(t, 4);
        case Ease::InQuint: return InPower(t, 5);
        case Ease::OutQuint: return OutPower(t, 5);
        case Ease::InOutQuint: return InOutPower(t, 5);
        // Just above t = 0 this is about 2^-10, not 0, so the exact start comes from the early
        // return.
        case Ease::InExpo: return std::exp2(10 * t - 10);
        case Ease::OutExpo: return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo: return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * ElasticStep);
        case Ease::OutElastic: return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * ElasticStep) + 1;
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * ElasticInOutStep)) / 2
                            : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * ElasticInOutStep)) / 2 + 1;
        case Ease::InBack: return (BackOvershoot + 1) * t * t * t - BackOvershoot * t * t;
        case Ease::OutBack: {
            const float u = t - 1;
            return 1 + (BackOvershoot + 1) * u * u * u + BackOvershoot * u * u;
        }
        case Ease::InOutBack: {
            constexpr float c = BackInOutOvershoot;
            if (t < 0.5f) return (4 * t * t * ((c + 1) * 2 * t - c)) / 2;
            const float u = 2 * t - 2;
            return (u * u * ((c + 1) * u + c) + 2) / 2;
        }
        case Ease::InBounce: return 1 - OutBounceCurve(1 - t);
        case Ease::OutBounce: return OutBounceCurve(t);
        case Ease::InOutBounce:
            // Each half runs the whole bounce at double speed and half height: t = 0.25 gives (1 -
            // OutBounceCurve(0.5)) / 2 = (1 - 0.765625) / 2, about 0.117.
            return t < 0.5f ? (1 - OutBounceCurve(1 - 2 * t)) / 2 : (1 + OutBounceCurve(2 * t - 1)) / 2;
    }
    // DefaultEase has to be one of the cases above, or this call would recurse without end.
    return Evaluate(DefaultEase, t);  // a number read from data that names no curve
}

}  // namespace engine
