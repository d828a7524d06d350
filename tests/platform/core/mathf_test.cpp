/*
 * Checks interpolation, angle, smoothing and rotation helpers against values worked out by hand.
 * Rotations are compared by the angle between them instead of by their components, so most
 * rotation tests lean on Angle and Euler, and a fault there shows up in many of them. The
 * smoothing tests feed value and velocity back into the next call, as a frame loop would. No state
 * is shared between tests.
 */
#include "platform/core/mathf.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b,
                                        float toleranceDegrees = 1e-3f) {
    // A quaternion and its negative describe the same rotation, so comparing components would
    // report false differences.
    const float angle = Angle(a, b);
    // A NaN angle fails this comparison and is therefore reported as a failure.
    if (angle <= toleranceDegrees) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

// The tolerance applies to each component by itself, not to the length of the difference.
void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(MathfTest, LerpAndInverseLerpClampAndHandleEmptyRange) {
    struct Case {
        float a, b, t, lerp, unclamped;
    };
    // With t = -1 on 0 to 10, the clamped form stays at 0 while the unclamped one runs on to -10.
    // The last row has equal ends, where every t must give 5.
    const Case cases[] = {
        {0, 10, 0.25f, 2.5f, 2.5f}, {0, 10, -1, 0, -10}, {0, 10, 2, 10, 20},
        {10, 0, 0.25f, 7.5f, 7.5f}, {5, 5, 0.7f, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_FLOAT_EQ(Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(LerpUnclamped(c.a, c.b, c.t), c.unclamped);
    }

    EXPECT_FLOAT_EQ(InverseLerp(0, 10, 2.5f), 0.25f);
    // A reversed range works too: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_FLOAT_EQ(InverseLerp(10, 0, 2.5f), 0.75f);
    EXPECT_EQ(InverseLerp(0, 10, -5), 0.0f);
    EXPECT_EQ(InverseLerp(0, 10, 15), 1.0f);
    // An empty range gives 0 for any value instead of dividing by zero.
    EXPECT_EQ(InverseLerp(3, 3, 3), 0.0f);
    EXPECT_EQ(InverseLerp(3, 3, 100), 0.0f);

    // Replays must match bit for bit, so the exact float formula is pinned.
    const float a = 0.1f, b = 0.7f, t = 0.3f;
    const float expected = a + (b - a) * t;
    // Compared exactly on purpose. A form such as a * (1 - t) + b * t is equal on paper but may
    // round differently.
    EXPECT_EQ(Lerp(a, b, t), expected);
}

TEST(MathfTest, ClampKeepsTheValueType) {
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-1, 0, 3), 0);
    // The bounds are integers, yet the value must stay a float; cut to an integer it would become
    // 0.
    EXPECT_FLOAT_EQ(Clamp(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(-0.5f), 0.0f);
}

TEST(MathfTest, ScalarHelpers) {
    EXPECT_TRUE(Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Approximately(0.0f, 0.0f));
    // The tolerance grows with the size of the numbers. A gap of 0.5 at a million is relatively
    // smaller than the 0.001 refused at 1.
    EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));

    EXPECT_EQ(MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(MoveTowards(9, 10, 3), 10);

    EXPECT_FLOAT_EQ(Repeat(7, 5), 2);
    // Unlike fmod, which would give -1, the result stays within 0 and the length.
    EXPECT_FLOAT_EQ(Repeat(-1, 5), 4);
    // The value goes up to 2 and back down in a period of 4, so 3 gives 4 - 3 = 1, and 5 is one
    // step into the next period.
    EXPECT_FLOAT_EQ(PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(PingPong(5, 2), 1);
    EXPECT_FLOAT_EQ(PingPong(4, 2), 0);

    // The plain difference is -340, and the short way round is +20. At exactly half a turn the
    // result is +180, not -180.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(DeltaAngle(0, 540), 180);
    // The result is not wrapped: 350 + 20 x 0.5 = 360. In the next line t is clamped to 1, which
    // gives 10 - 20 = -10.
    EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(LerpAngle(10, 350, 2), -10);
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    // The longest step is more than three times the smooth time, where a simple spring step would
    // shoot past the target.
    for (float dt : {1.0f / 60.0f, 0.1f, 1.0f}) {
        SCOPED_TRACE(dt);
        float value = 0;
        float velocity = 0;
        for (int i = 0; i < 2000 && value != 10.0f; ++i) {
            // The velocity is read and updated by each call, so the same variable has to be passed
            // every time.
            const float next = SmoothDamp(value, 10, velocity, 0.3f, dt);
            ASSERT_GE(next, value);
            ASSERT_LE(next, 10.0f);
            value = next;
        }
        EXPECT_NEAR(value, 10, 1e-3f);
        EXPECT_NEAR(velocity, 0, 1e-2f);
    }
}

TEST(MathfTest, SmoothDampReachesTheTargetInAboutSmoothTime) {
    float value = 0;
    float velocity = 0;
    for (int i = 0; i < 60; ++i) {
        value = SmoothDamp(value, 1, velocity, 0.5f, 1.0f / 60.0f);
    }
    // A critically damped spring with omega = 2 / smoothTime covers
    // 1 - (1 + 4) e^-4 of the way after twice the smooth time.
    EXPECT_NEAR(value, 1.0f - 5.0f * std::exp(-4.0f), 5e-3f);
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    const float dt = 1.0f / 60.0f;
    const float maxSpeed = 2.0f;
    float value = 0;
    float velocity = 0;
    float speed = 0;
    for (int i = 0; i < 120; ++i) {
        const float next = SmoothDamp(value, 100, velocity, 0.1f, dt, maxSpeed);
        // Speed is measured from the actual movement, not taken from the velocity that the
        // function reports.
        speed = (next - value) / dt;
        ASSERT_LE(speed, maxSpeed * 1.001f);
        value = next;
    }
    // Held near the limit rather than merely slowed down.
    EXPECT_GT(speed, maxSpeed * 0.85f);

    glm::vec3 v(0);
    glm::vec3 vel(0);
    for (int i = 0; i < 120; ++i) {
        const glm::vec3 next = SmoothDamp(v, glm::vec3(100, 100, 0), vel, 0.1f, dt, maxSpeed);
        // The limit applies to the length of the movement. Limiting x and y separately would allow
        // about 2.83 on this diagonal.
        EXPECT_LE(Distance(next, v) / dt, maxSpeed * 1.001f);
        v = next;
    }
}

TEST(MathfTest, SmoothDampEdgeInputs) {
    // A zero frame changes nothing and must not poison the velocity.
    float velocity = 3;
    EXPECT_EQ(SmoothDamp(1, 5, velocity, 0.2f, 0), 1);
    EXPECT_EQ(velocity, 3);

    // A zero smooth time snaps within one frame instead of dividing by zero.
    velocity = 0;
    EXPECT_NEAR(SmoothDamp(0, 5, velocity, 0, 1.0f / 60.0f), 5, 1e-3f);
    EXPECT_TRUE(std::isfinite(velocity));

    velocity = 0;
    // An infinite speed limit must not turn into NaN inside the arithmetic when there is no
    // distance left to cover.
    EXPECT_EQ(SmoothDamp(5, 5, velocity, 0.2f, 0.1f, kInfinity), 5);
    EXPECT_EQ(velocity, 0);
}

TEST(MathfTest, SmoothDampVectorConvergesWithoutOvershoot) {
    const glm::vec3 target(3, -4, 12);
    glm::vec3 value(0);
    glm::vec3 velocity(0);
    float previousDistance = Distance(value, target);
    for (int i = 0; i < 600; ++i) {
        value = SmoothDamp(value, target, velocity, 0.25f, 0.05f);
        const float distance = Distance(value, target);
        // The distance may never grow from one step to the next, which rules out overshoot in any
        // direction.
        ASSERT_LE(distance, previousDistance);
        previousDistance = distance;
    }
    ExpectVecNear(value, target, 1e-3f);
}

TEST(MathfTest, VectorHelpers) {
    // The offset has length 5, so one unit along it is a fifth of (3, 4, 0).
    ExpectVecNear(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 1), glm::vec3(0.6f, 0.8f, 0));
    ExpectVecNear(MoveTowards(glm::vec3(0), glm::vec3(3, 4, 0), 10), glm::vec3(3, 4, 0));
    // With no distance and no step there is no direction to normalize, and the point must stay put
    // without a division by zero.
    ExpectVecNear(MoveTowards(glm::vec3(1), glm::vec3(1), 0), glm::vec3(1));
    ExpectVecNear(Lerp(glm::vec3(0), glm::vec3(2, 4, 6), 0.5f), glm::vec3(1, 2, 3));
    ExpectVecNear(Lerp(glm::vec3(0), glm::vec3(2, 4, 6), 3), glm::vec3(2, 4, 6));
    ExpectVecNear(LerpUnclamped(glm::vec3(0), glm::vec3(2, 4, 6), 2), glm::vec3(4, 8, 12));
    EXPECT_FLOAT_EQ(Distance(glm::vec3(1, 1, 1), glm::vec3(4, 5, 1)), 5);
}

TEST(MathfTest, EulerFollowsTheDocumentedConvention) {
    const glm::vec3 forward(0, 0, 1);
    // Turning about Y takes forward to +X, about X takes it down, and about Z takes +X to +Y.
    // These three lines fix the sign of each axis.
    ExpectVecNear(Euler(0, 90, 0) * forward, glm::vec3(1, 0, 0));
    ExpectVecNear(Euler(90, 0, 0) * forward, glm::vec3(0, -1, 0));
    ExpectVecNear(Euler(0, 0, 90) * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));

    // Z acts first, then X, then Y.
    const glm::quat composed = AngleAxis(30, glm::vec3(0, 1, 0)) *
                               AngleAxis(40, glm::vec3(1, 0, 0)) *
                               AngleAxis(50, glm::vec3(0, 0, 1));
    EXPECT_TRUE(SameRotation(Euler(40, 30, 50), composed));
}

