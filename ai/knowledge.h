#pragma once
// What each seat can know about where the cards are. A seat's own hand is
// known exactly; every other card narrows from "any of the three others" as
// passes, voids and forced plays reveal more. The simulation reads the model
// for the opponents' possible hands, for the chance that a seat holds a card
// and for whether a seat is sure to hold a suit.
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/game_types.h"

namespace hearts {

class Card;
class HeartsGame;
class HeartsRules;
class PassCommand;
class PlayCardCommand;
class PlayerInfo;
class SuitData;

// The running game as the AI reads it. The simulation and the knowledge
// updates go through this, so they can be exercised on a bare table.
class AIGameView {
public:
    virtual ~AIGameView() = default;

    virtual const HeartsRules& Rules() const = 0;
    virtual int PlayerCount() const = 0;
    // Every card of the game, in deck order.
    virtual std::vector<Card*> DeckCards() const = 0;
    virtual Card* CardByID(const std::string& cardID) const = 0;
    // The card that led the current trick, or null before the lead.
    virtual Card* LeadCard() const = 0;
    virtual bool IsFirstTrick() const = 0;
    virtual bool IsHeartsBroken() const = 0;
    virtual bool IsShootTheMoonPossible() const = 0;
    // Game score plus round score, per seat.
    virtual std::vector<int> PlayerTotalPoints() const = 0;
    virtual int CardsPerPlayer() const = 0;
    virtual std::vector<Card*> HandCards(int seat) const = 0;
    // The card the seat put into the current trick, if any.
    virtual std::vector<Card*> PlayedCards(int seat) const = 0;
    virtual std::vector<Card*> WonCards(int seat) const = 0;
    // The point cards among WonCards: every play decision asks for every seat.
    virtual int WonPointCards(int seat) const;
    // HandCards and PlayedCards appended to cards, which keeps its storage:
    // every decision reads every seat.
    virtual void AppendHandCards(int seat, std::vector<Card*>& cards) const {
        const std::vector<Card*> hand = HandCards(seat);
        cards.insert(cards.end(), hand.begin(), hand.end());
    }
    virtual void AppendPlayedCards(int seat, std::vector<Card*>& cards) const {
        const std::vector<Card*> played = PlayedCards(seat);
        cards.insert(cards.end(), played.begin(), played.end());
    }
};

// AIGameView over the running game's seats and containers.
class HeartsGameView final : public AIGameView {
public:
    explicit HeartsGameView(const HeartsGame& game) : game_(&game) {}

    const HeartsRules& Rules() const override;
    int PlayerCount() const override;
    std::vector<Card*> DeckCards() const override;
    Card* CardByID(const std::string& cardID) const override;
    Card* LeadCard() const override;
    bool IsFirstTrick() const override;
    bool IsHeartsBroken() const override;
    bool IsShootTheMoonPossible() const override;
    std::vector<int> PlayerTotalPoints() const override;
    int CardsPerPlayer() const override;
    std::vector<Card*> HandCards(int seat) const override;
    std::vector<Card*> PlayedCards(int seat) const override;
    std::vector<Card*> WonCards(int seat) const override;
    int WonPointCards(int seat) const override;
    void AppendHandCards(int seat, std::vector<Card*>& cards) const override;
    void AppendPlayedCards(int seat, std::vector<Card*>& cards) const override;

private:
    const HeartsGame* game_;
};

class KnowledgeRepresentationModel {
public:
    // The seats that may still hold one card. Held inline: every deal, pass
    // and play snapshots every record of every seat's model.
    class KRCard {
    public:
        // More seats than any table has; a seat id outside 0..MaxSeats-1 is
        // refused with an error.
        static constexpr int MaxSeats = 8;

        KRCard() = default;
        KRCard(Card* card, int playerID) : card_(card) { AddPlayer(playerID); }
        KRCard(Card* card, const std::vector<int>& players) : card_(card) {
            for (int playerID : players) {
                AddPlayer(playerID);
            }
        }

        // The seats of the bits (bit s for seat s), added in seat order.
        static KRCard ForSeats(Card* card, std::uint8_t seats) {
            KRCard known;
            known.card_ = card;
            known.mask_ = seats;
            for (unsigned bits = seats; bits != 0; bits &= bits - 1) {
                known.players_[static_cast<std::size_t>(known.count_++)] =
                    static_cast<std::int8_t>(std::countr_zero(bits));
            }
            return known;
        }

