#pragma once
// Moves, turns and scales its object along a list of stops with authored
// curves: the trick-points texts, the round-end board's panels, the lobby
// menu. With startOnEnable it plays every time its object is activated and
// hides the object once the legs and the finish delay are over; otherwise it
// plays on Play and stays where it ended.
//
// A curve without keys counts as not set: its channel (position, rotation or
// scale) is left alone.
//
// Authored fields: "positionCurves", "scaleCurves" (TransitionCurves),
// "rotationCurve", "start" and "stops" (references), "startPosition",
// "totalDuration", "finishDelay", "durationPercs", "startOnEnable".
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "table/transition_settings.h"

namespace platform {
class Transform;
}

namespace hearts {

class TransformInterpolator : public platform::Component {
public:
    static constexpr const char* StopsMismatchWarning = "Stops count doesn't match percs count!";
    static constexpr const char* PercentageAboveOneError =
        "Total percentage larger than 1, please adjust the values!";
    static constexpr const char* PercentageNotOneError =
        "Total percentage not equal to 1, please adjust the values!";

    void SetPositionCurves(TransitionCurves curves) { positionCurves_ = std::move(curves); }
    void SetRotationCurve(platform::AnimationCurve curve) { rotationCurve_ = std::move(curve); }
    void SetScaleCurves(TransitionCurves curves) { scaleCurves_ = std::move(curves); }

    // Takes the transform's world pose now; a later move of it is not seen.
    void SetStart(const platform::Transform* transform);
    // Read again at every reset (null: keep the stored start pose).
    void SetStartTransform(platform::Transform* transform) { start_ = transform; }
    void SetStops(std::vector<platform::Transform*> stops) { stops_ = std::move(stops); }
    // An index outside the stops is ignored.
    void SetStop(int index, platform::Transform* transform);
    void SetDurations(float total, float finishDelay, const std::vector<float>& shares);

    void Play();
    void SnapToDestination();

    bool StartOnEnable() const { return startOnEnable_; }
    void SetStartOnEnable(bool value) { startOnEnable_ = value; }
    bool IsPlaying() const { return shouldPlay_; }

    const TransitionCurves& PositionCurves() const { return positionCurves_; }
    const TransitionCurves& ScaleCurves() const { return scaleCurves_; }
    const platform::AnimationCurve& RotationCurve() const { return rotationCurve_; }
    platform::Transform* StartTransform() const { return start_; }
    const std::vector<platform::Transform*>& Stops() const { return stops_; }
    float TotalDuration() const { return totalDuration_; }
    float FinishDelay() const { return finishDelay_; }
    const std::vector<float>& DurationPercs() const { return durationPercs_; }
    const std::vector<float>& DurationsFromBeginning() const { return durationsFromBeginning_; }
    float Elapsed() const { return elapsed_; }
    float FinishedDelayElapsed() const { return finishedDelayElapsed_; }
    const glm::vec3& StartPosition() const { return startPosition_; }
    const glm::quat& StartRotation() const { return startRotation_; }
    const glm::vec3& CurrentStartPosition() const { return currentStartPosition_; }
    const glm::vec3& CurrentDestination() const { return currentDestination_; }
    int CurrentDestIndex() const { return currentDestIndex_; }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnEnable() override;
    void Update(float deltaTime) override;

private:
    void ResetPlay();
    void UpdatePosition();
    void UpdateRotation();
    void UpdateScale();
    // End of leg `index` in seconds from the start; the whole duration when
    // no share was given for it.
    float LegEnd(int index) const;
    static bool IsSet(const platform::AnimationCurve& curve) { return !curve.Keys().empty(); }

    TransitionCurves positionCurves_;
    TransitionCurves scaleCurves_;
    platform::AnimationCurve rotationCurve_;
    platform::Transform* start_ = nullptr;
    std::vector<platform::Transform*> stops_;
    float totalDuration_ = 0.0f;
    float finishDelay_ = 0.0f;
    std::vector<float> durationPercs_;
    std::vector<float> durationsFromBeginning_;
    bool startOnEnable_ = true;

    float elapsed_ = 0.0f;
    float finishedDelayElapsed_ = 0.0f;
    glm::vec3 startPosition_{0.0f};
    glm::quat startRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 currentStartPosition_{0.0f};
    glm::vec3 currentDestination_{0.0f};
    int currentDestIndex_ = 0;
    bool shouldPlay_ = false;
};

}  // namespace hearts
