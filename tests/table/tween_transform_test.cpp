// The transform tween: its legs, curves, start rules, finish delay and the
// checks of its durations.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/mathf.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"
#include "table/transform_interpolator.h"

namespace {

using hearts::TransformInterpolator;
using hearts::TransitionCurves;
using platform::AnimationCurve;
using platform::GameObject;
using platform::LogLevel;

// A quarter-second step adds up exactly, so leg ends fall on frames.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The duration checks log errors on purpose; raising the limit keeps them off the test
        // output. TearDown restores it for later tests.
        platform::Log::SetStderrMinLevel(LogLevel::Exception);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 0.25;
        config.seed = 1;
        engine_ = std::make_unique<platform::Engine>(config);
    }
    void TearDown() override {
        engine_.reset();
        platform::Log::SetStderrMinLevel(LogLevel::Error);
    }

    static GameObject& Point(const std::string& name, glm::vec3 position) {
        GameObject& g = GameObject::Create(name);
        g.GetTransform().SetPosition(position);
        return g;
    }

    // Each curve gives the share of the way covered on its axis, so linear curves make positions
    // easy to work out: from x = 2 to x = 10, a quarter of a leg ends at 4.
    static TransitionCurves Linear() {
        TransitionCurves c;
        c.xOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        c.yOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        c.zOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
        return c;
    }

    // An inactive object, so that the tween is configured before it plays.
    TransformInterpolator& MakeTween(bool startOnEnable) {
        // With startOnEnable, activating the object starts the tween; without it, the test has to
        // call Play itself.
        GameObject& g = GameObject::Create("Tween");
        g.SetActive(false);
        auto& tween = g.AddComponent<TransformInterpolator>();
        tween.SetStartOnEnable(startOnEnable);
        return tween;
    }

    std::unique_ptr<platform::Engine> engine_;
};

// The tolerance absorbs rounding in the blends, and the label tells which moment of the tween
// failed.
void ExpectNearTween(const glm::vec3& actual, const glm::vec3& expected, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << where;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << where;
}

TEST_F(TweenTest, FollowsItsCurvesAlongTheLegs) {
    GameObject& start = Point("Start", {2, 0, 0});
    // Only the start is turned. The stops keep the identity rotation, so the tween turns from 90
    // degrees back to 0.
    start.GetTransform().SetRotation(platform::Euler(0, 90, 0));
    GameObject& a = Point("A", {10, 0, 0});
    GameObject& b = Point("B", {10, 8, 0});

    TransformInterpolator& tween = MakeTween(true);
    TransitionCurves curves = Linear();
    // Slow out, slow in on y: only the second leg climbs.
    curves.yOffsetCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    tween.SetPositionCurves(curves);
    tween.SetRotationCurve(AnimationCurve::Linear(0, 0, 2, 1));
    TransitionCurves scale;
    scale.xOffsetCurve = AnimationCurve::Linear(0, 0, 1, 1);
    scale.yOffsetCurve = AnimationCurve::Constant(0, 1, 1);
    scale.zOffsetCurve = AnimationCurve::Constant(0, 1, 1);
    tween.SetScaleCurves(scale);
    tween.SetStartTransform(&start.GetTransform());
    tween.SetStops({&a.GetTransform(), &b.GetTransform()});
    // A total of 2 s, no finish delay, and the shares of the legs. Each leg end is the running sum
    // of shares times the total, here 1 s and 2 s.
    tween.SetDurations(2.0f, 0.0f, {0.5f, 0.5f});
    ASSERT_EQ(tween.DurationsFromBeginning(), (std::vector<float>{1.0f, 2.0f}));

    GameObject& object = tween.GetGameObject();
    object.SetActive(true);
    // Activation places the object at once, before any step.
    ExpectNearTween(object.GetTransform().Position(), {2, 0, 0}, "placed at the start");

    struct Sample {
        float time;
        glm::vec3 position;
        float scaleX;
        int leg;
    };
    // Ease-in-out at 0.25, 0.5, 0.75 is 0.15625, 0.5, 0.84375 of the climb.
    const std::vector<Sample> samples = {
        {0.25f, {4, 0, 0}, 0.125f, 0},
        {0.5f, {6, 0, 0}, 0.25f, 0},
        {0.75f, {8, 0, 0}, 0.375f, 0},
        {1.0f, {10, 0, 0}, 0.5f, 1},
        {1.25f, {10, 1.25f, 0}, 0.625f, 1},
        {1.5f, {10, 4, 0}, 0.75f, 1},
        {1.75f, {10, 6.75f, 0}, 0.875f, 1},
        {2.0f, {10, 8, 0}, 1.0f, 1},
        // One more update past the end: the curves hold their last value.
        {2.25f, {10, 8, 0}, 1.0f, 1},
    };
    for (const Sample& s : samples) {
        engine_->Step();
        const std::string at = "at " + std::to_string(s.time) + " s";
        EXPECT_FLOAT_EQ(tween.Elapsed(), s.time) << at;
        ExpectNearTween(object.GetTransform().Position(), s.position, at);
        EXPECT_NEAR(object.GetTransform().LocalScale().x, s.scaleX, 1e-5f) << at;
        EXPECT_EQ(tween.CurrentDestIndex(), s.leg) << at;
        // The rotation curve is read in seconds: halfway round at 1 s.
        if (s.time == 1.0f) {
            EXPECT_LT(platform::Angle(object.GetTransform().Rotation(), platform::Euler(0, 45, 0)),
                      0.01f);
        }
    }
    // A finish delay of 0 still takes one frame, then the object hides.
    engine_->Step();
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_TRUE(tween.IsPlaying());
    engine_->Step();
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_LT(platform::Angle(object.GetTransform().Rotation(), glm::quat(1, 0, 0, 0)), 0.01f);
}

