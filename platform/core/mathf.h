#pragma once
// Scalar, vector and rotation helpers with the semantics game code and
// authored data expect from a game engine, on top of glm.
//
// Rotation convention. Templates and animation clips author rotations as Euler
// angles, so there is exactly one convention and every Euler entry point uses
// it:
//   - angles are in degrees;
//   - a rotation (x, y, z) turns about Z first, then about X, then about Y,
//     all about the fixed parent axes, i.e. q = Ry * Rx * Rz with glm's left to
//     right composition (the rightmost factor acts on a vector first);
//   - axes are glm's right-handed ones, positive angles counter-clockwise when
//     looking down the axis towards the origin, so Euler(0, 90, 0) turns +Z
//     (forward) into +X;
//   - ToEuler returns x in [-90, 90] and y, z in [0, 360). At the gimbal lock
//     (x = +-90) only y - z or y + z is defined; z is then reported as 0.
// Local +Z is forward and +Y is up (see LookRotation).
#include <cmath>
#include <limits>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Smallest positive float, as engines define Epsilon (not machine epsilon).
inline constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();

// The type follows the value only, so Clamp(x, 0, 1) on a float stays float.
template <class T>
requires std::is_arithmetic_v<T>
constexpr T Clamp(T value, std::type_identity_t<T> min, std::type_identity_t<T> max) {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}

constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
constexpr float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// 0 when a == b, so callers never see a NaN from an empty range.
constexpr float InverseLerp(float a, float b, float value) {
    if (a == b) {
        return 0.0f;
    }
    return Clamp01((value - a) / (b - a));
}

// Equal up to a relative tolerance of 1e-6, or a few ulps near zero.
bool Approximately(float a, float b);

float MoveTowards(float current, float target, float maxDelta);
// t wrapped into [0, length]; unlike fmod the result is never negative.
float Repeat(float t, float length);
// Goes 0 -> length -> 0 as t grows.
float PingPong(float t, float length);
// Shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp along the shortest way around the circle; t clamped.
float LerpAngle(float a, float b, float t);

// Critically damped spring towards target that reaches it in about smoothTime
// seconds without overshooting. currentVelocity is the caller's state between
// frames. A non-positive deltaTime leaves everything unchanged.
float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime, float maxSpeed = kInfinity);
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                     float smoothTime, float deltaTime, float maxSpeed = kInfinity);

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta);
glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t);
glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t);
float Distance(const glm::vec3& a, const glm::vec3& b);

// Shortest-path spherical interpolation; results are normalized.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);

// See the convention at the top of this file.
glm::quat Euler(const glm::vec3& degrees);
inline glm::quat Euler(float x, float y, float z) {
    return Euler(glm::vec3(x, y, z));
}
glm::vec3 ToEuler(const glm::quat& rotation);

// A zero axis gives the identity.
glm::quat AngleAxis(float degrees, const glm::vec3& axis);
// Angle in degrees between two orientations, in [0, 180].
float Angle(const glm::quat& a, const glm::quat& b);
// Turns from towards to by at most maxDegreesDelta without passing it.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
// Rotation whose +Z points along forward and whose +Y is as close to up as
// possible. A zero forward gives the identity; a forward parallel to up picks
// some perpendicular up.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

}  // namespace platform
