/*
 * Turns the aim marker's screen point into a target pose in each late update and brings the model
 * there. OnLateUpdate picks the target, then MoveTo and TurnTo decide whether it is far enough
 * from the last one for a new tween. A stroke does not move the model itself: PlayRakePull
 * animates _rakePullOffset, which OnLateUpdate adds to the ground target. While _isRaking is set,
 * MoveTo places the model directly instead of gliding.
 */
#include "game/handling/Rake.h"

#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/foundation/EventSystemManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>

// The glide follows the aim point only once it moved more than the threshold, so a slowly
// moving aim restarts one short tween every few centimetres instead of one per frame; the
// rake trails the aim by about the glide time. While a pull plays, the model is put at the
// target directly every frame, so the pull offset is not smoothed away by a glide.
//
// Switched off (collect mode), the model forgets its last target as well as its motion: a
// glide cut short would otherwise leave it where it stopped, and the threshold would keep it
// there when the aim comes back to the same spot.

namespace game {

// Covers the scene settings only; run-time state such as the last target and the tweens is not
// visited and starts from its defaults.
void Rake::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "rakingSource", rakingSource);
    engine::Visit(v, "rakeTransform", rakeTransform);
    engine::Visit(v, "centerTransform", centerTransform);
    engine::Visit(v, "worldCamera", worldCamera);
    engine::Visit(v, "offset", offset);
    engine::Visit(v, "worldOffset", worldOffset);
    engine::Visit(v, "groundLayer", groundLayer);
    engine::Visit(v, "raycastDistance", raycastDistance);
    engine::Visit(v, "fallbackDistance", fallbackDistance);
    engine::Visit(v, "useRightHandIdleFallback", useRightHandIdleFallback);
    engine::Visit(v, "rightHandIdleTransform", rightHandIdleTransform);
    engine::Visit(v, "groundFollowInitialTransform", groundFollowInitialTransform);
    engine::Visit(v, "rightHandIdleInitialTransform", rightHandIdleInitialTransform);
    engine::Visit(v, "startAtRightHandIdle", startAtRightHandIdle);
    engine::Visit(v, "moveTweenDuration", moveTweenDuration);
    engine::Visit(v, "moveTweenEase", moveTweenEase);
    engine::Visit(v, "rotateTweenDuration", rotateTweenDuration);
    engine::Visit(v, "rotateTweenEase", rotateTweenEase);
    engine::Visit(v, "retargetThreshold", retargetThreshold);
    engine::Visit(v, "rakePullDirectionTransform", rakePullDirectionTransform);
    engine::Visit(v, "rakePullDirection", rakePullDirection);
    engine::Visit(v, "useLocalRakePullDirection", useLocalRakePullDirection);
    engine::Visit(v, "rakePullDistance", rakePullDistance);
    engine::Visit(v, "rakePullDuration", rakePullDuration);
    engine::Visit(v, "rakeReturnDuration", rakeReturnDuration);
    engine::Visit(v, "rakePullEase", rakePullEase);
    engine::Visit(v, "rakeReturnEase", rakeReturnEase);
}

void Rake::OnCreate() {
    _mainCamera = worldCamera.Get() ? worldCamera.Get() : engine::Camera::Main();
    engine::Transform* model = rakeTransform.Get();
    if (!model) return;
    engine::Transform* start = nullptr;
    if (startAtRightHandIdle) {
        // The initial pose wins here, while the fallback in OnLateUpdate prefers
        // rightHandIdleTransform; each takes the other when its first choice is empty.
        start = rightHandIdleInitialTransform.Get() ? rightHandIdleInitialTransform.Get() : rightHandIdleTransform.Get();
    } else {
        start = groundFollowInitialTransform.Get();
    }
    if (!start) return;
    model->SetPosition(start->Position());
    model->SetRotation(start->Rotation());
    // Recording the start pose as the last target keeps the first late update from gliding to a
    // spot within the threshold. Without a start pose _hasTarget stays false, and the first glide
    // starts however near its target is.
    _lastTargetPosition = start->Position();
    _lastTargetRotation = start->Rotation();
    _hasTarget = true;
}

// The cast picks the float overload, since PlayRakePull also exists without parameters; OnDisable
// names the same one to remove it.
void Rake::OnEnable() { EventSystemManager::OnRakeLeafButtonPressed.Add(this, static_cast<void (Rake::*)(float)>(&Rake::PlayRakePull)); }

