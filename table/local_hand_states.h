#pragma once
// The human hand's two modes. Each subscribes to the touches of the cards it
// holds when entered (every move into a container clears a card's touch
// listeners) and reports selections through the hand's callbacks.
#include <vector>

#include <glm/glm.hpp>

#include "foundation/state_machine.h"
#include "platform/core/event.h"

namespace hearts {

class Card;
class LocalHand;

enum class CardSelectionType { SingleTap = 0, DoubleTap = 1 };

class LocalHandState : public State {
public:
    explicit LocalHandState(LocalHand& hand) : hand_(&hand) {}
    LocalHand& Hand() const { return *hand_; }

    // The card left the hand: nothing may keep pointing at it.
    virtual void ForgetCard(const Card& card) { (void)card; }

private:
    LocalHand* hand_;
};

// Up to PassCount cards selected, the oldest evicted by a newer one.
class LocalHandPassState : public LocalHandState {
public:
    using LocalHandState::LocalHandState;

    int PassCount() const { return passCount_; }
    // Oldest first.
    const std::vector<Card*>& SelectedCards() const { return selectedCards_; }

    void OnEnter() override;
    void OnExit() override;
    void ForgetCard(const Card& card) override;

    void OnCardTouchDown(Card& card, const glm::vec3& point);
    void OnTapOffHand(const glm::vec3& point);

private:
    void DeselectOldest();

    int passCount_ = 0;
    std::vector<Card*> selectedCards_;
    platform::SubscriptionSet subscriptions_;
};

// A quick tap plays; a longer hold plays only a legal card dragged out past
// the threshold. The developer menu can switch to select-then-confirm taps.
class LocalHandPlayState : public LocalHandState {
public:
    using LocalHandState::LocalHandState;

    CardSelectionType CurrentSelectionType() const { return currentSelectionType_; }
    Card* SelectedCard() const { return selectedCard_; }
    float TimeOnTouchDown() const { return timeOnTouchDown_; }

    void Initialize() override;
    void Uninitialize() override;
    void OnEnter() override;
    void OnExit() override;
    void ForgetCard(const Card& card) override;

    void OnCardTouchDown(Card& card, const glm::vec3& point);
    void OnCardTouchHeld(Card& card, const glm::vec3& point);
    void OnCardTouchUp(Card& card, const glm::vec3& point);
    void OnTapOffHand(const glm::vec3& point);
    void OnCardSelectionTypeChanged(int selectionType);

private:
    void Select(Card& card);
    void PlaySingleTap(Card& card);
    void PlayDoubleTap(Card& card);

    CardSelectionType currentSelectionType_ = CardSelectionType::SingleTap;
    Card* selectedCard_ = nullptr;
    float timeOnTouchDown_ = 0.0f;
    platform::Subscription selectionTypeChanged_;
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
