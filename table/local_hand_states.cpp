/*
 * Turns touches on the hand's cards into selections reported through the hand's callback. Passing
 * keeps an ordered list capped at the pass count; playing either follows the finger and decides on
 * release, or waits for a second tap on the same card. On entry each state subscribes to the cards
 * then in the hand, and on exit it drops those subscriptions. The hand tells both states when a
 * card leaves it.
 */
#include "table/local_hand_states.h"

#include <algorithm>

#include "debug/debug_card_animations_state_view.h"
#include "foundation/game_instance_manager.h"
#include "game/card.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "table/local_hand.h"

namespace hearts {
namespace {

int RulesPassCount() {
    // Without a game (a hand on its own) the standard three.
    constexpr int kDefaultPassCount = 3;
    auto* manager = GameInstanceManager::Instance();
    HeartsGame* game = manager != nullptr ? manager->CurrentGame() : nullptr;
    return game != nullptr && game->Rules() != nullptr ? game->Rules()->PassCardCount()
                                                       : kDefaultPassCount;
}

}  // namespace

// ---- pass ----

void LocalHandPassState::OnEnter() {
    passCount_ = RulesPassCount();
    // Leaving keeps the selection, so entry is where the old one is dropped.
    selectedCards_.clear();
    subscriptions_.Clear();
    subscriptions_ += Hand().OnTapOffHand().Add(this, &LocalHandPassState::OnTapOffHand);
    for (Card* card : Hand().Cards()) {
        subscriptions_ += card->OnTouchObjectDown().Add(this, &LocalHandPassState::OnCardTouchDown);
    }
}

void LocalHandPassState::OnExit() {
    // The selection stays: the controller has already taken its copy.
    subscriptions_.Clear();
}

void LocalHandPassState::ForgetCard(const Card& card) {
    std::erase(selectedCards_, &card);
}

void LocalHandPassState::DeselectOldest() {
    // Callers make sure the list is not empty and report the change themselves.
    Card* oldest = selectedCards_.front();
    selectedCards_.erase(selectedCards_.begin());
    Hand().SetCardDefaultPosition(*oldest);
}

void LocalHandPassState::OnCardTouchDown(Card& card, const glm::vec3& /*point*/) {
    const auto it = std::find(selectedCards_.begin(), selectedCards_.end(), &card);
    if (it != selectedCards_.end()) {
        selectedCards_.erase(it);
        Hand().SetCardDefaultPosition(card);
    } else {
        // With a pass count of 3 and A, B, C selected, touching D drops A and leaves B, C, D; a
        // touch on B would have taken B out instead.
        while (!selectedCards_.empty() &&
               static_cast<int>(selectedCards_.size()) >= std::max(passCount_, 1)) {
            DeselectOldest();
        }
        selectedCards_.push_back(&card);
        Hand().SetCardSelectedPosition(card);
    }
    // Reported after every touch, so the list may be shorter than the pass count.
    Hand().OnCardsSelected().Invoke(selectedCards_);
}

void LocalHandPassState::OnTapOffHand(const glm::vec3& /*point*/) {
    if (selectedCards_.empty()) {
        return;
    }
    DeselectOldest();
    Hand().OnCardsSelected().Invoke(selectedCards_);
}

// ---- play ----

void LocalHandPlayState::Initialize() {
    LocalHandState::Initialize();
    // This subscription lasts from Initialize to Uninitialize, apart from those of entry and exit,
    // so the tap mode can change while the state is inactive.
    selectionTypeChanged_ = DebugCardAnimationsStateView::CardSelectionTypeChangedEvent.Add(
        this, &LocalHandPlayState::OnCardSelectionTypeChanged);
}

void LocalHandPlayState::Uninitialize() {
    LocalHandState::Uninitialize();
    selectionTypeChanged_.Reset();
}

void LocalHandPlayState::OnCardSelectionTypeChanged(int selectionType) {
    // Checked before the cast: any other number leaves the current mode in force.
    if (selectionType != static_cast<int>(CardSelectionType::SingleTap) &&
        selectionType != static_cast<int>(CardSelectionType::DoubleTap)) {
        platform::Log::Warning("Unknown card selection type " + std::to_string(selectionType));
        return;
    }
    if (selectedCard_ != nullptr) {
        Hand().SetCardDefaultPosition(*selectedCard_);
    }
    currentSelectionType_ = static_cast<CardSelectionType>(selectionType);
}

void LocalHandPlayState::OnEnter() {
    selectedCard_ = nullptr;
    subscriptions_.Clear();
    subscriptions_ += Hand().OnTapOffHand().Add(this, &LocalHandPlayState::OnTapOffHand);
    for (Card* card : Hand().Cards()) {
        subscriptions_ += card->OnTouchObjectUp().Add(this, &LocalHandPlayState::OnCardTouchUp);
        subscriptions_ += card->OnTouchObjectDown().Add(this, &LocalHandPlayState::OnCardTouchDown);
        subscriptions_ += card->OnTouchObjectStay().Add(this, &LocalHandPlayState::OnCardTouchHeld);
    }
}

void LocalHandPlayState::OnExit() {
    subscriptions_.Clear();
}

void LocalHandPlayState::ForgetCard(const Card& card) {
    if (selectedCard_ == &card) {
        selectedCard_ = nullptr;
    }
}

void LocalHandPlayState::OnCardTouchDown(Card& card, const glm::vec3& /*point*/) {
    // Until the first held frame reports the finger, the card stays where it
    // is instead of heading for where the previous drag ended.
    Hand().SetLastHeldPosition(card.GetTransform().LocalPosition());
    Hand().SetCardDragPosition(card);
    Hand().OnCardDragStarted().Invoke(card);
    timeOnTouchDown_ = platform::Time::GameTime();
}

void LocalHandPlayState::OnCardTouchHeld(Card& card, const glm::vec3& point) {
    // The touch point is in world space, the held position in the hand's local space.
    Hand().SetLastHeldPosition(Hand().GetTransform().InverseTransformPoint(point));
    Hand().SetLastHeldCard(&card);
}

void LocalHandPlayState::OnCardTouchUp(Card& card, const glm::vec3& /*point*/) {
    if (currentSelectionType_ == CardSelectionType::DoubleTap) {
        PlayDoubleTap(card);
    } else {
        PlaySingleTap(card);
    }
}

void LocalHandPlayState::Select(Card& card) {
    Hand().OnCardsSelected().Invoke(std::vector<Card*>{&card});
}

void LocalHandPlayState::PlaySingleTap(Card& card) {
    const float held = platform::Time::GameTime() - timeOnTouchDown_;
    // Adding the velocity lets a flick count: with the threshold at -2, a card at -1.2 moving at
    // -1 gives -2.2 and passes, while one at rest there does not.
    const float headedZ = card.GetTransform().LocalPosition().z + card.PositionVelocity().z;
    // A release within the wait time counts as a tap wherever the card lies and even if it is no
    // legal play; a longer hold needs a legal card heading beyond the threshold.
    const bool select = held <= Hand().DragWaitTime() ||
                        (Hand().IsValidPlay(card) && headedZ < Hand().DragThreshold());
    if (!select) {
        Hand().SetCardDefaultPosition(card);
        Hand().OnCardDragCanceled().Invoke(card);
        return;
    }
    Select(card);
    // A card the controller did not take (it was not a legal play) would
    // otherwise stay where the finger left it.
    if (Hand().GetStateMachine().GetCurrentState() == this && Hand().GetIndexOfCard(&card) >= 0) {
        Hand().SetCardDefaultPosition(card);
    }
}

void LocalHandPlayState::PlayDoubleTap(Card& card) {
    // A second tap on the same card selects it for play, or puts it back if it is not legal. After
    // a play the pointer stays set until ForgetCard hears that the card left the hand.
    if (selectedCard_ == &card) {
        if (Hand().IsValidPlay(card)) {
            Select(card);
        } else {
            selectedCard_ = nullptr;
            Hand().SetCardDefaultPosition(card);
        }
        return;
    }
    if (selectedCard_ != nullptr) {
        Hand().SetCardDefaultPosition(*selectedCard_);
    }
    selectedCard_ = &card;
    Hand().SetCardSelectedPosition(card);
}

void LocalHandPlayState::OnTapOffHand(const glm::vec3& /*point*/) {
    if (selectedCard_ != nullptr) {
        Hand().SetCardDefaultPosition(*selectedCard_);
        selectedCard_ = nullptr;
    }
}

}  // namespace hearts