void Rake::OnDisable() {
    EventSystemManager::OnRakeLeafButtonPressed.Remove(this, static_cast<void (Rake::*)(float)>(&Rake::PlayRakePull));
    StopMotion();
    // Apart from this, _isRaking is cleared only when a stroke completes, so a stroke cut short
    // must be reset by hand or MoveTo would go on placing directly.
    _isRaking = false;
    _rakePullOffset = {0, 0, 0};
    _hasTarget = false;
}

void Rake::StopMotion() {
    _moveTween.Kill();
    _rotateTween.Kill();
    _rakeSequence.Kill();
    _moveTween = {};
    _rotateTween = {};
    _rakeSequence = {};
}

engine::Camera* Rake::CurrentCamera() {
    if (engine::Camera* camera = worldCamera.Get()) return camera;
    // The main camera is looked up again only once the kept reference is empty; worldCamera is
    // asked first on each call, so a later assignment takes effect.
    if (!_mainCamera) _mainCamera = engine::Camera::Main();
    return _mainCamera.Get();
}

bool Rake::AimRay(engine::Ray& ray, engine::Vector2* screenPoint) {
    const engine::RectTransform* marker = centerTransform.Get();
    engine::Camera* camera = CurrentCamera();
    // On failure neither ray nor screenPoint is written, so callers must not read them.
    if (!marker || !camera) return false;
    const engine::Vector2 point = marker->ScreenRect().Center() + offset;
    ray = camera->ScreenPointToRay(point);
    if (screenPoint) *screenPoint = point;
    return true;
}

bool Rake::TryGetCenterGroundPoint(engine::Vector3& groundPoint, std::int32_t overrideLayer) {
    groundPoint = {0, 0, 0};
    engine::Ray ray;
    if (!AimRay(ray)) return false;
    engine::RaycastHit hit;
    // Zero stands for "use groundLayer", so an empty mask cannot be requested through
    // overrideLayer. The cast below keeps the bits, so a mask with the top bit set, negative as a
    // signed number, still works.
    const std::int32_t mask = overrideLayer != 0 ? overrideLayer : groundLayer;
    if (!engine::Physics::Raycast(ray, hit, raycastDistance, static_cast<std::uint32_t>(mask))) return false;
    groundPoint = hit.point;
    return true;
}

void Rake::OnLateUpdate() {
    const PlayerManager* player = PlayerManager::Instance();
    if (!player || !player->IsToolOwned(ToolType::Rake) || !rakeTransform || !centerTransform) return;
    engine::Ray ray;
    engine::Vector2 point;
    if (!AimRay(ray, &point)) return;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray, hit, raycastDistance, static_cast<std::uint32_t>(groundLayer))) {
        // With a follow transform the hit only selects this branch: the position comes from the
        // transform, and neither hit.point nor worldOffset is used.
        if (const engine::Transform* follow = groundFollowInitialTransform.Get()) {
            MoveTo(follow->Position() + _rakePullOffset);
            TurnTo(follow->Rotation());
        } else {
            MoveTo(hit.point + worldOffset + _rakePullOffset);
        }
        return;
    }
    const engine::Transform* idle = rightHandIdleTransform.Get() ? rightHandIdleTransform.Get() : rightHandIdleInitialTransform.Get();
    if (useRightHandIdleFallback && idle) {
        // The pull offset is left out off the ground, here and in the last fallback, so a stroke
        // there is heard but does not displace the model.
        MoveTo(idle->Position());
        TurnTo(idle->Rotation());
        return;
    }
    // AimRay has just succeeded, which it does only with a camera, so the pointer is used
    // unchecked. The z component is the depth in front of the camera.
    MoveTo(CurrentCamera()->ScreenToWorldPoint({point.x, point.y, fallbackDistance}) + worldOffset);
}

void Rake::MoveTo(const engine::Vector3& target) {
    engine::Transform* model = rakeTransform.Get();
    if (!model) return;
    if (_isRaking) {
        // A glide still running would write the position too and compete with the direct
        // placement.
        _moveTween.Kill();
        _moveTween = {};
        _lastTargetPosition = target;
        _hasTarget = true;
        model->SetPosition(target);
        return;
    }
    // The distance is measured from the last accepted target, not from the model, so small steps
    // add up: with a threshold of 0.03, an aim moving 0.02 per frame is skipped at 0.02 and starts
    // a glide at 0.04.
    if (_hasTarget && glm::distance(_lastTargetPosition, target) <= retargetThreshold) return;
    _moveTween.Kill();
    _lastTargetPosition = target;
    _hasTarget = true;
    _moveTween = engine::Tweens::DoMove(*model, target, std::max(moveTweenDuration, MinimumDuration)).SetEase(moveTweenEase);
    ++_glides;
}