TEST(MathfTest, ToEulerRoundTripsOutsideGimbalLock) {
    // Each case already lies in the range ToEuler returns: x between -90 and 90, y and z from 0 up
    // to 360. Only then can the same numbers come back.
    const glm::vec3 cases[] = {
        {0, 0, 0},    {10, 20, 30},   {-45, 200, 359}, {89, 0, 0},    {-89, 270, 90},
        {30, 0, 180}, {0, 359.5f, 0}, {60, 120, 240},  {-10, 5, 355}, {45, 315, 0.5f},
    };
    for (const glm::vec3& degrees : cases) {
        SCOPED_TRACE(testing::Message() << degrees.x << " " << degrees.y << " " << degrees.z);
        const glm::vec3 back = ToEuler(Euler(degrees));
        ExpectVecNear(back, degrees, 2e-3f);
    }
}

TEST(MathfTest, ToEulerNormalizesRanges) {
    // x beyond 90 is the same rotation as a flipped y and z.
    const glm::vec3 e = ToEuler(Euler(120, 0, 0));
    EXPECT_NEAR(e.x, 60, 1e-3f);
    EXPECT_NEAR(e.y, 180, 1e-3f);
    EXPECT_NEAR(e.z, 180, 1e-3f);

    const glm::vec3 negative = ToEuler(Euler(0, -90, -30));
    EXPECT_NEAR(negative.y, 270, 1e-3f);
    EXPECT_NEAR(negative.z, 330, 1e-3f);

    // A tiny negative angle must wrap below 360, never to 360 itself.
    const glm::vec3 tiny = ToEuler(Euler(0, -1e-6f, 0));
    EXPECT_GE(tiny.y, 0.0f);
    EXPECT_LT(tiny.y, 360.0f);
}

