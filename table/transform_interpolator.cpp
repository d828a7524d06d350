/*
 * Drives one object from stop to stop on a clock of summed frame time: while playing, an Update
 * advances the clock, writes position, rotation and scale from it, and only then checks whether
 * the current leg has ended. Play and OnEnable both start through ResetPlay, which rewinds the
 * clocks and picks the first leg's end points. Stops and shares belong together by index, since
 * SetDurations turns the shares into the end times that LegEnd hands out. Once the total has
 * passed, a second clock runs the finish delay before playing ends.
 */
#include "table/transform_interpolator.h"

#include "foundation/debug_logger.h"
#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"

namespace hearts {

void TransformInterpolator::SetStart(const platform::Transform* transform) {
    if (transform == nullptr) {
        return;
    }
    startPosition_ = transform->Position();
    startRotation_ = transform->Rotation();
}

// Null may be stored as a stop: the code that reads a stop's position checks for it first. A leg
// already running keeps its target, as positions are read when a leg begins.
void TransformInterpolator::SetStop(int index, platform::Transform* transform) {
    if (index < 0 || index >= static_cast<int>(stops_.size())) {
        return;
    }
    stops_[static_cast<std::size_t>(index)] = transform;
}

// Sums the shares into leg end times: a total of 2 with shares 0.25 and 0.75 gives legs ending at
// 0.5 and 2.0 seconds. A wrong count or sum is only logged, and the values are stored all the
// same.
void TransformInterpolator::SetDurations(float total, float finishDelay,
                                         const std::vector<float>& shares) {
    if (!stops_.empty() && shares.size() != stops_.size()) {
        DebugLogger::LogWarning(StopsMismatchWarning);
    }
    totalDuration_ = total;
    finishDelay_ = finishDelay;
    durationPercs_ = shares;
    durationsFromBeginning_.clear();
    float sum = 0.0f;
    for (float share : shares) {
        sum += share;
        durationsFromBeginning_.push_back(sum * total);
        if (sum > 1.0f) {
            DebugLogger::LogError(PercentageAboveOneError);
        }
    }
    // A sum above one was reported in the loop, so only the short and empty cases are left here.
    if (shares.empty() || sum < 1.0f) {
        DebugLogger::LogError(PercentageNotOneError);
    }
}

void TransformInterpolator::Play() {
    shouldPlay_ = true;
    ResetPlay();
}

// Only the position jumps; rotation and scale keep their last values. With no stops or a null last
// one the object stays where it is.
void TransformInterpolator::SnapToDestination() {
    shouldPlay_ = false;
    if (!stops_.empty() && stops_.back() != nullptr) {
        GetTransform().SetPosition(stops_.back()->Position());
    }
    if (startOnEnable_) {
        GetGameObject().SetActive(false);
    }
}

void TransformInterpolator::OnEnable() {
    if (startOnEnable_) {
        shouldPlay_ = true;
        ResetPlay();
    }
}

void TransformInterpolator::ResetPlay() {
    elapsed_ = 0.0f;
    finishedDelayElapsed_ = 0.0f;
    currentDestIndex_ = 0;
    if (start_ != nullptr) {
        SetStart(start_);
    }
    // (0, 0, 0) stands for "no start": the object stays where it is and the
    // first leg keeps the leg start it last used.
    if (startPosition_ != glm::vec3(0.0f)) {
        currentStartPosition_ = startPosition_;
        GetTransform().SetPosition(startPosition_);
    }
    // Without a first stop the destination of the previous play is kept.
    if (!stops_.empty() && stops_.front() != nullptr) {
        currentDestination_ = stops_.front()->Position();
    }
}

void TransformInterpolator::Update(float deltaTime) {
    if (!shouldPlay_) {
        return;
    }
    // Tested before the clock advances, so the last step runs past the total: with a total of 1.0
    // and steps of 0.4, the steps end at 0.4, 0.8 and 1.2.
    if (elapsed_ <= totalDuration_) {
        elapsed_ += deltaTime;
        UpdatePosition();
        UpdateRotation();
        UpdateScale();
        const int legs = static_cast<int>(stops_.size());
        // The leg changes after the channels are written, so the new leg shows from the next step
        // on, and one step passes at most one leg end. The test for the last leg keeps the index
        // inside the stops.
        if (legs > 0 && currentDestIndex_ + 1 != legs && elapsed_ >= LegEnd(currentDestIndex_)) {
            const platform::Transform* from = stops_[static_cast<std::size_t>(currentDestIndex_)];
            if (from != nullptr) {
                // Both end points are read once, at the change of leg, so a stop that moves during
                // a leg is not followed.
                currentStartPosition_ = from->Position();
            }
            ++currentDestIndex_;
            const platform::Transform* to = stops_[static_cast<std::size_t>(currentDestIndex_)];
            if (to != nullptr) {
                currentDestination_ = to->Position();
            }
        }
    } else if (finishedDelayElapsed_ <= finishDelay_) {
        // With a finish delay of zero this still runs for one step, and playing ends on the step
        // after it.
        finishedDelayElapsed_ += deltaTime;
    } else {
        shouldPlay_ = false;
        if (startOnEnable_) {
            GetGameObject().SetActive(false);
        }
    }
}

float TransformInterpolator::LegEnd(int index) const {
    if (index >= 0 && index < static_cast<int>(durationsFromBeginning_.size())) {
        return durationsFromBeginning_[static_cast<std::size_t>(index)];
    }
    return totalDuration_;
}

void TransformInterpolator::UpdatePosition() {
    if (stops_.empty() ||
        (!IsSet(positionCurves_.xOffsetCurve) && !IsSet(positionCurves_.yOffsetCurve) &&
         !IsSet(positionCurves_.zOffsetCurve))) {
        return;
    }
    // With legs ending at 0.5 and 2.0, an elapsed time of 1.25 in the second leg gives (1.25 -
    // 0.5) / 1.5 = 0.5.
    const float legStart = currentDestIndex_ == 0 ? 0.0f : LegEnd(currentDestIndex_ - 1);
    const float legLength = LegEnd(currentDestIndex_) - legStart;
    // A leg of no length is over as soon as it begins.
    const float progress = legLength > 0.0f ? (elapsed_ - legStart) / legLength : 1.0f;
    const glm::vec3 shape = positionCurves_.Evaluate(progress);
    // The curves give the share of the way per axis: 0 is the leg's start, 1 its destination, and
    // values outside that range go beyond them.
    GetTransform().SetPosition(currentStartPosition_ +
                               (currentDestination_ - currentStartPosition_) * shape);
}

// Turns from the stored start rotation towards no rotation at all; the stops' own rotations play
// no part. A curve value of 0 gives the start rotation, 1 the identity.
void TransformInterpolator::UpdateRotation() {
    if (!IsSet(rotationCurve_)) {
        return;
    }
    // The curve is keyed in seconds, not in a share of the duration.
    GetTransform().SetRotation(platform::SlerpUnclamped(
        startRotation_, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), rotationCurve_.Evaluate(elapsed_)));
}