        bool AddPlayer(int playerID);
        bool RemovePlayer(int playerID);
        void RemoveAllPlayers() {
            count_ = 0;
            mask_ = 0;
        }
        bool DoesPlayerHaveCard(int playerID) const {
            return playerID >= 0 && playerID < MaxSeats && (mask_ >> playerID & 1u) != 0;
        }
        // 1 / number of possible seats, 0 for a seat that cannot hold it.
        float GetPercentagePlayerHasCard(int playerID) const;
        KRCard Copy() const { return *this; }
        // The same seats for another card.
        KRCard WithCard(Card* card) const {
            KRCard copy = *this;
            copy.card_ = card;
            return copy;
        }

        Card* GetCard() const { return card_; }
        // In the order they were added.
        std::vector<int> Players() const { return {players_.begin(), players_.begin() + count_}; }
        int PlayerCount() const { return count_; }
        // The seats as bits, bit s for seat s.
        std::uint8_t PlayerMask() const { return mask_; }

    private:
        // Kept with the record so that an undo rebuilds hands without a deck.
        Card* card_ = nullptr;
        std::array<std::int8_t, MaxSeats> players_{};
        std::int8_t count_ = 0;
        // players_ as bits: every query of the simulation asks membership.
        std::uint8_t mask_ = 0;
    };

    // The cards one seat may hold, in the order they were added. A card is
    // known by its own id (Card::CardID).
    class KRPlayerHand {
    public:
        KRPlayerHand() = default;
        explicit KRPlayerHand(int playerID) : playerID_(playerID) {}

        bool AddCard(const std::string& cardID, Card* card);
        bool RemoveCard(const std::string& cardID);
        // The ids removed, in hand order.
        std::vector<std::string> RemoveSuit(const SuitData* suit);
        void RemoveAllCards();
        bool HasCard(const std::string& cardID) const;
        Card* GetCard(const std::string& cardID) const;

        int GetNumberOfCards() const { return count_; }
        int GetNumberOfSuits() const { return static_cast<int>(suitsInHand_.size()); }
        std::vector<Card*> GetCards() const;
        // The same appended to cards, which keeps its storage.
        void AppendCards(std::vector<Card*>& cards) const;
        const std::vector<const SuitData*>& GetSuits() const { return suitsInHand_; }
        // Each card with its id, in hand order.
        std::vector<std::pair<std::string, Card*>> Entries() const;
        int PlayerID() const { return playerID_; }

    private:
        friend class KnowledgeRepresentationModel;

        // The model's own way in: each card also by its place in the model's
        // card records, so membership is a bit. A hand filled through the
        // public calls alone keeps no places and is searched by id.
        static constexpr std::int32_t NoSlot = -1;
        struct Entry {
            Card* card = nullptr;
            const SuitData* suit = nullptr;
            std::int32_t slot = NoSlot;
        };
        // The hand in the order its cards were added is the cards of
        // ordered_ by place, then later_ in turn: a card goes into ordered_
        // while later_ is empty and its place is past every place there. A
        // deal adds by rising place and every later change but a pass only
        // removes, so adding and removing are a bit each.
        static constexpr std::int32_t orderedPlaces = 64;
        struct Placed {
            Card* card = nullptr;
            const SuitData* suit = nullptr;
        };

        bool AddCardAt(std::int32_t slot, const std::string& cardID, Card* card);
        bool RemoveCardAt(std::int32_t slot);
        bool HasSlot(std::int32_t slot) const;
        // RemoveSuit, answering the places of the cards removed.
        void RemoveSuitSlots(const SuitData* suit, std::vector<std::int32_t>& removed);
        // Calls f(card, suit, slot) for each card in hand order.
        template <class F>
        void ForEach(F&& f) const;
        // The place of the card of this id, NoSlot within later_ (at *at),
        // or false for none.
        bool FindID(const std::string& cardID, std::int32_t& slot, std::size_t& at) const;

