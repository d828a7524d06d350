#pragma once
// The souvenir points bar without its pictures: how full it stands, which
// feedback a gain plays, the fill animation, and the hold it puts on the
// game for a gain at a round's end until its feedback has played.
#include <functional>
#include <string>
#include <vector>

#include "foundation/audio_records.h"

#include "platform/core/event.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"

namespace platform {
class Animator;
class GameObject;
class Image;
class Transform;
}  // namespace platform

namespace hearts {

class HeartsGame;

class SouvenirPointsBar : public platform::Component {
public:
    static constexpr const char* regularFeedbackTrigger = "RegularFeedback";
    static constexpr const char* escalatingFeedbackTrigger = "EscalatingFeedback";
    static constexpr const char* feedbackAnimation = "feedbackAnimation";
    static constexpr const char* isFullAnimationBool = "IsFull";
    static constexpr const char* animIntro = "Intro";
    static constexpr const char* animOutro = "Outro";
    static constexpr const char* animIdle = "Idle";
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
    // Activates again what Disable hid; the holding view calls it before
    // the bar is shown again.
    void ShowParts();
    void PlayIntro();
    void PlayOutro();
    void StopOutro();
    void RefreshBar();
    void OnLocationXPChanged(int currentXP, int changedAmount, int requiredXPToNextLevel);
    // The feedback animation's end cue.
    void OnFeedbackAnimationEnd();
    // Sound cues of the bar's animations.
    void PlayBarFillingAudio();
    void PlayHitsFullAudio();
    static void RegisterCues(platform::CueTable<SouvenirPointsBar>& table);
    void LoadFields(platform::FieldReader& reader) override;
    // The authored parts a shown bar needs, by field name.
    std::vector<std::string> MissingReferences() const;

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
    void SetValue(float value);
    void SetFull(bool full);
    void ReleaseHold();
    std::string CurrentLocationID() const;

    platform::Animator* animator_ = nullptr;
    platform::Image* fillImage_ = nullptr;
    platform::Transform* handleLeft_ = nullptr;
    platform::Transform* handleRight_ = nullptr;
    platform::Transform* handleKnob_ = nullptr;
    std::vector<platform::GameObject*> movingTrails_;
    std::vector<platform::GameObject*> stayEnabledObjects_;
    std::vector<platform::WeakRef<platform::GameObject>> hiddenParts_;
    AudioClipData barFillingAudio_;
    AudioClipData souvenirUnlockedAudio_;

    float value_ = 0.0f;
    bool isFull_ = false;
    bool active_ = true;
    bool filling_ = false;
    platform::RoutineHandle fillRoutine_{};
    HeartsGame* holding_ = nullptr;
    platform::Subscription xpChanged_;
};

}  // namespace hearts