TEST_F(TweenTest, EachActivationStartsFromTheStartTransformWhereItIsNow) {
    GameObject& start = Point("Start", {1, 1, 1});
    GameObject& dest = Point("Dest", {1, 1, 9});
    GameObject& elsewhere = Point("Elsewhere", {7, 7, 7});
    TransformInterpolator& tween = MakeTween(true);
    tween.SetPositionCurves(Linear());
    tween.SetStops({&dest.GetTransform()});
    tween.SetDurations(1.0f, 0.0f, {1.0f});
    // Both calls set the start, and the later one wins: the first play begins at (1, 1, 1) and not
    // at (7, 7, 7).
    tween.SetStart(&elsewhere.GetTransform());
    tween.SetStartTransform(&start.GetTransform());

    GameObject& object = tween.GetGameObject();
    object.SetActive(true);
    ExpectNearTween(object.GetTransform().Position(), {1, 1, 1}, "first play");
    engine_->Step();
    ExpectNearTween(object.GetTransform().Position(), {1, 1, 3}, "first play, 0.25 s");

    object.SetActive(false);
    // The tween keeps the transform rather than a position, so moving it between plays shifts the
    // next start. After 0.25 s, x has gone a quarter of the way from 3 to 1, which is 2.5.
    start.GetTransform().SetPosition({3, 1, 1});
    object.SetActive(true);
    EXPECT_FLOAT_EQ(tween.Elapsed(), 0.0f);
    ExpectNearTween(object.GetTransform().Position(), {3, 1, 1}, "second play");
    engine_->Step();
    ExpectNearTween(object.GetTransform().Position(), {2.5f, 1, 3}, "second play, 0.25 s");
}

TEST_F(TweenTest, AZeroStartLeavesTheObjectAndKeepsTheLastLegStart) {
    GameObject& a = Point("A", {8, 0, 0});
    GameObject& b = Point("B", {8, 4, 0});
    TransformInterpolator& tween = MakeTween(false);
    tween.SetPositionCurves(Linear());
    tween.SetStops({&a.GetTransform()});
    tween.SetDurations(1.0f, 0.0f, {1.0f});
    GameObject& object = tween.GetGameObject();
    object.GetTransform().SetPosition({5, 5, 5});
    object.SetActive(true);

    // Without a start, the first leg runs from (0, 0, 0), not from (5, 5, 5).
    tween.Play();
    ExpectNearTween(object.GetTransform().Position(), {5, 5, 5}, "not moved at reset");
    engine_->Step();
    ExpectNearTween(object.GetTransform().Position(), {2, 0, 0}, "0.25 s");

    // Two legs, then a second play: its first leg starts where the last
    // leg of the first play started.
    tween.SetStops({&a.GetTransform(), &b.GetTransform()});
    tween.SetDurations(1.0f, 0.0f, {0.5f, 0.5f});
    tween.Play();
    // Six frames are 1.5 s, enough to pass the end of the second leg at 1 s. The stored leg start
    // then is the first stop.
    engine_->RunFrames(6);
    EXPECT_EQ(tween.CurrentDestIndex(), 1);
    ExpectNearTween(tween.CurrentStartPosition(), {8, 0, 0}, "second leg start");
    tween.Play();
    engine_->Step();
    // Halfway through the first leg a start at the origin would give (4, 0, 0). Staying at 8 shows
    // that replaying does not clear the stored start.
    ExpectNearTween(object.GetTransform().Position(), {8, 0, 0}, "replay from the old leg start");

    // Without startOnEnable the tween stays where it ended, active.
    engine_->RunFrames(8);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_TRUE(object.ActiveSelf());
    ExpectNearTween(object.GetTransform().Position(), {8, 4, 0}, "ended");
}

TEST_F(TweenTest, SnapToDestinationJumpsToTheLastStopAndHides) {
    GameObject& a = Point("A", {1, 0, 0});
    GameObject& b = Point("B", {2, 3, 4});
    TransformInterpolator& tween = MakeTween(true);
    tween.SetPositionCurves(Linear());
    tween.SetStops({&a.GetTransform(), &a.GetTransform()});
    // Replaces the second stop, so the snap has to use the stops as they are now.
    tween.SetStop(1, &b.GetTransform());
    tween.SetStop(5, &a.GetTransform());  // outside the stops: ignored
    tween.SetDurations(1.0f, 0.0f, {0.5f, 0.5f});
    tween.GetGameObject().SetActive(true);
    engine_->Step();
    // Takes effect without a step, from the middle of the first leg, and skips the rest of the
    // path. The object hides because this tween starts on enable.
    tween.SnapToDestination();
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_FALSE(tween.GetGameObject().ActiveSelf());
    ExpectNearTween(tween.GetTransform().Position(), {2, 3, 4}, "snapped");
}

