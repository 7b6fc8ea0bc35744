#pragma once

// The engine's vector maths. Conventions, shared by every module and by the game:
// - Y is up, +Z is forward, +X is right (a left-handed world, as the game's data expects);
// - angles handed to and from game code are degrees;
// - Euler angles rotate about Z first, then X, then Y (roll, pitch, yaw), so a positive X
//   angle pitches the view down and a positive Y angle turns it to the right.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
using Vector2Int = glm::ivec2;

// Linear RGBA colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1) : r(red), g(green), b(blue), a(alpha) {}
    friend bool operator==(const Color&, const Color&) = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

namespace math {

inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
inline constexpr float Epsilon = 1e-6f;

inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
inline constexpr Vector3 Right{1, 0, 0};

inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
// v wrapped into [0, length).
inline float Repeat(float v, float length) { return Clamp(v - std::floor(v / length) * length, 0.0f, length); }
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
// An angle in degrees read as signed, in (-180, 180]: 350 reads as -10.
inline float SignedAngle(float degrees) { return DeltaAngle(0.0f, degrees); }
inline bool Approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8);
}

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
// Euler angles in degrees of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward (+Z) is `forward` and whose up is as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// Angle in degrees between two directions.
float Angle(const Vector3& a, const Vector3& b);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

// Translate-rotate-scale matrix.
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Vector3 MultiplyPoint(const Matrix4& m, const Vector3& p);
Vector3 MultiplyVector(const Matrix4& m, const Vector3& v);

inline float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
inline float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
inline Vector3 Normalized(const Vector3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vector3{0, 0, 0};
}
inline Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    float sq = glm::dot(normal, normal);
    return sq < Epsilon ? v : v - normal * (glm::dot(v, normal) / sq);
}

}  // namespace math
}  // namespace engine
