/*
 * Each factory builds a record, hands its ownership to TweenManager::Add and wraps the returned id
 * in a Tween or Sequence handle. Add only registers the record; getters and setters run later,
 * from the manager's frame step or a forced completion. The transform factories differ in the
 * accessors they capture, and each ends with SetTarget, which supplies the tie that the captured
 * pointer relies on.
 */
#include "engine/tween/Tweens.h"

#include "engine/tween/EulerRotationTween.h"
#include "engine/tween/SequenceCore.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/ValueTween.h"

#include <memory>
#include <utility>

// Transform tweens hold a plain pointer to their transform inside the getter and setter. That
// is safe because every such tween is tied to the transform: the manager checks the tie
// before each use and stops the tween once the transform (or its object) is destroyed.

namespace engine {

// type_identity_t keeps both callables out of deduction, so lambdas convert to std::function and T
// comes from endValue alone: 1.0f gives float, while a plain 1 gives int, which TweenableValue
// rejects.
template <TweenableValue T>
Tween Tweens::To(std::type_identity_t<std::function<T()>> getter,
                 std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
    return Tween(TweenManager::Add(
        std::make_unique<ValueTween<T>>(std::move(getter), std::move(setter), endValue, duration)));
}

// The template body is visible only here, so each type TweenableValue accepts needs its own line.
// A type added to the concept alone would compile in callers and then fail to link.
template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tweens::To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween Tweens::To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween Tweens::To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
template Tween Tweens::To<Quaternion>(std::function<Quaternion()>, std::function<void(Quaternion)>, Quaternion,
                                      float);

Tween Tweens::DoMove(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To<Vector3>([t] { return t->Position(); }, [t](Vector3 p) { t->SetPosition(p); }, to, duration)
        .SetTarget(transform);
}

Tween Tweens::DoLocalMove(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To<Vector3>([t] { return t->LocalPosition(); }, [t](Vector3 p) { t->SetLocalPosition(p); }, to, duration)
        .SetTarget(transform);
}

// The target stays in degrees instead of becoming a Quaternion first, because 370 and 10 degrees
// are the same orientation and FastBeyond360 could no longer tell them apart.
Tween Tweens::DoRotate(Transform& transform, const Vector3& degrees, float duration, RotateMode mode) {
    Transform* t = &transform;
    return Tween(TweenManager::Add(std::make_unique<EulerRotationTween>(
                     [t] { return t->Rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, degrees, duration, mode)))
        .SetTarget(transform);
}

Tween Tweens::DoLocalRotate(Transform& transform, const Vector3& degrees, float duration, RotateMode mode) {
    Transform* t = &transform;
    return Tween(TweenManager::Add(std::make_unique<EulerRotationTween>([t] { return t->LocalRotation(); },
                                                                        [t](Quaternion q) { t->SetLocalRotation(q); },
                                                                        degrees, duration, mode)))
        .SetTarget(transform);
}

// ValueTween blends with glm::slerp, which takes the shorter arc: from 0 to 270 degrees about one
// axis turns 90 degrees backwards.
Tween Tweens::DoRotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    Transform* t = &transform;
    return To<Quaternion>([t] { return t->Rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, to, duration)
        .SetTarget(transform);
}

Tween Tweens::DoLocalRotateQuaternion(Transform& transform, const Quaternion& to, float duration) {
    Transform* t = &transform;
    return To<Quaternion>([t] { return t->LocalRotation(); }, [t](Quaternion q) { t->SetLocalRotation(q); }, to,
                          duration)
        .SetTarget(transform);
}

Tween Tweens::DoScale(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To<Vector3>([t] { return t->LocalScale(); }, [t](Vector3 s) { t->SetLocalScale(s); }, to, duration)
        .SetTarget(transform);
}

// On a relative tween the end value is added per axis, not multiplied: scale 1 with uniform 2 ends
// at 3.
Tween Tweens::DoScale(Transform& transform, float uniform, float duration) {
    return DoScale(transform, Vector3{uniform, uniform, uniform}, duration);
}

// Fill it before the next tween step: CanBuild refuses once time has elapsed.
engine::Sequence Tweens::Sequence() { return engine::Sequence(TweenManager::Add(std::make_unique<SequenceCore>())); }

// The interval comes first so that the callback sits at its end. No target is set, so KillAll for
// an object misses this sequence unless the caller ties it. Killing with KillMode::Complete skips
// inner callbacks, so the callback does not run then.
engine::Sequence Tweens::DelayedCall(float delay, std::function<void()> callback) {
    engine::Sequence s = Sequence();
    s.AppendInterval(delay).AppendCallback(std::move(callback));
    return s;
}

int Tweens::KillAll(const Object& target, KillMode mode) { return TweenManager::KillAll(target, mode); }

int Tweens::KillAll(KillMode mode) { return TweenManager::KillAll(mode); }

std::size_t Tweens::ActiveCount() { return TweenManager::ActiveCount(); }

}  // namespace engine