void Rake::TurnTo(const engine::Quaternion& target) {
    engine::Transform* model = rakeTransform.Get();
    if (!model) return;
    // A quaternion and its negative are the same rotation, hence the absolute value; the cap at 1
    // keeps rounding from pushing acos outside its domain.
    const float dot = std::min(std::abs(glm::dot(target, _lastTargetRotation)), 1.0f);
    // The dot product is the cosine of half the angle: rotations 10 degrees apart give about
    // 0.9962, and twice its arc cosine is 10 again. The cut to zero applies below about 0.16
    // degrees, well under RetargetAngle, so it does not change the decision.
    const float angle = dot > 0.999999f ? 0.0f : 2.0f * std::acos(dot) * engine::math::Rad2Deg;
    if (angle <= RetargetAngle) return;
    _rotateTween.Kill();
    _lastTargetRotation = target;
    _rotateTween =
        engine::Tweens::DoRotateQuaternion(*model, target, std::max(rotateTweenDuration, MinimumDuration)).SetEase(rotateTweenEase);
}

engine::Vector3 Rake::PullDirection() const {
    const engine::Transform* model = rakeTransform.Get();
    engine::Vector3 direction = rakePullDirection;
    if (const engine::Transform* reference = rakePullDirectionTransform.Get()) {
        direction = reference->Forward();
    } else if (useLocalRakePullDirection && model) {
        direction = model->Rotation() * rakePullDirection;
    }
    // The squared length is compared, so a direction of length 0.005 (squared 0.000025) counts as
    // none and the pull goes towards the model's back.
    if (glm::dot(direction, direction) <= 0.0001f) direction = model ? -model->Forward() : engine::Vector3(0, 0, -1);
    const float length = glm::length(direction);
    return length > 0.00001f ? direction / length : engine::Vector3(0, 0, 0);
}

void Rake::PlayRakePull(float strength) {
    if (!rakeTransform) return;
    // The old stroke must end first, or its tweens would write the same offset and its completion
    // would clear _isRaking in the middle of the new one.
    _rakeSequence.Kill();
    _isRaking = true;
    _rakePullOffset = {0, 0, 0};
    // The direction is fixed when the stroke starts, so turning the model does not bend a pull
    // under way. At the default distance of 0.25, strength 2 pulls 0.5, and zero or negative
    // strength still pulls 0.0025.
    const engine::Vector3 pull = PullDirection() * (std::max(strength, 0.01f) * rakePullDistance);
    if (engine::AudioSource* source = rakingSource.Get()) {
        source->pitch = engine::Random::Range(1.0f, 1.2f);
        source->Play();
    }
    const auto get = [this] { return _rakePullOffset; };
    const auto set = [this](engine::Vector3 v) { _rakePullOffset = v; };
    engine::Sequence sequence = engine::Tweens::Sequence();
    // Out to the full pull, then back to zero: 0.08 + 0.12 = 0.2 seconds by default. The default
    // OutBack ease overshoots, so the offset briefly passes zero before it settles.
    sequence.Append(engine::Tweens::To<engine::Vector3>(get, set, pull, std::max(rakePullDuration, MinimumDuration))
                        .SetEase(rakePullEase)
                        .SetTarget(*this))
        .Append(engine::Tweens::To<engine::Vector3>(get, set, engine::Vector3(0, 0, 0), std::max(rakeReturnDuration, MinimumDuration))
                    .SetEase(rakeReturnEase)
                    .SetTarget(*this))
        .SetTarget(*this)
        .OnComplete([this] {
            _isRaking = false;
            _rakeSequence = {};
            _rakePullOffset = {0, 0, 0};
            // The last frame of the pull left the model a little off the target; the next
            // placement glides it back onto it instead of leaving it within the threshold.
            _hasTarget = false;
        });
    // The handle is kept so that the next stroke or StopMotion can end this one early.
    _rakeSequence = sequence;
}

}  // namespace game
