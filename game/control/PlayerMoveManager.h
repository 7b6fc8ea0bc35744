#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"

namespace game {

// First-person movement. Each frame it takes the input hub's values: the look delta turns the
// body about its up axis and tilts the camera within [minPitch, maxPitch]; the movement
// direction, taken relative to where the camera looks and flattened onto the ground, drives
// the character controller at moveSpeed plus the player's earned bonus; a jump launches the
// body to jumpHeight under constant gravity; a dash, once earned, pushes the body at dashSpeed
// for dashDuration with a cooldown. Footsteps play while walking on the ground. The tool
// inspection camera locks the whole component while it has the camera.
//
// Angles are degrees, distances world units, times seconds.
class PlayerMoveManager final : public engine::Component {
    ENGINE_COMPONENT(PlayerMoveManager)

    // ---- settings from the scene
    engine::Ref<engine::CharacterController> controller;  // the one on this object when empty
    engine::Ref<engine::Transform> cameraTransform;       // the main camera's when empty
    bool moveByCameraDirection = true;  // movement relative to the camera (or to the body)
    bool enableMouseLook = true;        // accept look input not from the touch look area
    bool enableMobileLook = true;       // accept look input while the look area is dragged
    float mouseSensitivity = 2;         // degrees per unit of look input
    float minPitch = -60;               // lowest camera pitch (negative looks up)
    float maxPitch = 75;                // highest camera pitch (positive looks down)
    bool lockCursor = true;             // lock and hide the cursor at creation
    float moveSpeed = 5;                // walking speed before the bonus
    float jumpHeight = 1.5f;
    float gravity = -20;                // vertical acceleration, negative is down
    float groundedDownVelocity = -2;    // vertical velocity held while on the ground
    float dashSpeed = 12;               // at least 0
    float dashDuration = 0.18f;         // at least MinimumInterval
    float dashCooldown = 1;             // from one dash's start to the next, at least 0
    engine::Ref<engine::AudioSource> walkAudioSource;  // no footsteps when empty
    engine::AssetRef<engine::AudioClip> walkAudioClip;   // may be empty
    engine::AssetRef<engine::AudioClip> walkAudioClip2;  // may be empty
    float walkAudioInterval = 0.35f;      // at least MinimumInterval
    float walkAudioMinPitch = 0.9f;       // at least MinimumPitch
    float walkAudioMaxPitch = 1.1f;       // at least walkAudioMinPitch
    float walkAudioMoveThreshold = 0.1f;  // input length to exceed for footsteps, at least 0

    // Shortest interval and duration a setting may hold.
    static constexpr float MinimumInterval = 0.01f;
    static constexpr float MinimumPitch = 0.01f;

    void VisitFields(engine::FieldVisitor& v) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    // Applies the lower bounds of the settings (done whenever they are read from a scene; code
    // that edits them calls it too).
    void ApplySettingLimits();
    // While locked the component does nothing at all: no look, movement, gravity, dash timing
    // or footsteps.
    void SetControlLocked(bool locked) { controlLocked = locked; }
    bool IsControlLocked() const { return controlLocked; }
    // Continues the look from the camera's actual pitch after something else turned it.
    void SyncCameraPitchFromCamera();
    // One per-frame step (OnUpdate).
    void Step();

    // ---- run-time state, read-only
    float CameraPitch() const { return cameraPitch; }
    float VerticalVelocity() const { return verticalVelocity; }
    float NextWalkAudioTime() const { return nextWalkAudioTime; }
    float DashTimer() const { return dashTimer; }
    float NextDashTime() const { return nextDashTime; }
    engine::Vector3 DashDirection() const { return dashDirection; }
    bool IsDashing() const { return dashTimer > 0; }

private:
    bool TakeMainCamera();
    void Look(engine::Vector2 look, bool fromLookArea);
    engine::Vector3 MoveDirection(engine::Vector2 input) const;
    void Dash(bool requested, const engine::Vector3& moveDirection);
    void VerticalMotion(bool jumpRequested);
    void Footsteps(const engine::Vector3& moveDirection);

    float verticalVelocity = 0;
    float cameraPitch = 0;
    float nextWalkAudioTime = 0;  // game time of the earliest next footstep
    float dashTimer = 0;          // remaining dash time; a dash runs while above 0
    float nextDashTime = 0;       // game time of the earliest next dash
    engine::Vector3 dashDirection{0, 0, 0};
    bool controlLocked = false;
};

}  // namespace game
