#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenOptions.h"

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

namespace engine {

// Values a tween can animate through a getter and a setter.
template <class T>
concept TweenableValue = std::same_as<T, float> || std::same_as<T, Vector2> || std::same_as<T, Vector3> ||
                         std::same_as<T, Color> || std::same_as<T, Quaternion>;

// A scene object with an anchored position, as UI widgets have.
template <class T>
concept AnchoredTarget = std::derived_from<T, Object> && requires(T& t, Vector2 v) {
    { t.AnchoredPosition() } -> std::convertible_to<Vector2>;
    t.SetAnchoredPosition(v);
};

// A scene object with an opacity, as UI widgets and canvas groups have.
template <class T>
concept FadeTarget = std::derived_from<T, Object> && requires(T& t, float a) {
    { t.Alpha() } -> std::convertible_to<float>;
    t.SetAlpha(a);
};

// Makes tweens and sequences. Every tween starts playing with the next tween step of the
// current world (this frame's, when made before it) and reads its start values then, after
// its delay. Transform and widget tweens stop silently when their object is destroyed.
//
//     _tween.Kill();
//     _tween = Tweens::DoLocalMove(GetTransform(), openPosition, 0.3f).SetEase(Ease::OutBack);
class Tweens {
public:
    // ---- transforms
    // World position.
    static Tween DoMove(Transform& transform, const Vector3& to, float duration);
    static Tween DoLocalMove(Transform& transform, const Vector3& to, float duration);
    // World rotation to Euler angles in degrees.
    static Tween DoRotate(Transform& transform, const Vector3& degrees, float duration,
                          RotateMode mode = RotateMode::Fast);
    static Tween DoLocalRotate(Transform& transform, const Vector3& degrees, float duration,
                               RotateMode mode = RotateMode::Fast);
    // World rotation to a rotation, the shortest way.
    static Tween DoRotateQuaternion(Transform& transform, const Quaternion& to, float duration);
    static Tween DoLocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration);
    // Local scale.
    static Tween DoScale(Transform& transform, const Vector3& to, float duration);
    static Tween DoScale(Transform& transform, float uniform, float duration);

    // ---- widgets (any scene object with the matching accessors)
    template <AnchoredTarget T>
    static Tween DoAnchorPos(T& widget, const Vector2& to, float duration) {
        T* w = &widget;  // only used while the widget is alive: the tween is tied to it
        return To<Vector2>([w] { return Vector2(w->AnchoredPosition()); },
                           [w](Vector2 v) { w->SetAnchoredPosition(v); }, to, duration)
            .SetTarget(widget);
    }
    template <FadeTarget T>
    static Tween DoFade(T& widget, float alpha, float duration) {
        T* w = &widget;
        return To<float>([w] { return static_cast<float>(w->Alpha()); }, [w](float a) { w->SetAlpha(a); }, alpha,
                         duration)
            .SetTarget(widget);
    }

    // ---- any value
    // Tweens a value from what `getter` reads when the tween starts to `endValue`, writing it
    // through `setter`. Tie it with SetTarget to the object that owns the value.
    template <TweenableValue T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration);

    // ---- sequences and timers
    // A new empty sequence, to be built at once.
    static engine::Sequence Sequence();
    // Calls `callback` after `delay` seconds (SetUpdate(TweenTime::Unscaled) for real time).
    static engine::Sequence DelayedCall(float delay, std::function<void()> callback);

    // ---- all at once
    // Kills every tween and sequence tied to `target`; returns how many.
    static int KillAll(const Object& target, KillMode mode = KillMode::Stop);
    // Kills every tween and sequence; returns how many.
    static int KillAll(KillMode mode = KillMode::Stop);
    // Tweens and sequences alive (those inside sequences not counted).
    static std::size_t ActiveCount();
};

}  // namespace engine
