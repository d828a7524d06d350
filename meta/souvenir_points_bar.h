#pragma once
// The souvenir points bar without its pictures: how full it stands, which
// feedback a gain plays, the fill animation, and the hold it puts on the
// game for a gain at a round's end until its feedback has played.
#include <functional>
#include <string>

#include "platform/core/event.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace hearts {

class HeartsGame;

class SouvenirPointsBar : public platform::Component {
public:
    static constexpr const char* regularFeedbackTrigger = "RegularFeedback";
    static constexpr const char* escalatingFeedbackTrigger = "EscalatingFeedback";
    static constexpr const char* feedbackAnimation = "feedbackAnimation";
    static constexpr int escalatingGain = 13;

    float barFillAnimationTime = 2.0f;
    float barFillWaitTime = 1.1f;
    // Trail 0 serves regular gains, trail 1 escalating ones.
    int trailCount = 2;
    // Easing over normalised time; none is linear.
    std::function<float(float)> barFillCurve;

    static float GetXPPercentage(int current, int next);

    void Enable();
    void Disable();
    void RefreshBar();
    void OnLocationXPChanged(int currentXP, int changedAmount, int requiredXPToNextLevel);
    // The feedback animation's end cue.
    void OnFeedbackAnimationEnd();

    float Value() const { return value_; }
    bool IsFull() const { return isFull_; }
    bool IsFilling() const { return filling_; }
    bool HoldsGame() const { return holding_ != nullptr; }
    // Raised with the trigger and the trail (-1: none) of each gain's feedback.
    platform::Event<const std::string&, int> OnFeedback;

protected:
    void Start() override;

private:
    platform::Routine Fill(float from, float to);
    void SetValue(float value) { value_ = value; }
    void ReleaseHold();
    std::string CurrentLocationID() const;

    float value_ = 0.0f;
    bool isFull_ = false;
    bool active_ = true;
    bool filling_ = false;
    platform::RoutineHandle fillRoutine_{};
    HeartsGame* holding_ = nullptr;
    platform::Subscription xpChanged_;
};

}  // namespace hearts
