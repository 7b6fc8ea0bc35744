#include "engine/physics/ControllerMotor.h"

#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsRecords.h"

#include <algorithm>
#include <array>
#include <cmath>

// Each move runs three passes, as walking does: lift by the step height (when walking on the
// ground), move across sliding along what is in the way, then come down by the lift plus the
// move's own fall and, when the controller stood on the ground, by up to one more step height
// so that it follows small steps and slopes down instead of flying off them. Every sweep
// reaches two skins beyond the distance to cover and the capsule stops with one skin of gap
// across what it hits, so surfaces within the skin count as touched (across slopes too) and
// the capsule never rests on anything.
//
// A lift that ends on a slope too steep to walk is taken back and the move made without it;
// otherwise steps would let the controller climb any slope. A lift that runs into something
// is compared with the move without it, since a lifted foot can catch the top edge of a ledge
// it could never climb and stop short of the ledge's face.

namespace engine::physics {

ControllerMotor::ControllerMotor(SceneQueries& queries, ColliderRecord& record, const CharacterController& settings)
    : _queries(queries),
      _record(record),
      _skin(std::max(settings.SkinWidth(), 0.001f)),
      _stepOffset(std::max(settings.StepOffset(), 0.0f)),
      _minGroundNormalY(std::cos(math::Clamp(settings.SlopeLimit(), 0.0f, 90.0f) * math::Deg2Rad) - 1e-4f) {}

ControllerMotor::Result ControllerMotor::Move(const Vector3& start, const Vector3& motion, bool wasGrounded) {
    const Vector3 position = Recover(start);
    const Vector3 horizontal{motion.x, 0, motion.z};
    const float vertical = motion.y;
    const bool onGround = wasGrounded && vertical <= MinMove;
    const float stepUp = onGround && math::Magnitude(horizontal) > MinMove ? _stepOffset : 0.0f;
    const float snap = onGround ? _stepOffset : 0.0f;
    Result result = Attempt(position, horizontal, vertical, stepUp, snap);
    if (stepUp > 0 && HasAny(result.flags, CollisionFlags::Sides | CollisionFlags::Above)) {
        // Lifted, the capsule's foot may catch the top edge of a ledge too high to climb and
        // stop short of where walking into its face would, and its head may catch the lower
        // edge of a beam it walks under upright (a doorway's lintel): keep whichever got further.
        const Result flat = Attempt(position, horizontal, vertical, 0.0f, snap);
        if (glm::dot(flat.center - result.center, horizontal) > 0) result = flat;
    }
    Place(result.center);
    return result;
}

ControllerMotor::Result ControllerMotor::Attempt(const Vector3& start, const Vector3& horizontal, float vertical,
                                                 float stepUp, float snap) {
    Result result;
    Vector3 p = start;
    SceneQueries::SweepHit hit;

    const float up = std::max(vertical, 0.0f) + stepUp;
    float lifted = 0;
    if (up > MinMove) {
        if (Sweep(p, math::Up, up, hit)) {
            lifted = Travel(hit, math::Up, up);
            result.flags = result.flags | CollisionFlags::Above;
        } else {
            lifted = up;
        }
        p.y += lifted;
    }
    const float stepUsed = std::min(stepUp, lifted);

    p = Slide(p, horizontal, result.flags);

    const Ground ground = Down(p, stepUsed + std::max(-vertical, 0.0f), snap, result.flags);
    if (stepUsed > 0 && ground.hit && !ground.walkable) {
        // Stepped onto a slope too steep to stand on: walk without the lift instead.
        return Attempt(start, horizontal, vertical, 0.0f, snap);
    }
    result.grounded = ground.hit && ground.walkable;
    result.center = p;
    return result;
}

Vector3 ControllerMotor::Slide(Vector3 p, const Vector3& motion, CollisionFlags& flags) {
    Vector3 remaining = motion;
    SceneQueries::SweepHit hit;
    for (int i = 0; i < MaxSlides; ++i) {
        const float length = math::Magnitude(remaining);
        if (length < MinMove) break;
        const Vector3 direction = remaining / length;
        if (!Sweep(p, direction, length, hit)) {
            p += remaining;
            break;
        }
        const float travel = Travel(hit, direction, length);
        p += direction * travel;
        const Vector3 rest = direction * (length - travel);
        Vector3 plane = hit.normal;
        if (!Walkable(hit.normal)) {
            flags = flags | (hit.normal.y < -0.7f ? CollisionFlags::Above : CollisionFlags::Sides);
            // Slide along a wall or steep slope without being lifted up it.
            const Vector3 flat{hit.normal.x, 0, hit.normal.z};
            if (math::SqrMagnitude(flat) > 1e-6f) plane = math::Normalized(flat);
        }
        remaining = math::ProjectOnPlane(rest, plane);
        // Never slide back against the way the move was going.
        if (glm::dot(remaining, motion) <= 0) break;
    }
    return p;
}

ControllerMotor::Ground ControllerMotor::Down(Vector3& p, float down, float snap, CollisionFlags& flags) {
    Ground ground;
    if (down + snap <= MinMove) return ground;
    SceneQueries::SweepHit hit;
    if (!Sweep(p, -math::Up, down + snap, hit)) {
        p.y -= down;
        return ground;
    }
    ground.hit = true;
    const float travel = Travel(hit, -math::Up, down + snap);
    if (Walkable(hit.normal)) {
        ground.walkable = true;
        p.y -= std::min(travel, down + snap);
        flags = flags | CollisionFlags::Below;
        return ground;
    }
    // Too steep to stand on: fall onto it, then let the rest of the fall slide down it.
    flags = flags | CollisionFlags::Sides;
    const float fall = std::min(travel, down);
    p.y -= fall;
    const float left = down - fall;
    if (left > MinMove) p = Slide(p, math::ProjectOnPlane(-math::Up * left, hit.normal), flags);
    return ground;
}

Vector3 ControllerMotor::Recover(Vector3 p) {
    std::array<SceneQueries::Push, SceneQueries::MaxPushes> pushes;
    for (int i = 0; i < MaxRecoveries; ++i) {
        Place(p);
        // Overlaps, and surfaces nearer than the skin (a descent past a ledge's face can end there).
        const int count = _queries.ControllerOverlaps(_record, _skin, pushes);
        if (count == 0) break;
        // The deepest first; the others are looked at again from the new place.
        const auto deepest = std::max_element(pushes.begin(), pushes.begin() + count,
                                              [](const auto& a, const auto& b) { return a.depth < b.depth; });
        p += deepest->direction * (deepest->depth + 1e-4f);
    }
    return p;
}

float ControllerMotor::Travel(const SceneQueries::SweepHit& hit, const Vector3& direction, float length) const {
    // Back off so that the gap across the surface, not along the motion, is the skin; at
    // grazing angles by no more than a few skins.
    const float facing = std::max(-glm::dot(direction, hit.normal), 0.25f);
    return math::Clamp(hit.distance - _skin / facing, 0.0f, length);
}

bool ControllerMotor::Sweep(const Vector3& from, const Vector3& direction, float distance,
                            SceneQueries::SweepHit& hit) {
    return _queries.SweepController(_record, from, from + direction * (distance + SweepReach * _skin), hit);
}

void ControllerMotor::Place(const Vector3& center) {
    _record.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));
}

}  // namespace engine::physics
