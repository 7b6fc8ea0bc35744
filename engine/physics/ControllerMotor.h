#pragma once

// The movement of a character controller: sweeps of its capsule that slide along walls, climb
// steps, walk slopes and keep to the ground. Internal to engine/physics.

#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/SceneQueries.h"

namespace engine::physics {

struct ColliderRecord;

class ControllerMotor {
public:
    // Slides tried per pass before the rest of a move is given up.
    static constexpr int MaxSlides = 4;
    // Overlap recovery passes at the start of a move.
    static constexpr int MaxRecoveries = 4;
    // Moves shorter than this are not swept.
    static constexpr float MinMove = 1e-5f;
    // Sweeps look this many skins beyond the move, so that a surface one skin away across a
    // slope (further along the sweep) is still found.
    static constexpr float SweepReach = 2.0f;

    struct Result {
        Vector3 center{0, 0, 0};
        CollisionFlags flags = CollisionFlags::None;
        bool grounded = false;
    };

    ControllerMotor(SceneQueries& queries, ColliderRecord& record, const CharacterController& settings);

    // Moves the capsule centred at `start` by `motion`.
    Result Move(const Vector3& start, const Vector3& motion, bool wasGrounded);

private:
    struct Ground {
        bool hit = false;
        bool walkable = false;
    };

    Result Attempt(const Vector3& start, const Vector3& horizontal, float vertical, float stepUp, float snap);
    Vector3 Slide(Vector3 position, const Vector3& motion, CollisionFlags& flags);
    Ground Down(Vector3& position, float down, float snap, CollisionFlags& flags);
    Vector3 Recover(Vector3 position);
    // How far to go along `direction` (at most `length`) to stop the skin short of the hit.
    float Travel(const SceneQueries::SweepHit& hit, const Vector3& direction, float length) const;
    bool Sweep(const Vector3& from, const Vector3& direction, float distance, SceneQueries::SweepHit& hit);
    bool Walkable(const Vector3& normal) const { return normal.y >= _minGroundNormalY; }
    void Place(const Vector3& center);

    SceneQueries& _queries;
    ColliderRecord& _record;
    float _skin;
    float _stepOffset;
    float _minGroundNormalY;
};

}  // namespace engine::physics
