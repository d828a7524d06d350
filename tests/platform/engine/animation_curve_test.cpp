/*
 * Checks how a curve orders its keys, interpolates between them and travels through JSON. A
 * Keyframe is written as time, value, incoming tangent and outgoing tangent, and a segment is
 * shaped by the outgoing tangent of its first key and the incoming one of its second. Expected
 * values come from straight lines or from the cubic Hermite formula worked out by hand. The JSON
 * tests build on the same rules: keys end up sorted, and two keys may not share a time.
 */
#include "platform/engine/animation_curve.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

using nlohmann::ordered_json;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AnimationCurveTest, AddKeyKeepsKeysSortedAndRejectsDuplicateTimes) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(1, 10), 0);
    // AddKey returns the index where the key landed. Time 0 goes in front of the existing key at
    // 1, so this is 0 again, and 0.5 then lands between them at 1.
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(0.5f, 5), 1);
    EXPECT_EQ(curve.AddKey(0.5f, 99), -1);
    // NaN has no place in a sorted order, so it is refused with -1 just as a duplicate time is.
    EXPECT_EQ(curve.AddKey(std::nanf(""), 1), -1);

    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[0].time, 0);
    // Still 5: the refused key with value 99 did not overwrite the one already at 0.5.
    EXPECT_EQ(curve.Keys()[1].value, 5);
    EXPECT_EQ(curve.Keys()[2].time, 1);
    EXPECT_EQ(curve.Length(), 1);
    EXPECT_EQ(AnimationCurve().Length(), 0);
}

TEST(AnimationCurveTest, EvaluateClampsOutsideTheKeysAndHandlesFewKeys) {
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    EXPECT_EQ(AnimationCurve({{2, 7, 1, 1}}).Evaluate(-5), 7);
    EXPECT_EQ(AnimationCurve({{2, 7, 1, 1}}).Evaluate(5), 7);

    const AnimationCurve curve = AnimationCurve::Linear(1, 10, 3, 30);
    EXPECT_EQ(curve.Evaluate(0), 10);
    EXPECT_EQ(curve.Evaluate(1), 10);
    EXPECT_EQ(curve.Evaluate(3), 30);
    EXPECT_EQ(curve.Evaluate(100), 30);
    // A NaN time compares false with every key, so it needs a defined answer, which is the first
    // key's value.
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 10);
}

TEST(AnimationCurveTest, LinearTangentsReproduceTheLine) {
    const AnimationCurve curve = AnimationCurve::Linear(1, 10, 3, 30);
    // A step of 0.125 is exact in binary, so t reaches 3 exactly and the last key is sampled too.
    for (float t = 1; t <= 3; t += 0.125f) {
        EXPECT_NEAR(curve.Evaluate(t), 10 + (t - 1) * 10, 1e-4f) << t;
    }
}

TEST(AnimationCurveTest, TangentsAreScaledBySegmentLength) {
    // A slope of 1 per second over a 4 second segment: the line 5 + t.
    // Forgetting the dt factor would bend the curve.
    const AnimationCurve curve({{0, 5, 0, 1}, {4, 9, 1, 0}});
    // Here s = 0.25 and dt = 4, so the terms are 4.21875 + 0.5625 + 1.40625 - 0.1875 = 6. Without
    // the dt factor the sum would be 5.71875.
    EXPECT_NEAR(curve.Evaluate(1), 6, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(3), 8, 1e-5f);
}

TEST(AnimationCurveTest, HermiteMatchesTheBasisFunctions) {
    const Keyframe k0{0, 1, 0, 2};
    const Keyframe k1{2, 3, -1, 0};
    const AnimationCurve curve({k0, k1});
    const float dt = 2;
    const float s = 0.25f;
    const float h00 = 2 * s * s * s - 3 * s * s + 1;
    const float h10 = s * s * s - 2 * s * s + s;
    const float h01 = -2 * s * s * s + 3 * s * s;
    const float h11 = s * s * s - s * s;
    // With s = 0.5 / 2 = 0.25 the terms are 0.84375 + 0.5625 + 0.46875 + 0.09375 = 1.96875. The
    // zero tangents on the outer sides take no part.
    const float expected = h00 * 1 + h10 * dt * 2 + h01 * 3 + h11 * dt * -1;
    EXPECT_NEAR(curve.Evaluate(0.5f), expected, 1e-6f);
}