        void Append(std::int32_t slot, Card* card);
        // Append with the card's suit already read: a deal reads each suit
        // once for every hand of every model.
        void AppendWithSuit(std::int32_t slot, Card* card, const SuitData* suit);
        // An empty hand given card i of a deal for each i whose bits hold
        // seatBit, as AppendWithSuit of each in turn would.
        void FillDealt(const std::vector<Card*>& cards, const std::vector<const SuitData*>& suits,
                       const std::vector<std::uint8_t>& bits, std::uint8_t seatBit);
        // The cards of other, as they stand there, in place of these: the
        // seat stays this hand's.
        void CopyCardsFrom(const KRPlayerHand& other);
        void Removed(std::int32_t slot, const SuitData* suit);
        // Set and cleared with the cards of later_ alone.
        void SetSlotBit(std::int32_t slot, bool on) {
            const auto word = static_cast<std::size_t>(slot) / 64;
            if (slot >= 0 && word < slotBits_.size()) {
                const std::uint64_t bit = std::uint64_t{1} << (static_cast<unsigned>(slot) % 64);
                slotBits_[word] = on ? (slotBits_[word] | bit) : (slotBits_[word] & ~bit);
                return;
            }
            GrowSlotBits(slot, on);
        }
        void GrowSlotBits(std::int32_t slot, bool on);

        int playerID_ = -1;
        int count_ = 0;
        std::uint64_t ordered_ = 0;
        std::array<Placed, orderedPlaces> placed_{};
        std::vector<Entry> later_;
        // The places held in later_ (ordered_ holds the others), so that a
        // play's removal from ordered_ writes no word here.
        std::vector<std::uint64_t> slotBits_;
        std::vector<const SuitData*> suitsInHand_;
        // Beside suitsInHand_: the cards of each suit in later_ (those of
        // ordered_ are the bits of suitPlaced_).
        std::vector<int> suitCounts_;
        // Beside suitsInHand_: the places of each suit's cards in ordered_.
        std::vector<std::uint64_t> suitPlaced_;
    };

    // Card id -> record, in the order cards were first seen this round,
    // with the states saved before each update. A saved state keeps only
    // what changed after it: the first change of a record after a save
    // notes the record as it was, and the ids are shared with the saved
    // states while they stay the same (all of a round after its deal). A
    // play changes a record or a few, so saving costs next to nothing.
    class CardKnowledge {
    public:
        using IDList = std::shared_ptr<const std::vector<std::string>>;

        CardKnowledge();

        // The record to change (noted for the last save first), or null.
        KRCard* Find(const std::string& cardID);
        const KRCard* Find(const std::string& cardID) const;
        // The record's index, or -1.
        std::int32_t IndexOf(const std::string& cardID) const;
        // The index of the record made for this card object, else of the
        // record of its id; -1 for neither.
        std::int32_t IndexOfCard(const Card& card) const;
        // The same, first trying hint, the index an earlier call answered:
        // a record keeps its index while the round lasts, and the models
        // dealt the same cards share their indices.
        std::int32_t IndexOfCard(const Card& card, std::int32_t hint) const {
            if (hint >= 0 && static_cast<std::size_t>(hint) < cards_.size() &&
                cards_[static_cast<std::size_t>(hint)].GetCard() == &card) {
                return hint;
            }
            return IndexOfCard(card);
        }
        KRCard& Insert(const std::string& cardID, KRCard card);
        // Insert for an id that has no record yet.
        KRCard& InsertNew(const std::string& cardID, KRCard card);
        void Clear();
        // A Clear and then InsertNew of card i for the seats of bits i (bit
        // s for seat s) under id i, at once. The ids are shared with every
        // model dealt the same cards (the first new record copies them);
        // sameDeal, when given, is such a model dealt just before, whose
        // index serves this one as it stands.
        void Deal(const std::shared_ptr<std::vector<std::string>>& ids,
                  const std::vector<Card*>& cards, const std::vector<std::uint8_t>& bits,
                  const CardKnowledge* sameDeal);
        std::size_t Size() const { return cards_.size(); }
        // The id and the record at index i, in the order first seen.
        const std::string& IDAt(std::size_t i) const { return (*ids_)[i]; }
        const KRCard& CardAt(std::size_t i) const { return cards_[i]; }
        // The record at index i to change, noted for the last save first.
        KRCard& MutableAt(std::size_t i);

