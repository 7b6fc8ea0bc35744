/*
 * Implements the rotation and matrix helpers on top of glm, converting between degrees outside and
 * radians inside. Euler and EulerAngles must agree on one rotation order, since the second reads
 * its angles from the matrix that the first order produces. Zero-length axes and directions get a
 * fixed result instead of a division by zero.
 */
#include "engine/core/Math.h"

namespace engine::math {

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative such as -1e-8 rounds to exactly 360 in float, which must
    // become 0. An ordinary -90 gives 270.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Quaternion Euler(const Vector3& degrees) {
    const Quaternion qx = glm::angleAxis(degrees.x * Deg2Rad, Vector3{1, 0, 0});
    const Quaternion qy = glm::angleAxis(degrees.y * Deg2Rad, Vector3{0, 1, 0});
    const Quaternion qz = glm::angleAxis(degrees.z * Deg2Rad, Vector3{0, 0, 1});
    // The rightmost factor acts on a vector first, hence Z, then X, then Y.
    return qy * qx * qz;
}

Vector3 EulerAngles(const Quaternion& q) {
    // The matrix of Ry * Rx * Rz has -sin(x) in row 1, column 2; glm indexes [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the entry slightly past 1, where asin would return NaN.
    const float sx = Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Both atan2 pairs below carry a factor cos(x), which vanishes as x nears 90 degrees and
    // leaves no usable direction.
    if (std::abs(sx) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll and yaw turn about the same axis; put it all in yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = Normalized(axis);
    // Normalized returns zero for a very short axis; the result is then the identity, with w given
    // first.
    if (SqrMagnitude(n) < Epsilon) return Quaternion{1, 0, 0, 0};
    return glm::angleAxis(degrees * Deg2Rad, n);
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 z = Normalized(forward);
    if (SqrMagnitude(z) < Epsilon) return Quaternion{1, 0, 0, 0};
    Vector3 x = glm::cross(up, z);
    if (SqrMagnitude(x) < Epsilon) {
        // Up and forward are parallel: any right vector perpendicular to forward will do.
        x = glm::cross(std::abs(z.y) < 0.9f ? Up : Forward, z);
    }
    x = Normalized(x);
    // Recomputed from z and x, so the basis stays orthogonal even when `up` was tilted toward
    // `forward`.
    const Vector3 y = glm::cross(z, x);
    glm::mat3 basis(x, y, z);
    return glm::normalize(glm::quat_cast(basis));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. It is the cosine
    // of half the angle: 0.7071 gives 2 * 45 = 90 degrees.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Rad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
    const float denom = std::sqrt(SqrMagnitude(a) * SqrMagnitude(b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * Rad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4 m = glm::mat4_cast(rotation);
    // Scaling the columns applies scale before rotation; the translation in column 3 stays
    // unscaled.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

Vector3 MultiplyPoint(const Matrix4& m, const Vector3& p) { return Vector3(m * Vector4(p, 1.0f)); }

// With w = 0 the translation drops out, whereas MultiplyPoint uses w = 1 to include it.
Vector3 MultiplyVector(const Matrix4& m, const Vector3& v) { return Vector3(m * Vector4(v, 0.0f)); }

}  // namespace engine::math