TEST(AnimationCurveTest, EaseInOutIsSymmetricAndFlatAtTheEnds) {
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 2, 1);
    EXPECT_NEAR(curve.Evaluate(1), 0.5f, 1e-6f);
    EXPECT_NEAR(curve.Evaluate(0.5f) + curve.Evaluate(1.5f), 1, 1e-6f);
    // Slow start: well below the straight line near the first key.
    EXPECT_LT(curve.Evaluate(0.2f), 0.1f * 0.5f);
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheEarlierValue) {
    // An infinite tangent on either side of a segment turns it into a step. Put through the
    // Hermite formula it would give infinity or NaN, so it has to be handled apart.
    for (const AnimationCurve& curve : {AnimationCurve({{0, 1, 0, kInf}, {1, 2, 0, 0}}),
                                        AnimationCurve({{0, 1, 0, 0}, {1, 2, -kInf, 0}})}) {
        EXPECT_EQ(curve.Evaluate(0.99f), 1);
        EXPECT_EQ(curve.Evaluate(1), 2);
    }
}

TEST(AnimationCurveTest, PicksTheRightSegmentAmongSeveral) {
    const AnimationCurve curve({{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 10, 0, 0}, {3, 0, 0, 0}});
    EXPECT_EQ(curve.Evaluate(1), 10);
    EXPECT_EQ(curve.Evaluate(1.5f), 10);
    EXPECT_NEAR(curve.Evaluate(2.5f), 5, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5, 1e-5f);
}

TEST(AnimationCurveTest, ConstantAndDegenerateFactories) {
    const AnimationCurve constant = AnimationCurve::Constant(0, 2, 4);
    EXPECT_EQ(constant.Evaluate(1.3f), 4);
    EXPECT_EQ(constant.Length(), 2);
    // Equal start and end times cannot make two keys, so the line collapses to a single one.
    EXPECT_EQ(AnimationCurve::Linear(1, 3, 1, 8).Keys().size(), 1u);
}

TEST(AnimationCurveTest, JsonRoundTripKeepsKeysIncludingSteps) {
    const AnimationCurve curve({{0, 0, 0, 1.5f}, {0.5f, 2, -kInf, kInf}, {1, 3, 0.25f, 0}});
    const ordered_json j = curve;
    // JSON has no number for infinity, so step tangents are written as strings. The finite values
    // used here are exact in binary, which keeps the printed text short and stable.
    EXPECT_EQ(j.dump(),
              R"({"keys":[{"time":0.0,"value":0.0,"inTangent":0.0,"outTangent":1.5},)"
              R"({"time":0.5,"value":2.0,"inTangent":"-Infinity","outTangent":"Infinity"},)"
              R"({"time":1.0,"value":3.0,"inTangent":0.25,"outTangent":0.0}]})");
    EXPECT_EQ(ordered_json::parse(j.dump()).get<AnimationCurve>(), curve);
}

TEST(AnimationCurveTest, JsonAcceptsCompactAndPartialForms) {
    const auto parse = [](const char* text) {
        return ordered_json::parse(text).get<AnimationCurve>();
    };
    // The short forms must all reach this curve: omitted tangents become 0, a bare array stands
    // for the keys list, and keys given out of order are sorted.
    const AnimationCurve expected({{0, 1, 0, 2}, {1, 3, 0, 0}});
    EXPECT_EQ(parse(R"({"keys":[[0,1,0,2],[1,3]]})"), expected);
    EXPECT_EQ(parse(R"([[1,3],[0,1,0,2]])"), expected);
    EXPECT_EQ(parse(R"({"keys":[{"time":0,"value":1,"outTangent":2},{"time":1,"value":3}]})"),
              expected);
    EXPECT_TRUE(parse(R"({"keys":[]})").Keys().empty());
}

TEST(AnimationCurveTest, JsonRejectsMalformedCurves) {
    // A key in array form has two or four numbers, so one or three are refused. Duplicate times,
    // which AddKey answers with -1, are an error here.
    const char* bad[] = {
        R"({"keys":[[0,1,2]]})",
        R"({"keys":[[0]]})",
        R"({"keys":[{"value":1}]})",
        R"({"keys":[{"time":"0","value":1}]})",
        R"({"keys":[{"time":0,"value":1,"inTangent":"steep"}]})",
        R"({"keys":[[0,1],[0,2]]})",
        R"({"keys":[5]})",
        R"({"frames":[]})",
        R"({"keys":{}})",
        R"(3)",
    };
    for (const char* text : bad) {
        // The texts are valid JSON, so the throw comes from the conversion to a curve. It has to
        // be the library's exception type for callers that catch that one to see it.
        EXPECT_THROW(ordered_json::parse(text).get<AnimationCurve>(), nlohmann::json::exception)
            << text;
    }
}

}  // namespace
}  // namespace platform
