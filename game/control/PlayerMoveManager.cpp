/*
 * Moves a CharacterController body from player input: each frame one step turns the view, derives
 * a ground heading, updates dash and vertical velocity, and joins them into a single controller
 * move. The order matters: the heading is taken after the look, so walking follows this frame's
 * view, and the dash then starts from that heading. Camera pitch, dash timer and vertical velocity
 * carry over between frames. While control is locked, or without input or controller, a step
 * returns at once and these values stand still, but the dash and footstep waits are game-time
 * stamps and are not extended.
 */
#include "game/control/PlayerMoveManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Cursor.h"
#include "engine/render/Camera.h"
#include "game/control/PlayerInputManager.h"
#include "game/player/PlayerManager.h"

#include <algorithm>
#include <cmath>

// The camera's starting pitch is read as a signed angle: the engine reports rotations in
// [0, 360), so a camera authored looking slightly up (-10) reads 350, and taken as it stands
// the first look step would clamp it to maxPitch and snap the view to the ground.
//
// The look delta is applied per frame, not per second: mouse axes already measure this
// frame's motion, and the look area hands over what the finger moved since the last frame.

namespace game {

namespace {
// Below this length a flattened direction has no heading (looking straight down).
constexpr float FlatLengthEpsilon = 0.00001f;
// Movement and dash input at or below this squared length counts as none.
constexpr float InputDeadZoneSquared = 0.001f;

// Rescaling to unit length keeps a tilted view from slowing the walk: (0, -0.8, 0.6) becomes (0,
// 0, 1). A vector with almost no horizontal part gives zero instead of a division by nearly
// nothing.
engine::Vector3 Flattened(engine::Vector3 v) {
    v.y = 0;
    const float length = engine::math::Magnitude(v);
    return length > FlatLengthEpsilon ? v / length : engine::Vector3{0, 0, 0};
}
}  // namespace

void PlayerMoveManager::VisitFields(engine::FieldVisitor& v) {
    engine::Visit(v, "controller", controller);
    engine::Visit(v, "cameraTransform", cameraTransform);
    engine::Visit(v, "moveByCameraDirection", moveByCameraDirection);
    engine::Visit(v, "enableMouseLook", enableMouseLook);
    engine::Visit(v, "enableMobileLook", enableMobileLook);
    engine::Visit(v, "mouseSensitivity", mouseSensitivity);
    engine::Visit(v, "minPitch", minPitch);
    engine::Visit(v, "maxPitch", maxPitch);
    engine::Visit(v, "lockCursor", lockCursor);
    engine::Visit(v, "moveSpeed", moveSpeed);
    engine::Visit(v, "jumpHeight", jumpHeight);
    engine::Visit(v, "gravity", gravity);
    engine::Visit(v, "groundedDownVelocity", groundedDownVelocity);
    engine::Visit(v, "dashSpeed", dashSpeed);
    engine::Visit(v, "dashDuration", dashDuration);
    engine::Visit(v, "dashCooldown", dashCooldown);
    engine::Visit(v, "walkAudioSource", walkAudioSource);
    engine::Visit(v, "walkAudioClip", walkAudioClip);
    engine::Visit(v, "walkAudioClip2", walkAudioClip2);
    engine::Visit(v, "walkAudioInterval", walkAudioInterval);
    engine::Visit(v, "walkAudioMinPitch", walkAudioMinPitch);
    engine::Visit(v, "walkAudioMaxPitch", walkAudioMaxPitch);
    engine::Visit(v, "walkAudioMoveThreshold", walkAudioMoveThreshold);
    // Runs after all the visits because one limit depends on another field, and only when reading,
    // so writing the fields out does not alter them.
    if (v.IsReading()) ApplySettingLimits();
}

void PlayerMoveManager::ApplySettingLimits() {
    dashSpeed = std::max(dashSpeed, 0.0f);
    dashDuration = std::max(dashDuration, MinimumInterval);
    dashCooldown = std::max(dashCooldown, 0.0f);
    walkAudioInterval = std::max(walkAudioInterval, MinimumInterval);
    walkAudioMinPitch = std::max(walkAudioMinPitch, MinimumPitch);
    // Needs the minimum already limited on the line before. With a minimum of 1.2 and a maximum of
    // 0.9 both end at 1.2, so the random range is never reversed.
    walkAudioMaxPitch = std::max(walkAudioMaxPitch, walkAudioMinPitch);
    walkAudioMoveThreshold = std::max(walkAudioMoveThreshold, 0.0f);
}

// Leaves cameraTransform as it was when there is no main camera. On true the caller must read the
// pitch anew, since cameraPitch still belongs to the earlier state.
bool PlayerMoveManager::TakeMainCamera() {
    engine::Camera* main = engine::Camera::Main();
    if (!main) return false;
    cameraTransform = &main->GetTransform();
    return true;
}

void PlayerMoveManager::OnCreate() {
    if (!controller) controller = GetGameObject().GetComponent<engine::CharacterController>();
    if (!cameraTransform) TakeMainCamera();
    if (const engine::Transform* camera = cameraTransform.Get()) {
        cameraPitch = engine::math::SignedAngle(camera->LocalEulerAngles().x);
    }
    if (lockCursor) {
        engine::Cursor::SetLockState(engine::CursorLockMode::Locked);
        engine::Cursor::SetVisible(false);
    }
    if (!controller) {
        engine::Log::Error("PlayerMoveManager needs a CharacterController (on its object or in its controller field); "
                           "it is switched off");
        SetEnabled(false);
    }
}

void PlayerMoveManager::OnStart() {
    // A scene creates all its objects before any of them becomes active, and a camera counts
    // as the main one only once active: one loaded with the player is found here.
    if (cameraTransform.IsUnset() && TakeMainCamera()) {
        cameraPitch = engine::math::SignedAngle(cameraTransform->LocalEulerAngles().x);
    }
}

// Look writes the camera's whole local rotation from cameraPitch, so a pitch set on the transform
// by other code is lost at the next look unless it is read back here. The camera itself does not
// turn, even when the clamp changes the value.
void PlayerMoveManager::SyncCameraPitchFromCamera() {
    const engine::Transform* camera = cameraTransform.Get();
    if (!camera) return;
    cameraPitch = engine::math::Clamp(engine::math::SignedAngle(camera->LocalEulerAngles().x), minPitch, maxPitch);
}

void PlayerMoveManager::OnUpdate() { Step(); }

void PlayerMoveManager::Step() {
    if (controlLocked) return;
    const PlayerInputManager* input = PlayerInputManager::Instance();
    if (!input) return;
    engine::CharacterController* body = controller.Get();
    if (!body) return;

    Look(input->MouseDelta(), input->MobileLookActive());
    const engine::Vector3 moveDirection = MoveDirection(input->Direction());
    Dash(input->DashPressed(), moveDirection);
    VerticalMotion(input->JumpPressed());

    const PlayerManager* player = PlayerManager::Instance();
    const float speed = moveSpeed + (player ? player->MoveSpeedBonus() : 0.0f);
    // A running dash replaces walking entirely, speed bonus included; the vertical velocity still
    // applies, so gravity acts during a dash.
    const engine::Vector3 horizontal = dashTimer > 0 ? dashDirection * dashSpeed : moveDirection * speed;
    body->Move(engine::Vector3{horizontal.x, verticalVelocity, horizontal.z} * engine::Time::DeltaTime());

    Footsteps(moveDirection);
}

// Yaw turns the body and pitch only the camera, so looking up or down never tilts the body. Yaw
// works without a camera too. With limits of -80 and 80, a pitch of 75 and a scaled look.y of -10
// give 85, held at 80.
void PlayerMoveManager::Look(engine::Vector2 look, bool fromLookArea) {
    if (!(fromLookArea ? enableMobileLook : enableMouseLook)) return;
    GetTransform().Rotate({0, look.x * mouseSensitivity, 0}, engine::Space::Self);
    engine::Transform* camera = cameraTransform.Get();
    if (!camera) return;
    cameraPitch = engine::math::Clamp(cameraPitch - look.y * mouseSensitivity, minPitch, maxPitch);
    camera->SetLocalEulerAngles({cameraPitch, 0, 0});
}

engine::Vector3 PlayerMoveManager::MoveDirection(engine::Vector2 input) const {
    const engine::Transform* camera = cameraTransform.Get();
    const engine::Transform& reference = moveByCameraDirection && camera ? *camera : GetTransform();
    const engine::Vector3 forward = Flattened(reference.Forward());
    const engine::Vector3 right = Flattened(reference.Right());
    engine::Vector3 direction = forward * input.y + right * input.x;
    const float lengthSquared = engine::math::SqrMagnitude(direction);
    // Only longer vectors are shortened: input (1, 1) would move at 1.41 times the speed, while a
    // half-pressed stick of 0.5 keeps its slower pace.
    if (lengthSquared > 1.0f) direction /= std::sqrt(lengthSquared);
    return direction;
}

// The direction is fixed at the start, and requests during a dash are dropped, not queued. The
// cooldown also counts from the start: with a duration of 0.2 and a cooldown of 1, the next dash
// is possible about 0.8 seconds after this one ends.
void PlayerMoveManager::Dash(bool requested, const engine::Vector3& moveDirection) {
    if (dashTimer > 0) {
        dashTimer -= engine::Time::DeltaTime();
        return;
    }
    const PlayerManager* player = PlayerManager::Instance();
    const auto now = static_cast<float>(engine::Time::GameTime());
    if (!requested || !player || !player->CanDash() || now < nextDashTime) return;
    engine::Vector3 base = engine::math::SqrMagnitude(moveDirection) > InputDeadZoneSquared
                               ? engine::math::Normalized(moveDirection)
                               : GetTransform().Forward();
    dashDirection = {base.x, 0, base.z};
    // Reached when the body's forward is nearly vertical; world forward then gives the dash a
    // heading.
    if (base.x * base.x + base.z * base.z <= InputDeadZoneSquared) dashDirection = {0, 0, 1};
    dashTimer = dashDuration;
    nextDashTime = now + dashCooldown;
}

void PlayerMoveManager::VerticalMotion(bool jumpRequested) {
    const engine::CharacterController* body = controller.Get();
    const bool grounded = body && body->IsGrounded();
    // Without this reset gravity would build up fall speed while standing. Testing for a negative
    // value spares a jump that is already rising.
    if (grounded && verticalVelocity < 0) verticalVelocity = groundedDownVelocity;
    // Launch speed for the wanted height, v = sqrt(2gh): height 1.25 and gravity -10 give 5. The
    // max keeps the root defined if gravity is not negative.
    if (grounded && jumpRequested) verticalVelocity = std::sqrt(std::max(jumpHeight * -2.0f * gravity, 0.0f));
    verticalVelocity += gravity * engine::Time::DeltaTime();
}

// Runs after the move, and judges walking by input heading, not by distance covered, so a dash
// without movement input is silent. Stopping does not reset the wait, so tapping the keys cannot
// crowd the steps.
void PlayerMoveManager::Footsteps(const engine::Vector3& moveDirection) {
    engine::AudioSource* source = walkAudioSource.Get();
    const engine::CharacterController* body = controller.Get();
    if (!source || !body || !body->IsGrounded()) return;
    const float threshold = std::max(walkAudioMoveThreshold, 0.0f);
    if (engine::math::SqrMagnitude(moveDirection) <= threshold * threshold) return;
    const auto now = static_cast<float>(engine::Time::GameTime());
    if (now < nextWalkAudioTime) return;
    const engine::AssetRef<engine::AudioClip>* clip = nullptr;
    if (walkAudioClip && walkAudioClip2) {
        clip = engine::Random::Value() < 0.5f ? &walkAudioClip : &walkAudioClip2;
    } else if (walkAudioClip) {
        clip = &walkAudioClip;
    } else if (walkAudioClip2) {
        clip = &walkAudioClip2;
    } else {
        // Leaves nextWalkAudioTime alone, so a clip assigned later can play at once.
        return;
    }
    source->SetPitch(engine::Random::Range(walkAudioMinPitch, walkAudioMaxPitch));
    source->PlayOneShot(*clip);
    nextWalkAudioTime = now + std::max(walkAudioInterval, MinimumInterval);
}

}  // namespace game
