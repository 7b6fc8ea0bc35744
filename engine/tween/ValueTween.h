#pragma once

#include "engine/core/Math.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <utility>

namespace engine {

// A tween of one value read and written through a getter and a setter: floats, vectors,
// colours and rotations. Made by the Tweens factories.
template <class T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration)
        : _getter(std::move(getter)), _setter(std::move(setter)), _end(endValue) {
        _duration = duration > 0 ? duration : 0;
    }

protected:
    void Startup() override {
        _from = _getter();
        _to = _relative ? Offset(_from, _end) : _end;
    }
    bool ApplyCycle(int, float timeFraction, InnerCallbacks) override {
        _setter(Mix(_from, _to, Evaluate(_ease, timeFraction)));
        return Alive();
    }
    bool RewindToStart() override {
        _setter(_from);
        return Alive();
    }

private:
    // a·(1−e) + b·e rather than a + (b−a)·e: exactly a at 0 and exactly b at 1.
    static float Mix(float a, float b, float e) { return a * (1 - e) + b * e; }
    static Vector2 Mix(const Vector2& a, const Vector2& b, float e) { return a * (1 - e) + b * e; }
    static Vector3 Mix(const Vector3& a, const Vector3& b, float e) { return a * (1 - e) + b * e; }
    static Color Mix(const Color& a, const Color& b, float e) {
        return {Mix(a.r, b.r, e), Mix(a.g, b.g, e), Mix(a.b, b.b, e), Mix(a.a, b.a, e)};
    }
    static Quaternion Mix(const Quaternion& a, const Quaternion& b, float e) {
        if (e == 0) return a;
        if (e == 1) return b;
        // Unclamped: back and elastic curves carry the turn past its end and back.
        return glm::slerp(a, b, e);
    }

    static float Offset(float a, float b) { return a + b; }
    static Vector2 Offset(const Vector2& a, const Vector2& b) { return a + b; }
    static Vector3 Offset(const Vector3& a, const Vector3& b) { return a + b; }
    static Color Offset(const Color& a, const Color& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    // A relative rotation turns further from the start by the given rotation.
    static Quaternion Offset(const Quaternion& a, const Quaternion& b) { return a * b; }

    std::function<T()> _getter;
    std::function<void(T)> _setter;
    T _end;
    T _from{};
    T _to{};
};

}  // namespace engine