TEST(MathfTest, ToEulerAtGimbalLockStillDescribesTheRotation) {
    // With x at 90 or -90 the Y and Z turns share one axis, and the original pair cannot be
    // recovered. The whole turn goes into y and z is 0, so the check compares rotations instead of
    // angles.
    for (const glm::vec3& degrees : {glm::vec3(90, 30, 10), glm::vec3(-90, 200, 45)}) {
        const glm::quat q = Euler(degrees);
        const glm::vec3 e = ToEuler(q);
        EXPECT_NEAR(std::fabs(e.x), 90, 1e-2f);
        EXPECT_EQ(e.z, 0);
        EXPECT_TRUE(SameRotation(Euler(e), q, 0.05f));
    }
}

TEST(MathfTest, SlerpTakesTheShortPath) {
    const glm::quat a = Euler(0, 0, 0);
    const glm::quat b = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), Euler(0, 45, 0)));
    // The plain form clamps t to the two ends, while the unclamped one goes on turning: twice 90
    // degrees is 180.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 2), b));
    EXPECT_TRUE(SameRotation(Slerp(a, b, -1), a));
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2), Euler(0, 180, 0)));

    // -b is the same orientation; the midpoint must still be 45 degrees.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), Euler(0, 45, 0)));
    // Nearly equal inputs go through the linear fallback and stay unit length.
    const glm::quat close = Euler(0, 1e-4f, 0);
    EXPECT_NEAR(glm::length(Slerp(a, close, 0.5f)), 1, 1e-6f);
}

