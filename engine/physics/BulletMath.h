#pragma once

// Conversions between the engine's vector maths and Bullet's. Both use the same algebra (no
// axis flips, no handedness change), so values map one to one. Included by the module's own
// sources only; nothing outside engine/physics sees Bullet.

#include "engine/core/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace engine::physics {

inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBullet(const Vector3& position, const Quaternion& rotation) {
    return btTransform(ToBullet(rotation), ToBullet(position));
}
inline btTransform Translation(const Vector3& offset) { return btTransform(btQuaternion::getIdentity(), ToBullet(offset)); }

// Poses compare equal within what float noise leaves after a round trip through a matrix.
inline bool NearlySame(const btTransform& a, const btTransform& b, float tolerance = 1e-5f) {
    if ((a.getOrigin() - b.getOrigin()).length2() > tolerance * tolerance) return false;
    for (int row = 0; row < 3; ++row) {
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > tolerance * tolerance) return false;
    }
    return true;
}

}  // namespace engine::physics
