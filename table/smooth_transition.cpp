/*
 * Start launches Deal as a routine on the destination container; Deal starts one Move per card,
 * and each Move starts that card's Rotate, which may also play a flip. Each phase reports by
 * adding the card to a finished list of its own. Update plays the delayed sounds, compares those
 * lists with the cards and completes the transition once all three are full. Start fills in the
 * lists of phases the settings switch off. Completion counts entries, so a card may enter each
 * list only once.
 */
#include "table/smooth_transition.h"

#include <algorithm>

#include "foundation/debug_logger.h"
#include "game/card.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "table/card_animation.h"
#include "table/card_container.h"

namespace hearts {

namespace {

bool Holds(const std::vector<Card*>& list, const Card* card) {
    return std::find(list.begin(), list.end(), card) != list.end();
}

}  // namespace

SmoothTransition::SmoothTransition(SmoothTransitionSettings settings,
                                   TransitionCurves positionCurves, TransitionCurves rotationCurves)
    : settings_(std::move(settings)),
      positionCurves_(std::move(positionCurves)),
      rotationCurves_(std::move(rotationCurves)) {
    for (const auto& clip : settings_.audioClips) {
        audioTimeStamps_.emplace_back(clip);
    }
}

// shared_from_this needs a shared_ptr that already owns the object, so this can't be called from
// the constructor; Start is the first to use it.
SmoothTransition::Self SmoothTransition::SharedSelf() {
    return std::static_pointer_cast<SmoothTransition>(shared_from_this());
}

void SmoothTransition::Start() {
    flipSubscriptions_.resize(cards_.size());
    if (!settings_.useAnimation) {
        animatingCardsFinished_ = cards_;
    }
    // With all three axes frozen there is no timed turn: Rotate finds the card already listed and
    // goes straight to the landing check.
    if (settings_.freezeRotationX && settings_.freezeRotationY && settings_.freezeRotationZ) {
        rotatingCardsFinished_ = cards_;
    }
    if (CardContainer* to = To()) {
        to->StartRoutine(Deal(SharedSelf()));
    }
    // Marking an undelayed sound as played here keeps Update from playing it a second time.
    for (auto& tracker : audioTimeStamps_) {
        if (tracker.GetAudioClipData().delay <= 0.0f) {
            tracker.SetHasPlayed(true);
            PlaySound(tracker);
        }
    }
}

void SmoothTransition::Update(float deltaTime) {
    if (IsComplete()) {
        return;
    }
    for (auto& tracker : audioTimeStamps_) {
        if (tracker.HasPlayed()) {
            continue;
        }
        // With a delay of 0.5 and frames of 0.2 seconds the timer reads 0.2, 0.4, 0.6, so the
        // sound plays on the third update.
        tracker.SetTimer(tracker.Timer() + deltaTime);
        if (tracker.Timer() >= tracker.GetAudioClipData().delay) {
            tracker.SetHasPlayed(true);
            tracker.SetTimer(0.0f);
            PlaySound(tracker);
        }
    }
    // Runs before Complete, so on the last update the cards are already marked as no longer
    // transitioning.
    for (Card* card : cards_) {
        const bool done = Holds(movingCardsFinished_, card) &&
                          Holds(rotatingCardsFinished_, card) &&
                          Holds(animatingCardsFinished_, card);
        card->SetIsTransitioning(!done);
    }
    const std::size_t n = cards_.size();
    if (movingCardsFinished_.size() == n && rotatingCardsFinished_.size() == n &&
        animatingCardsFinished_.size() == n) {
        Complete();
    }
}

void SmoothTransition::Cancel() {
    // The routines stop before the base class cancels, so that no Move or Rotate goes on shifting
    // cards afterwards.
    if (CardContainer* to = To()) {
        to->StopAllRoutines();
    }
    CardTransition::Cancel();
}

void SmoothTransition::PlaySound(AudioClipTimestampTracker& tracker) {
    if (AudioManager* audio = AudioManager::Instance()) {
        audio->Play(tracker.GetAudioClipData());
    }
}

platform::Routine SmoothTransition::Deal(Self self) {
    const int n = static_cast<int>(cards_.size());
    for (int k = 0; k < n; ++k) {
        // Three cards in reverse order leave as 2, 1, 0, each keeping its own slot.
        const int i = settings_.reverseOrder ? n - 1 - k : k;
        CardContainer* to = To();
        if (to == nullptr) {
            co_return;
        }
        const auto index = static_cast<std::size_t>(i);
        finalPositions_[index] =
            to->GetTargetCardPosition(*cards_[index]) + settings_.positionOffset;
        to->StartRoutine(Move(i, self));
        co_await platform::WaitForSeconds(settings_.moveCardDelay);
    }
}

platform::Routine SmoothTransition::Move(int index, Self self) {
    const auto i = static_cast<std::size_t>(index);
    Card& card = *cards_[i];
    bool turning = false;
    while (moveTimers_[i] < settings_.totalMovementTime) {
        moveTimers_[i] += platform::Time::DeltaTime();
        CardContainer* to = To();
        if (settings_.autoUpdatePosition && to != nullptr) {
            finalPositions_[i] = to->GetTargetCardPosition(card) + settings_.positionOffset;
        }
        if (!turning && moveTimers_[i] >= settings_.rotateCardDelay && to != nullptr) {
            to->StartRoutine(Rotate(index, self));
            turning = true;
        }
        MoveCard(index, settings_.totalMovementTime, positionCurves_);
        co_await platform::NextFrame();
    }
    CardContainer* to = To();
    // Covers a rotateCardDelay longer than the movement, say 0.8 against 0.5: the turn then begins
    // on landing. Without it the card would never enter the rotation list.
    if (!turning && to != nullptr) {
        to->StartRoutine(Rotate(index, self));
    }
    card.GetTransform().SetLocalPosition(finalPositions_[i]);
    // A card with an offset waits here before its targets are bound, and counts as moved only
    // afterwards, which keeps the whole transition open.
    if (settings_.positionOffset != glm::vec3(0.0f)) {
        co_await platform::WaitForSeconds(settings_.resetPositionDelay);
        if (CardContainer* target = To()) {
            target->BindCardTargets(card);
        }
    }
    movingCardsFinished_.push_back(&card);
}

platform::Routine SmoothTransition::Rotate(int index, Self self) {
    const auto i = static_cast<std::size_t>(index);
    Card& card = *cards_[i];
    if (settings_.useAnimation) {
        if (CardAnimation* animation = card.GetCardAnimation()) {
            // The handler keeps this transition alive until the flip reports,
            // so a flip that outlasts the move still puts its card to rest.
            flipSubscriptions_[i] = animation->OnAnimationFinished().AddKeyed(
                platform::ActionKey::Of(this, &SmoothTransition::OnCardFlipAnimationFinished),
                [self](Card& finished) { self->OnCardFlipAnimationFinished(finished); });
            // Played only after subscribing, so that a flip which reports at once is still heard.
            animation->PlayFlipAnimation(settings_.animationSpeed);
        } else if (!Holds(animatingCardsFinished_, &card)) {
            // Nothing to flip: the flip phase is over before it starts.
            animatingCardsFinished_.push_back(&card);
        }
    }
    if (Holds(rotatingCardsFinished_, &card)) {
        OnCardFlipAnimationOrTransitionFinished(card);
        co_return;
    }
    while (true) {
        // Tested before stepping, so a total time of zero finishes without a single RotateCard
        // call.
        if (rotationTimers_[i] >= settings_.totalRotationTime) {
            rotatingCardsFinished_.push_back(&card);
            OnCardFlipAnimationOrTransitionFinished(card);
            co_return;
        }
        rotationTimers_[i] += platform::Time::DeltaTime();
        RotateCard(index, settings_, rotationCurves_);
        co_await platform::NextFrame();
    }
}

void SmoothTransition::OnCardFlipAnimationFinished(Card& card) {
    const int index = IndexOf(&card);
    if (index >= 0) {
        // Removes this handler; the event keeps the running call alive.
        flipSubscriptions_[static_cast<std::size_t>(index)].Reset();
    }
    // A second entry would take the list past the number of cards, and the equality test in Update
    // would then never hold.
    if (Holds(animatingCardsFinished_, &card)) {
        DebugLogger::LogWarning(
            FormatComposite("animatingCardsFinished already contains card {0}!", card.CardID()));
    } else {
        animatingCardsFinished_.push_back(&card);
    }
    OnCardFlipAnimationOrTransitionFinished(card);
}

void SmoothTransition::OnCardFlipAnimationOrTransitionFinished(Card& card) {
    // Both the turn and the flip end here. The call for the first to finish returns; the second,
    // in either order, sets the exact final rotation and lands the card.
    if (!Holds(rotatingCardsFinished_, &card) || !Holds(animatingCardsFinished_, &card)) {
        return;
    }
    const int index = IndexOf(&card);
    if (index >= 0) {
        card.GetTransform().SetLocalRotation(finalRotations_[static_cast<std::size_t>(index)]);
    }
    card.SetToStatic();
}

}  // namespace hearts