void TransformInterpolator::UpdateScale() {
    if (!IsSet(scaleCurves_.xOffsetCurve) && !IsSet(scaleCurves_.yOffsetCurve) &&
        !IsSet(scaleCurves_.zOffsetCurve)) {
        return;
    }
    // A share of the whole duration, not of a leg, clamped because the last step overshoots the
    // total. The curve values become the local scale itself.
    const float share = totalDuration_ > 0.0f ? platform::Clamp01(elapsed_ / totalDuration_) : 1.0f;
    GetTransform().SetLocalScale(scaleCurves_.Evaluate(share));
}

void TransformInterpolator::LoadFields(platform::FieldReader& reader) {
    reader.Field("positionCurves", positionCurves_);
    reader.Field("scaleCurves", scaleCurves_);
    reader.Field("rotationCurve", rotationCurve_);
    reader.Ref("start", start_);
    reader.Refs("stops", stops_);
    reader.Field("startPosition", startPosition_);
    reader.Field("startOnEnable", startOnEnable_);
    float total = totalDuration_;
    float finishDelay = finishDelay_;
    reader.Field("totalDuration", total);
    reader.Field("finishDelay", finishDelay);
    std::vector<float> shares;
    // SetDurations compares the shares with the stops, so the stops have to be read before this.
    if (reader.Field("durationPercs", shares)) {
        SetDurations(total, finishDelay, shares);
    } else {
        // No leg ends are computed here; while there are none, LegEnd answers the whole duration
        // for every leg.
        totalDuration_ = total;
        finishDelay_ = finishDelay;
    }
}

}  // namespace hearts
