/*
 * Starts a card's flip, reports its end once to subscribers and triggers the bob, with one flag
 * telling a running flip from a stray end cue.
 */
#include "table/card_animation.h"

#include "foundation/animation_utils.h"
#include "game/card.h"

namespace hearts {

void CardAnimation::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("transformAnimator", transformAnimator_);
}

void CardAnimation::RegisterCues(platform::CueTable<CardAnimation>& cues) {
    cues.Add("AnimationFinished", &CardAnimation::AnimationFinished);
}

void CardAnimation::PlayFlipAnimation(float animationSpeed) {
    isAnimating_ = true;
    if (card_ != nullptr) {
        card_->SetToAnimated();
    }
    if (animator_ != nullptr) {
        animator_->SetFloat(animationSpeedFloat, animationSpeed);
    }
}

void CardAnimation::AnimationFinished() {
    if (!isAnimating_) {
        return;
    }
    // Cleared before the event, so a handler that starts another flip does not have its flag wiped
    // afterwards.
    isAnimating_ = false;
    if (card_ != nullptr) {
        onAnimationFinished_.Invoke(*card_);
    }
}

void CardAnimation::CancelAnimation() {
    isAnimating_ = false;
    // Subscribers are dropped along with the flip, so they must subscribe again for the next one.
    onAnimationFinished_.Clear();
    if (card_ != nullptr) {
        card_->SetToStatic();
    }
}

void CardAnimation::PlayBobbingAnimation() {
    if (transformAnimator_ != nullptr) {
        AnimatorExtensions::ResetAndSetTrigger(*transformAnimator_, transformAnimationBobTrigger);
    }
}

}  // namespace hearts
