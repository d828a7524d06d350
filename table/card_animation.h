#pragma once
// Drives a card's flip (on its animated form) and its bob (on the whole
// card). It sits on the animated form's object, beside the flip animator,
// because the flip clip's end cue is delivered there; the flip starts when
// that form is shown.
#include <string_view>

#include "platform/core/event.h"
#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/object_template.h"

namespace hearts {

class Card;

class CardAnimation : public platform::Component {
public:
    static constexpr std::string_view animationSpeedFloat = "AnimationSpeed";
    static constexpr std::string_view transformAnimationBobTrigger = "Bob";

    void Initialize(Card* card) { card_ = card; }

    void PlayFlipAnimation(float animationSpeed);
    // Cue at the end of the flip clip.
    void AnimationFinished();
    void CancelAnimation();
    void PlayBobbingAnimation();

    platform::Event<Card&>& OnAnimationFinished() { return onAnimationFinished_; }
    bool IsAnimating() const { return isAnimating_; }
    void SetIsAnimating(bool value) { isAnimating_ = value; }
    Card* GetCard() const { return card_; }
    platform::Animator* GetAnimator() const { return animator_; }
    platform::Animator* TransformAnimator() const { return transformAnimator_; }

    static void RegisterCues(platform::CueTable<CardAnimation>& cues);

    // "animator" and "transformAnimator": {"$ref": animator}.
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Animator* animator_ = nullptr;
    platform::Animator* transformAnimator_ = nullptr;
    platform::Event<Card&> onAnimationFinished_;
    bool isAnimating_ = false;
    Card* card_ = nullptr;
};

}  // namespace hearts