TEST_F(TweenTest, DurationChecksLogTheirTexts) {
    const std::string mismatch = TransformInterpolator::StopsMismatchWarning;
    const std::string above = TransformInterpolator::PercentageAboveOneError;
    const std::string notOne = TransformInterpolator::PercentageNotOneError;
    struct Case {
        std::vector<float> shares;
        int stops;
        std::vector<std::string> messages;  // in order
        std::vector<float> legEnds;         // for a total of 2 s
    };
    // The sum of shares is checked as it grows: 0.7, 1.3, 1.4 exceeds one twice and logs two
    // errors. A sum that ends below one logs a different error. Leg ends are computed regardless,
    // so 0.5 and 0.4 of 2 s still give 1 and 1.8.
    const std::vector<Case> cases = {
        {{0.5f, 0.5f}, 2, {}, {1.0f, 2.0f}},
        {{0.5f, 0.4f}, 2, {notOne}, {1.0f, 1.8f}},
        {{0.7f, 0.6f}, 2, {above}, {1.4f, 2.6f}},
        {{0.7f, 0.6f, 0.1f}, 3, {above, above}, {1.4f, 2.6f, 2.8f}},
        {{1.0f}, 2, {mismatch}, {2.0f}},
        {{}, 0, {notOne}, {}},
        // Without stops the count is not compared.
        {{0.25f, 0.75f}, 0, {}, {0.5f, 2.0f}},
    };
    GameObject& stop = Point("Stop", {1, 1, 1});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        TransformInterpolator& tween = MakeTween(true);
        // The same transform fills the stops, since only their number matters to the check.
        tween.SetStops(std::vector<platform::Transform*>(static_cast<std::size_t>(c.stops),
                                                         &stop.GetTransform()));
        // Starts after the stops are set, so it records just what SetDurations logs.
        platform::LogCapture log;
        tween.SetDurations(2.0f, 0.5f, c.shares);
        std::vector<std::string> messages;
        for (const auto& e : log.Entries()) {
            messages.push_back(e.message);
            // A wrong number of shares is only a warning; shares that do not add up to one are
            // errors.
            EXPECT_EQ(e.level, e.message == mismatch ? LogLevel::Warning : LogLevel::Error);
        }
        EXPECT_EQ(messages, c.messages) << "case " << i;
        ASSERT_EQ(tween.DurationsFromBeginning().size(), c.legEnds.size()) << "case " << i;
        for (std::size_t k = 0; k < c.legEnds.size(); ++k) {
            EXPECT_NEAR(tween.DurationsFromBeginning()[k], c.legEnds[k], 1e-5f) << "case " << i;
        }
        EXPECT_FLOAT_EQ(tween.TotalDuration(), 2.0f);
        EXPECT_FLOAT_EQ(tween.FinishDelay(), 0.5f);
    }
}

TEST_F(TweenTest, ZeroLengthLegsAndMissingLegEndsStayFinite) {
    GameObject& a = Point("A", {4, 0, 0});
    GameObject& b = Point("B", {4, 4, 0});
    TransformInterpolator& tween = MakeTween(false);
    tween.SetPositionCurves(Linear());
    tween.SetScaleCurves(Linear());
    tween.SetStops({&a.GetTransform(), &b.GetTransform()});
    // A first leg of no length, and no share at all for the second: that
    // leg ends with the whole duration.
    tween.SetDurations(1.0f, 0.0f, {0.0f});
    tween.GetGameObject().SetActive(true);
    tween.Play();
    engine_->Step();
    // The first leg both starts and ends at 0 s, so its progress cannot be found by division. The
    // object goes to the leg's end and the tween moves on to the second leg within the same step.
    ExpectNearTween(tween.GetTransform().Position(), {4, 0, 0}, "empty first leg");
    EXPECT_EQ(tween.CurrentDestIndex(), 1);
    engine_->Step();
    // The second leg runs from 0 s to the full 1 s. At 0.5 s it is half done, and y is 4 * 0.5 =
    // 2.
    ExpectNearTween(tween.GetTransform().Position(), {4, 2, 0}, "second leg, halfway");
    engine_->RunFrames(6);
    EXPECT_FALSE(tween.IsPlaying());
    ExpectNearTween(tween.GetTransform().Position(), {4, 4, 0}, "ended");

    // No duration at all: the scale goes straight to the curves' end.
    tween.SetDurations(0.0f, 0.0f, {0.5f, 0.5f});
    tween.Play();
    engine_->Step();
    const glm::vec3 s = tween.GetTransform().LocalScale();
    // Dividing zero or elapsed time by a duration of zero would give NaN or infinity, which this
    // catches before the exact value is checked.
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
    ExpectNearTween(s, {1, 1, 1}, "scale with no duration");
}

}  // namespace
