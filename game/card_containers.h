#pragma once
// The table's card containers of the game itself: the deck, a seat's hand and
// the trick rows (play areas, collect spots, won-tricks piles, as the scene
// sets them), plus the plain state that drives a hand.
#include <cstdint>
#include <vector>

#include "foundation/state_machine.h"
#include "platform/core/event.h"
#include "platform/engine/game_object.h"
#include "table/card_container.h"

namespace hearts {

// Every addition shuffles the whole deck afresh, and the deck shows its
// picture only while it holds cards.
class Deck : public CardContainer {
public:
    platform::GameObject* DeckImage() const { return deckImage_; }

    // A new order on every call, from a generator seeded with a fresh GUID.
    std::vector<Card*> SortCards(std::vector<Card*> cards) override;

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;
    void Update(float deltaTime) override;

private:
    struct Keyed {
        std::uint32_t key;
        std::uint32_t index;
        Card* card;
    };

    void OnDeckChanged();

    platform::GameObject* deckImage_ = nullptr;
    // The shuffle's keys, kept for their storage.
    std::vector<Keyed> sortScratch_;
    platform::Subscription cardsChanged_;
};

// A seat's hand. Computer seats keep the base placement; the human's hand
// derives from it and lays its cards out.
class Hand : public CardContainer {
public:
    using CardsSelectedEvent = platform::Event<const std::vector<Card*>&>;
    using CardEvent = platform::Event<Card&>;

    virtual void SwitchToIdle() {}
    virtual void SwitchToPass() {}
    virtual void SwitchToPlay() {}

    // -1 until the seat's controller sets it.
    int PlayerID() const { return playerID_; }
    void SetPlayerID(int id) { playerID_ = id; }

    CardsSelectedEvent& OnCardsSelected() { return onCardsSelected_; }
    CardEvent& OnCardDragStarted() { return onCardDragStarted_; }
    CardEvent& OnCardDragCanceled() { return onCardDragCancelled_; }

private:
    int playerID_ = -1;
    CardsSelectedEvent onCardsSelected_;
    CardEvent onCardDragStarted_;
    CardEvent onCardDragCancelled_;
};

// A row centred on the container, each later card a little further along
// local y and z.
class Trick : public CardContainer {
public:
    float WidthSpacing() const { return widthSpacing_; }
    float DepthSpacing() const { return depthSpacing_; }
    float HeightSpacing() const { return heightSpacing_; }

    glm::vec3 GetTargetCardPosition(Card& card) override { return GetCardDefaultPosition(card); }
    glm::vec3 GetCardDefaultPosition(Card& card) const;

    void LoadFields(platform::FieldReader& reader) override;

private:
    float widthSpacing_ = 0.35f;
    float depthSpacing_ = 0.01f;
    float heightSpacing_ = 0.65f;
};

class HandState : public State {
public:
    explicit HandState(Hand& hand) : hand_(&hand) {}
    Hand& GetHand() const { return *hand_; }

private:
    Hand* hand_;
};

}  // namespace hearts
