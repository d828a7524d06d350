/*
 * Holds the state and easing steps that card moves share. Initialize records the batch and its
 * goals, MoveCard and RotateCard pose one card from its timer, and Cancel ends the move by jumping
 * to the goals. The lists run parallel: index i means the same card in each list that is filled.
 * Nothing here advances the timers; they are only read.
 */
#include "table/card_transition.h"

#include <algorithm>

#include "game/card.h"
#include "platform/core/mathf.h"
#include "platform/engine/transform.h"
#include "table/card_container.h"

namespace hearts {

namespace {

// The engine's smoothstep from 0 to 1, with t clamped.
float SmoothStep01(float t) {
    t = platform::Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// A duration of zero or less counts as finished, which also avoids dividing by zero.
float Fraction(float timer, float total) {
    return total > 0.0f ? platform::Clamp01(timer / total) : 1.0f;
}

}  // namespace

void CardTransition::Recycle() {
    from_.Reset();
    to_.Reset();
    cards_.clear();
    origPositions_.clear();
    finalPositions_.clear();
    moveTimers_.clear();
    origRotations_.clear();
    finalRotations_.clear();
    rotationTimers_.clear();
    isComplete_ = false;
}

// Expects the cards already parented to the destination and listed there in order, as
// CardContainer::TakeIn leaves them: the local poses read here are then in the destination's
// space, and targets that depend on a card's index come out right. cards_ is replaced while the
// pose lists are appended to, so a used object must pass through Recycle first, or index i would
// pair a card with an old pose.
void CardTransition::Initialize(CardContainer* from, CardContainer* to,
                                const std::vector<Card*>& cards) {
    from_ = from;
    to_ = to;
    // Up to a hand of 13 per move but for the deal, and snaps are handed out
    // again: made that big at once, the lists are grown once.
    constexpr std::size_t kHandSize = 13;
    cards_.reserve(std::max(cards.size(), kHandSize));
    cards_.assign(cards.begin(), cards.end());
    isComplete_ = false;
    const std::size_t count = std::max(finalPositions_.size() + cards_.size(), kHandSize);
    finalPositions_.reserve(count);
    finalRotations_.reserve(count);
    if (!notesStartingPoses_) {
        // Placed the moment it starts: no card is held in between, and only
        // where each ends up is needed.
        for (Card* card : cards_) {
            finalPositions_.push_back(to->GetTargetCardPosition(*card));
            finalRotations_.push_back(to->GetTargetCardRotation(*card));
            to->BindCardTargets(*card);
        }
        return;
    }
    origPositions_.reserve(count);
    moveTimers_.reserve(count);
    origRotations_.reserve(count);
    rotationTimers_.reserve(count);
    for (Card* card : cards_) {
        card->SetIsTransitioning(true);
        platform::Transform& t = card->GetTransform();
        origPositions_.push_back(t.LocalPosition());
        finalPositions_.push_back(to->GetTargetCardPosition(*card));
        moveTimers_.push_back(0.0f);
        origRotations_.push_back(t.LocalRotation());
        finalRotations_.push_back(to->GetTargetCardRotation(*card));
        rotationTimers_.push_back(0.0f);
        to->BindCardTargets(*card);
    }
}

void CardTransition::Cancel() {
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        platform::Transform& t = cards_[i]->GetTransform();
        t.SetLocalPosition(finalPositions_[i]);
        t.SetLocalRotation(finalRotations_[i]);
        cards_[i]->SetIsTransitioning(false);
    }
    Complete();
}

void CardTransition::MoveCard(int index, float moveTime, const TransitionCurves& curves) {
    const auto i = static_cast<std::size_t>(index);
    const float t = Fraction(moveTimers_[i], moveTime);
    // The 0.05 lead has the card slightly under way at once (s is 0.00725 at t = 0) and arriving
    // at t = 0.95, while the curve offset runs on the plain t.
    const float s = SmoothStep01(t + 0.05f);
    cards_[i]->GetTransform().SetLocalPosition(
        platform::Lerp(origPositions_[i], finalPositions_[i], s) + curves.Evaluate(t));
}

void CardTransition::RotateCard(int index, const SmoothTransitionSettings& settings,
                                const TransitionCurves& curves) {
    const auto i = static_cast<std::size_t>(index);
    const float t = Fraction(rotationTimers_[i], settings.totalRotationTime);
    const glm::vec3 a = platform::ToEuler(origRotations_[i]);
    const glm::vec3 b = platform::ToEuler(finalRotations_[i]);
    // A frozen axis aims at its starting angle, so the eased rotation can end short of the final
    // one; Cancel still applies the final rotation in full.
    const glm::quat goal =
        platform::Euler(settings.freezeRotationX ? a.x : b.x, settings.freezeRotationY ? a.y : b.y,
                        settings.freezeRotationZ ? a.z : b.z);
    const glm::quat q = platform::Slerp(origRotations_[i], goal, SmoothStep01(t + 0.05f));
    cards_[i]->GetTransform().SetLocalRotation(
        platform::Euler(platform::ToEuler(q) + curves.Evaluate(t)));
}

int CardTransition::IndexOf(const Card* card) const {
    auto it = std::find(cards_.begin(), cards_.end(), card);
    return it == cards_.end() ? -1 : static_cast<int>(it - cards_.begin());
}

}  // namespace hearts
