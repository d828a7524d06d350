#pragma once
// A table component that holds an ordered list of cards and answers, for each
// card it holds, where that card should rest: local position, local rotation,
// collider centre and collider size, all in the container's own space. A
// container never moves a card itself; cards ease toward these targets, and
// every change of container goes through AddCards with a transition.
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"

namespace hearts {

class Card;
class CardTransition;

class CardContainer : public platform::Component {
public:
    // Takes the cards in: each leaves the container it is actually in, the
    // whole content is re-sorted, and the transition (may be null) carries
    // the sorted batch. Pass a list of your own: the old containers change
    // while this runs.
    void AddCards(CardContainer* from, std::vector<Card*> addedCards,
                  std::shared_ptr<CardTransition> transition);
    void AddCard(CardContainer* from, Card* card, std::shared_ptr<CardTransition> transition);
    // An empty list with the room of the last one AddCards took in, to fill
    // and hand to AddCards: the moves of every trick need one each.
    std::vector<Card*> SpareList();
    // Only AddCards calls it.
    void RemoveCard(Card* card);

    // Points the cards' target callbacks at this container again.
    void ResetCardPositions();
    void ResetCardPositions(const std::vector<Card*>& cards);
    void BindCardTargets(Card& card);

    int GetIndexOfCard(const Card* card) const;
    bool IsInTransition() const;
    // The cancelled transition stays current, complete, until the next step.
    void CancelTransition();
    // Lets go of every card and of the move under way. A game's cards go when
    // the game ends, while its table can stay a few frames longer behind a
    // scene change, so nothing here may reach them after that.
    virtual void ReleaseCards();

    const std::vector<Card*>& Cards() const { return cards_; }
    const std::shared_ptr<CardTransition>& CurrentTransition() const { return currentTransition_; }

    platform::Event<>& OnCardsChanged() { return onCardsChanged_; }
    platform::Event<Card&>& OnCardRemoved() { return onCardRemoved_; }

    // Raised once per finished transition, on the step that ends it, before
    // the cards are re-bound.
    platform::Event<> OnTransitionEnded;

    virtual glm::vec3 GetTargetCardPosition(Card& card);
    virtual glm::quat GetTargetCardRotation(Card& card);
    virtual glm::vec3 GetTargetCardColliderCenter(Card& card);
    virtual glm::vec3 GetTargetCardColliderSize(Card& card);
    // Whether a target above may depend on where the card lies when it is
    // asked; a snap into a container whose targets do not skips keeping the
    // cards' world poses on the way in.
    virtual bool TargetsReadCardPose() const { return false; }
    // The list in this container's order.
    virtual std::vector<Card*> SortCards(std::vector<Card*> cards);

protected:
    // The per-frame step: advances, then ends, the current transition.
    void Update(float deltaTime) override;

private:
    void TakeIn(CardContainer* from, std::vector<Card*>& addedCards,
                std::shared_ptr<CardTransition> transition);
    void KeepAsSpare(std::vector<Card*> list);

    std::vector<Card*> cards_;
    std::vector<Card*> spareList_;
    std::shared_ptr<CardTransition> currentTransition_;
    platform::Event<> onCardsChanged_;
    platform::Event<Card&> onCardRemoved_;
};

}  // namespace hearts
