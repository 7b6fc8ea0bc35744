#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>

namespace game {

// The rake model as the player sees it. Late in each frame it follows the ground point under
// the aim marker, gliding there with short tweens (a new glide only once the aim moved more
// than retargetThreshold), falls back to the right-hand idle pose when the aim is off the
// ground, and plays a pull back and return, with a sound, whenever a rake stroke starts
// (OnRakeLeafButtonPressed). It does nothing while the player does not own the rake.
class Rake final : public engine::Component {
    ENGINE_COMPONENT(Rake)

    // Rotations this close in degrees count as the same target.
    static constexpr float RetargetAngle = 0.5f;
    static constexpr float MinimumDuration = 0.01f;

    // ---- settings from the scene
    engine::Ref<engine::AudioSource> rakingSource;          // plays its own clip at each stroke
    engine::Ref<engine::Transform> rakeTransform;           // the model moved; nothing happens without it
    engine::Ref<engine::RectTransform> centerTransform;     // the aim marker on the screen
    engine::Ref<engine::Camera> worldCamera;                // the main camera when empty
    engine::Vector2 offset{0, 0};                           // added to the marker's screen point, pixels
    engine::Vector3 worldOffset{0, 0, 0};                   // added to the ground point
    std::int32_t groundLayer = 1;                           // what the aim ray hits as ground
    float raycastDistance = 100.0f;
    float fallbackDistance = 5.0f;                          // depth used when the ground is missed
    bool useRightHandIdleFallback = true;
    engine::Ref<engine::Transform> rightHandIdleTransform;
    engine::Ref<engine::Transform> groundFollowInitialTransform;  // when set, the pose while on the ground
    engine::Ref<engine::Transform> rightHandIdleInitialTransform;
    bool startAtRightHandIdle = true;
    float moveTweenDuration = 0.12f;
    engine::Ease moveTweenEase = engine::Ease::OutQuad;
    float rotateTweenDuration = 0.12f;
    engine::Ease rotateTweenEase = engine::Ease::OutQuad;
    float retargetThreshold = 0.03f;
    engine::Ref<engine::Transform> rakePullDirectionTransform;  // its forward is the pull when set
    engine::Vector3 rakePullDirection{0, 0, -1};
    bool useLocalRakePullDirection = true;
    float rakePullDistance = 0.25f;                         // pull of a stroke of strength 1
    float rakePullDuration = 0.08f;
    float rakeReturnDuration = 0.12f;
    engine::Ease rakePullEase = engine::Ease::OutQuad;
    engine::Ease rakeReturnEase = engine::Ease::OutBack;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

    // Starts the pull and return of a stroke of `strength` (handler of OnRakeLeafButtonPressed).
    void PlayRakePull(float strength);
    void PlayRakePull() { PlayRakePull(1.0f); }
    // The ground point under the aim marker, cast against `overrideLayer` (groundLayer when
    // 0); false, and (0, 0, 0), without a marker, camera or hit.
    bool TryGetCenterGroundPoint(engine::Vector3& groundPoint, std::int32_t overrideLayer = 0);

    // The unit pull direction now.
    engine::Vector3 PullDirection() const;
    bool IsRaking() const { return _isRaking; }
    engine::Vector3 PullOffset() const { return _rakePullOffset; }
    bool HasTarget() const { return _hasTarget; }
    engine::Vector3 LastTargetPosition() const { return _lastTargetPosition; }
    // Glides started so far.
    std::uint64_t GlideCount() const { return _glides; }

private:
    engine::Camera* CurrentCamera();
    // The ray from the camera through the marker's screen point (+ offset), and that point.
    bool AimRay(engine::Ray& ray, engine::Vector2* screenPoint = nullptr);
    void MoveTo(const engine::Vector3& target);
    void TurnTo(const engine::Quaternion& target);
    void StopMotion();

    engine::Ref<engine::Camera> _mainCamera;
    engine::Tween _moveTween;
    engine::Tween _rotateTween;
    engine::Tween _rakeSequence;
    engine::Vector3 _rakePullOffset{0, 0, 0};
    engine::Vector3 _lastTargetPosition{0, 0, 0};
    bool _isRaking = false;
    engine::Quaternion _lastTargetRotation{1, 0, 0, 0};
    bool _hasTarget = false;
    std::uint64_t _glides = 0;
};

}  // namespace game