TEST(MathfTest, AngleAndRotateTowards) {
    EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 90, 0)), 90, 1e-3f);
    EXPECT_NEAR(Angle(Euler(0, 10, 0), Euler(0, 350, 0)), 20, 1e-3f);
    EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 180, 0)), 180, 1e-3f);
    // At such a small angle the cosine rounds to 1 in a float, and an arccosine alone would return
    // 0.
    EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 0.01f, 0)), 0.01f, 1e-4f);
    EXPECT_EQ(Angle(Euler(20, 30, 40), Euler(20, 30, 40)), 0);

    const glm::quat from = Euler(0, 0, 0);
    const glm::quat to = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30), Euler(0, 30, 0)));
    // A step larger than the remaining angle ends at the target instead of turning past it.
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 200), to));

    // The axis need not have unit length. A zero axis gives no direction, so the result is the
    // identity, written here with w first.
    EXPECT_TRUE(SameRotation(AngleAxis(90, glm::vec3(0, 2, 0)), Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(AngleAxis(90, glm::vec3(0)), glm::quat(1, 0, 0, 0)));
}

TEST(MathfTest, LookRotationPointsForwardAndKeepsUp) {
    const glm::vec3 forward = glm::normalize(glm::vec3(1, 0.5f, -2));
    const glm::quat q = LookRotation(forward);
    ExpectVecNear(q * glm::vec3(0, 0, 1), forward);
    // Local +X stays horizontal when up is world +Y.
    EXPECT_NEAR((q * glm::vec3(1, 0, 0)).y, 0, 1e-5f);
    EXPECT_GT((q * glm::vec3(0, 1, 0)).y, 0);

    EXPECT_TRUE(SameRotation(LookRotation(glm::vec3(1, 0, 0)), Euler(0, 90, 0)));
    // A zero forward vector has no direction to look in and gives the identity rotation.
    EXPECT_TRUE(SameRotation(LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0)));

    // Forward along up still yields a valid rotation that points forward.
    const glm::quat straightUp = LookRotation(glm::vec3(0, 3, 0));
    ExpectVecNear(straightUp * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::length(straightUp), 1, 1e-5f);
}

}  // namespace
}  // namespace platform