        void Save();
        // Back to the last saved state; false, with nothing changed, when
        // nothing is saved.
        bool Undo();
        std::size_t SavedCount() const { return saved_.size(); }

    private:
        // Small, as every update of every model saves one.
        struct Saved {
            std::size_t count = 0;        // records then
            std::size_t firstChange = 0;  // its part of changes_
            std::uint64_t stamp = 0;
            // A clear after the save took the records: see Cleared.
            bool cleared = false;
        };
        // The records as a clear after a save found them, taken whole rather
        // than noted one by one (a deal clears every record): one for each
        // cleared save, in order.
        struct Cleared {
            std::vector<KRCard> cards;
            // The end of the save's part of changes_ then: what is noted
            // after it was noted over the cleared records.
            std::size_t changes = 0;
        };
        // Pushes a Cleared for the last save unless it has one.
        void ClearForSave();

        void Note(std::size_t i);
        void RebuildIndex();
        void IndexAt(std::size_t i);
        void IndexCardAt(std::size_t i);

        // Written in place while no saved state shares it, copied first otherwise.
        std::shared_ptr<std::vector<std::string>> ids_;
        std::vector<KRCard> cards_;
        // Beside cards_: the save a record was last noted for (or made under).
        std::vector<std::uint64_t> notedFor_;
        // Open addressing over the ids (two or three characters, looked up
        // on every update): each slot holds an index into cards_, or -1,
        // beside the id packed into an integer, so a probe compares one
        // word (0 for an id too long to pack, compared as a string).
        std::vector<std::int32_t> index_;
        std::vector<std::uint64_t> indexKeys_;
        // The same over the records' card objects, which the simulation
        // asks about for every card it weighs.
        std::vector<std::int32_t> cardIndex_;
        std::vector<Saved> saved_;
        std::vector<Cleared> cleared_;
        // The ids each save was made with, noted only where they differ from
        // the save before's: (first save with them, ids). Ids change once a
        // round, where the saves come with every play.
        std::vector<std::pair<std::size_t, IDList>> savedIDs_;
        // Records as they were before their first change after a save.
        std::vector<std::pair<std::size_t, KRCard>> changes_;
        std::uint64_t nextStamp_ = 1;
    };

    // A round's cards as dealt: card i, its id and suit, and the seat
    // dealt it. Read by every model of the table.
    struct DealtCards {
        std::shared_ptr<std::vector<std::string>> ids;
        std::vector<Card*> cards;
        std::vector<const SuitData*> suits;
        std::vector<int> seats;

        void Clear() {
            ids.reset();
            cards.clear();
            suits.clear();
            seats.clear();
        }
    };

    KnowledgeRepresentationModel(int playerID, int playerCount);

    void ResetKnowledge(int playerCount);
    // ResetKnowledge, then the seat's own cards to it and every other card
    // to every other seat, in the order dealt: as AddCard and
    // AddCardForPlayers card by card would leave the model, for 1 to 8
    // seats, each card dealt once to one of them. sameDeal, when given, is
    // a model of the same table dealt the same cards just before.
    void Deal(int playerCount, const DealtCards& dealt,
              const KnowledgeRepresentationModel* sameDeal = nullptr);
    bool AddCard(int playerID, const std::string& cardID, Card* card);
    // AddCard for every seat whose bit is set (bit s for seat s), in seat
    // order: a deal adds every card so, to three seats at once.
    void AddCardForPlayers(std::uint8_t playerMask, const std::string& cardID, Card* card);
    void RemoveCard(int playerID, const std::string& cardID);
    // The record stays, with no seats.
    void RemoveCardFromAllPlayers(const std::string& cardID);
    // The same for the card object (found by its address, else by its id).
    void RemoveCardFromAllPlayers(const Card& card);
    // The same, the card's record tried first at hint, which is set to the
    // place removed (see CardKnowledge::IndexOfCard).
    void RemoveCardFromAllPlayers(const Card& card, std::int32_t& hint);
    void RemoveSuit(int playerID, const SuitData* suit);
    void SetCardToPlayer(int playerID, const std::string& cardID, Card* card);

