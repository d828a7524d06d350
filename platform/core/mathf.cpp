/*
 * Provides the scalar, vector and rotation helpers as free functions without shared state;
 * SmoothDamp alone carries something between calls, in the velocity its caller keeps. Angle
 * differences rest on Repeat. Rotation blending rests on SlerpUnclamped, for which Slerp and
 * RotateTowards merely choose t. Quaternions of zero or non-finite length become the identity in
 * NormalizedOrIdentity, which keeps the divisions by length from spreading NaN.
 */
#include "platform/core/mathf.h"

#include <algorithm>

namespace platform {

namespace {

// Into [0, 360), folding -0 and values that round up to 360 onto 0.
float Wrap360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    // The test for 360 has to follow the cast: -1e-9 becomes 359.999999999 as a double, which
    // rounds to 360 as a float.
    const auto out = static_cast<float>(r);
    if (out >= 360.0f || out == 0.0f) {
        return 0.0f;
    }
    return out;
}

glm::quat NormalizedOrIdentity(const glm::quat& q) {
    const float len = glm::length(q);
    // The negated comparison also catches a NaN length, which a plain len <= 0 would let through.
    if (!(len > 0.0f) || !std::isfinite(len)) {
        return glm::quat(1, 0, 0, 0);
    }
    return q / len;
}

}  // namespace

bool Approximately(float a, float b) {
    // The tolerance scales with the larger magnitude, about 0.001 for values near 1000. The
    // kEpsilon term keeps it above zero, so that two zeros pass the strict comparison.
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), kEpsilon * 8.0f);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    // A negative maxDelta moves away from the target, so keep its sign.
    return target > current ? current + maxDelta : current - maxDelta;
}

float Repeat(float t, float length) {
    // Floor rounds down for negative t, so Repeat(-30, 360) adds one whole turn and gives 330. The
    // clamp absorbs rounding at the ends. A length of zero yields NaN, so callers must pass a
    // positive one.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // For length 3 and t = 4, the wrapped value is 4 and the result 3 - |4 - 3| = 2, one step into
    // the way back.
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference -340 wraps to 20; from 10 to 350 it is 340, which the step
    // below turns into -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                 float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A rational approximation of exp(-x), which stays between 0 and 1 for positive x and so
    // cannot blow up on a long frame.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    // Chase a target moved closer so that the speed limit holds.
    const float reachable = current - change;

    // The velocity update and the output both use this temp, so it must be computed before
    // currentVelocity is overwritten.
    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = reachable + (change + temp) * decay;

    // The approximation can step past the target on large deltaTime.
    if ((target - current > 0.0f) == (output > target)) {
        // The two comparisons agree when the target was crossed: going from 0 to 10, an output of
        // 10.5 makes both true; going from 10 to 0, -0.5 makes both false. Clearing the velocity
        // stops the next call from carrying on past the target.
        output = target;
        currentVelocity = 0.0f;
    }
    return output;
}

glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& currentVelocity,
                     float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) {
        return current;
    }
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float maxChange = maxSpeed * smoothTime;
    glm::vec3 change = current - target;
    const float changeLength = glm::length(change);
    // Limits the length of the whole vector rather than each component, so the speed limit does
    // not bend the direction. An infinite maxChange never enters this branch.
    if (changeLength > maxChange) {
        change *= maxChange / changeLength;
    }
    const glm::vec3 reachable = current - change;

    const glm::vec3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    glm::vec3 output = reachable + (change + temp) * decay;

    // A positive dot product means the output lies beyond the plane through the target, seen along
    // the direction of travel. This is the vector form of the scalar crossing test.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = glm::vec3(0.0f);
    }
    return output;
}

glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistanceDelta) {
    const glm::vec3 toTarget = target - current;
    const float distance = glm::length(toTarget);
    // The zero test matters for a negative maxDistanceDelta, where the first test fails and the
    // division below would be by zero.
    if (distance <= maxDistanceDelta || distance == 0.0f) {
        return target;
    }
    return current + toTarget / distance * maxDistanceDelta;
}

glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}

float Distance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(b - a);
}

glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    glm::quat end = b;
    float cosTheta = glm::dot(a, b);
    // q and -q are the same rotation; flipping takes the short way round.
    if (cosTheta < 0.0f) {
        end = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - 1e-6f) {
        // sin(theta) vanishes; the chord and the arc coincide here.
        return NormalizedOrIdentity(a * (1.0f - t) + end * t);
    }
    // Here cosTheta lies between 0 and just under 1, so sinTheta is not zero. The inputs are
    // expected to be unit length; otherwise the dot product is not a cosine.
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    const glm::quat q =
        a * (std::sin((1.0f - t) * theta) / sinTheta) + end * (std::sin(t * theta) / sinTheta);
    return NormalizedOrIdentity(q);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Clamp01(t));
}

glm::quat Euler(const glm::vec3& degrees) {
    const glm::quat qx = glm::angleAxis(degrees.x * kDeg2Rad, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(degrees.y * kDeg2Rad, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(degrees.z * kDeg2Rad, glm::vec3(0, 0, 1));
    // ToEuler reads its matrix entries from exactly this product, so a change of factor order here
    // must be carried over there.
    return qy * qx * qz;
}

glm::vec3 ToEuler(const glm::quat& rotation) {
    const glm::quat q = NormalizedOrIdentity(rotation);
    // Double keeps the round trip tight; float asin loses digits near +-90.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    // Entries (row, column) of the rotation matrix Ry * Rx * Rz.
    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m01 = 2.0 * (x * y - w * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    // Entry m12 equals -sin(x); rounding can push it slightly outside the domain of asin.
    const double sinX = std::clamp(-m12, -1.0, 1.0);
    const double toDeg = 180.0 / 3.14159265358979323846;
    const double ex = std::asin(sinX) * toDeg;
    double ey = 0.0;
    double ez = 0.0;
    if (std::fabs(sinX) < 1.0 - 1e-6) {
        // Both arguments carry the same factor cos(x), which cancels in atan2. It is positive
        // because asin keeps x within +-90, and the threshold hands over to the lock cases at
        // about 89.92 degrees.
        ey = std::atan2(m02, m22) * toDeg;
        ez = std::atan2(m10, m11) * toDeg;
    } else if (sinX > 0.0) {
        // Row 0 reduces to (cos(y - z), sin(y - z), 0); put it all in y.
        ey = std::atan2(m01, m00) * toDeg;
    } else {
        // Row 0 reduces to (cos(y + z), -sin(y + z), 0).
        ey = std::atan2(-m01, m00) * toDeg;
    }
    // An x beyond 90 comes back as another spelling of the same rotation: Euler(100, 0, 0) reads
    // as about (80, 180, 180).
    return glm::vec3(static_cast<float>(ex), Wrap360(ey), Wrap360(ez));
}

glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    const float len = glm::length(axis);
    if (!(len > 0.0f)) {
        return glm::quat(1, 0, 0, 0);
    }
    return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

float Angle(const glm::quat& a, const glm::quat& b) {
    const glm::quat qa = NormalizedOrIdentity(a);
    glm::quat qb = NormalizedOrIdentity(b);
    if (glm::dot(qa, qb) < 0.0f) {
        qb = -qb;
    }
    // atan2 of chord lengths stays accurate for tiny angles where acos(dot)
    // would round to 0. The quaternions sit half the rotation angle apart.
    const float between = 2.0f * std::atan2(glm::length(qa - qb), glm::length(qa + qb));
    // For a 90 degree turn the quaternions are 45 degrees apart and atan2 gives 22.5, which is
    // doubled once above and once here.
    return 2.0f * between * kRad2Deg;
}

glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) {
        return to;
    }
    // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit gives a negative t and
    // turns away from the target.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float forwardLength = glm::length(forward);
    if (!(forwardLength > 0.0f)) {
        return glm::quat(1, 0, 0, 0);
    }
    const glm::vec3 z = forward / forwardLength;
    glm::vec3 x = glm::cross(up, z);
    float xLength = glm::length(x);
    if (xLength < 1e-6f) {
        // Reached when up is zero or parallel to forward. Choosing Z once forward is nearly
        // vertical keeps the new cross product well away from zero length.
        const glm::vec3 fallbackUp =
            std::fabs(z.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        x = glm::cross(fallbackUp, z);
        xLength = glm::length(x);
    }
    x /= xLength;
    // Since z and x are perpendicular unit vectors, y needs no normalizing, and this order of the
    // cross product keeps the basis right-handed, as quat_cast requires.
    const glm::vec3 y = glm::cross(z, x);
    return NormalizedOrIdentity(glm::quat_cast(glm::mat3(x, y, z)));
}

}  // namespace platform