    int GetNumberOfCards(int playerID) const;
    int GetNumberOfSuits(int playerID) const;
    std::vector<Card*> GetCardsForPlayer(int playerID) const;
    // The same appended to cards, which keeps its storage.
    void AppendCardsForPlayer(int playerID, std::vector<Card*>& cards) const;
    std::vector<const SuitData*> GetSuitsForPlayer(int playerID) const;
    // Sure only through a card of the suit that no other seat may hold.
    bool IsGuarenteedToHaveSuit(int playerID, const SuitData* suit) const;
    float GetPercentagePlayerHasCard(int playerID, const Card& card) const;
    // The number of seats that may hold the card, 0 when playerID is not
    // one of them: GetPercentagePlayerHasCard is 1 over it. The card's
    // record is found through hint, which is set to it (see
    // CardKnowledge::IndexOfCard).
    int HolderCountIfHeldBy(int playerID, const Card& card, std::int32_t& hint) const {
        hint = cardKnowledge_.IndexOfCard(card, hint);
        if (hint < 0) {
            return 0;
        }
        const KRCard& known = cardKnowledge_.CardAt(static_cast<std::size_t>(hint));
        return known.DoesPlayerHaveCard(playerID) ? known.PlayerCount() : 0;
    }
    float GetPercentagePlayerHasCard(int playerID, const std::string& cardID) const;

    void SaveHandKnowledge();
    // Back to the last saved knowledge; nothing without one.
    void UndoHandKnowledge();

    int PlayerID() const { return playerID_; }
    int PlayerCount() const { return static_cast<int>(handKnowledge_.size()); }
    const KRPlayerHand* GetHand(int playerID) const;
    const CardKnowledge& GetCardKnowledge() const { return cardKnowledge_; }
    std::size_t HistorySize() const { return cardKnowledge_.SavedCount(); }

private:
    KRPlayerHand* HandOf(int playerID);
    void ResetHands(int playerCount);
    void RemoveCardAt(int playerID, std::int32_t slot);
    void RemoveRecordFromAllPlayers(std::int32_t slot);

    int playerID_ = -1;
    std::vector<KRPlayerHand> handKnowledge_;
    // The card records with their history (the saved states for undo).
    CardKnowledge cardKnowledge_;
    std::vector<std::int32_t> removedSlots_;  // scratch of RemoveSuit
    std::vector<std::uint8_t> dealtSeats_;    // scratch of Deal
};

// The inferences drawn from the game's deal, pass and play, applied to every
// seat's model at once. Each update first saves every model, so one undo on
// every model steps back over it.
class KnowledgeUpdater {
public:
    struct Pass {
        int fromPlayerID = -1;
        int toPlayerID = -1;
        std::vector<std::string> cardIDs;
    };

    static void CardsDealt(const std::vector<KnowledgeRepresentationModel*>& models,
                           const AIGameView& game, const SeatCardIDs& hands);
    static void CardsPassed(const std::vector<KnowledgeRepresentationModel*>& models,
                            const AIGameView& game, const std::vector<Pass>& passes);
    static void CardPlayed(const std::vector<KnowledgeRepresentationModel*>& models,
                           const AIGameView& game, int playerID, const std::string& cardID,
                           bool brokeHearts);
};

// One per game: listens to the deal, pass and play and keeps the four seats'
// models up to date.
class GlobalKnowledge {
public:
    GlobalKnowledge() = default;
    // The game creates its knowledge in its own constructor.
    explicit GlobalKnowledge(const HeartsGame& game) : game_(&game) {}

    void SetGame(const HeartsGame* game) { game_ = game; }
    void Initialize(std::vector<std::shared_ptr<PlayerInfo>> players);
    int PlayerCount() const { return static_cast<int>(players_.size()); }

    void OnCardsDealt(const SeatCardIDs& hands);
    void OnCardsPassed(const PassCommand& pass);
    void OnCardPlayed(const PlayCardCommand& play, bool brokeHearts);

private:
    const std::vector<KnowledgeRepresentationModel*>& Models() const;
    const HeartsGame* Game() const;

    const HeartsGame* game_ = nullptr;
    std::vector<std::shared_ptr<PlayerInfo>> players_;
    // What Models answered last, kept for its storage.
    mutable std::vector<KnowledgeRepresentationModel*> models_;
};

}  // namespace hearts
