#pragma once
// The rules of Hearts: passing, leading and following, trick winners, trick
// and round points with the moon shot, and the rank order the AI weighs hands
// with. The values (starting card, ranks, point cards, pass count) are
// authored; one rules object serves game after game, rebound by Initialize.
//
// Asset "Databases/Rules/HeartsRules":
//   {"heartsRules": {
//      "startingCard": "Cards/Cards/2C",
//      "deckData": "Cards/Deck",
//      "suitsData": ["Cards/Suits/C", ...],
//      "rankValues": ["Cards/Ranks/2", ..., "Cards/Ranks/A"],   lowest first
//      "pointCards": [{"card": "Cards/Cards/QS", "points": 13, "canBeLeadAnyTime": true}, ...],
//      "passCardCount": 3}}
// Cards, ranks and suits are referenced by resource path so that every rule
// compares the very assets the table's cards are made of.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/card_data.h"
#include "platform/io/json.h"

namespace hearts {

class Card;
class HeartsDataModel;
class HeartsGame;

class HeartsRules {
public:
    static constexpr int ShootTheMoonScore = 26;

    struct PointCard {
        std::shared_ptr<const CardData> card;
        int points = 0;
        // May be led before hearts are broken.
        bool canBeLeadAnyTime = false;

        const CardData* Card() const { return card.get(); }
        int Points() const { return points; }
        bool CanBeLeadAnyTime() const { return canBeLeadAnyTime; }
    };

    HeartsRules() = default;
    virtual ~HeartsRules() = default;
    HeartsRules(const HeartsRules&) = delete;
    HeartsRules& operator=(const HeartsRules&) = delete;

    // Reads the authored values of the "heartsRules" object; logs and answers
    // false on a missing or unreadable value.
    bool LoadValues(const platform::json::Json& data, std::string_view path);

    // ---- bound to the running game ----
    // Keeps the game (not owned). The set-up record matters to subclasses only.
    virtual void Initialize(HeartsGame* game, const HeartsDataModel* model);
    // Against the game's lead card for the current seat, first trick and hearts.
    bool IsValidCardPlay(const std::vector<Card*>& handCards, const Card* playedCard) const;
    std::vector<Card*> GetValidChoices(const std::vector<Card*>& handCards) const;
    // Sorts the game's cards by rank and sums the lowest and the highest
    // cards-per-seat rank values.
    void SetMinMaxHandRankValues();
    // The same over given cards, for callers without a game.
    void SetMinMaxHandRankValues(const std::vector<Card*>& cards, int cardsPerPlayer);

    // ---- pure rules ----
    bool IsValidCardPass(const std::vector<Card*>& handCards,
                         const std::vector<Card*>& passingCards) const;
    // The seat id is ignored here; subclasses may use it.
    virtual bool IsValidCardPlay(const std::vector<Card*>& handCards, const Card* playedCard,
                                 const Card* leadCard, bool isFirstTrick, bool isHeartsBroken,
                                 int playerID) const;
    std::vector<Card*> GetValidChoices(const std::vector<Card*>& handCards, const Card* leadCard,
                                       bool isFirstTrick, bool isHeartsBroken, int playerID) const;
    // The same into `choices`, emptied first: for callers that ask every turn.
    void GetValidChoices(const std::vector<Card*>& handCards, const Card* leadCard,
                         bool isFirstTrick, bool isHeartsBroken, int playerID,
                         std::vector<Card*>& choices) const;
    // Whether a follow is legal exactly when these rules' own follow rule says
    // so, which holds for these rules themselves: a subclass may answer any
    // play its own way and is then asked card by card.
    bool FollowsByTheBaseRule() const;
    // The cards of hand that the base follow rule lets follow a lead of
    // ledSuit, in hand order, appended to valid: one pass over the hand for
    // callers that ask for many hands.
    void AppendBaseFollows(const std::vector<Card*>& hand, const SuitData* ledSuit,
                           bool isFirstTrick, std::vector<Card*>& valid) const;
    // The same for a lead (IsValidLead for every card of the hand, in hand
    // order), with the hand read once.
    void AppendBaseLeads(const std::vector<Card*>& hand, bool isHeartsBroken,
                         std::vector<Card*>& valid) const;
    // Index of the winning card in trickCards, or -1.
    int GetTrickWinner(const std::vector<Card*>& trickCards, const Card* leadCard) const;
    int GetPointsForTrick(const std::vector<Card*>& cards) const;
    // Points per seat, one pile per seat; a seat reaching 26 takes 0 and
    // every other seat 26.
    std::vector<int> GetPointsForRound(const std::vector<std::vector<Card*>>& piles) const;
    // GetPointsForRound of `seats` piles of which only the winner's holds
    // `cards` (none when the winner is no seat below `seats`), into `points`.
    void GetPointsForWonTrick(const std::vector<Card*>& cards, int winner, std::size_t seats,
                              std::vector<int>& points) const;
    static bool DidSomeoneGetPoints(const std::vector<int>& points);
    static bool HasMoonBeenShot(const std::vector<int>& points);
    static int GetShootTheMoonScore() { return ShootTheMoonScore; }

    const PointCard* GetPointCard(const CardData& card) const {
        const int index = FactsOf(card).pointCard;
        return index < 0 ? nullptr : &pointCards_[static_cast<std::size_t>(index)];
    }
    int GetPointsForCard(const CardData& card) const {
        const PointCard* pointCard = GetPointCard(card);
        return pointCard != nullptr ? pointCard->Points() : 0;
    }
    bool GetPointCardCanBeLedAnyTime(const CardData& card) const;
    int GetNumberOfPointCards() const { return static_cast<int>(pointCards_.size()); }
    int GetNumberOfPointCards(const std::vector<Card*>& cards) const;
    bool ContainsPointCard(const std::vector<Card*>& cards) const;
    static bool ChoicesContainCard(const std::vector<Card*>& cards, const CardData& card);
    static bool ChoicesContainSuit(const std::vector<Card*>& cards, const SuitData* suit);

    // Position in the rank order (0 for the lowest), -1 when not in it.
    int GetRankValue(const RankData* rank) const {
        const CardFacts* facts = rankFacts_.Find(rank, nullptr);
        return facts != nullptr ? facts->rankValue : ScanRankValue(rank);
    }
    int GetRankTotal() const { return static_cast<int>(rankValues_.size()); }
    // True when the second rank is at least as high as the first.
    bool IsRankHigher(const RankData* first, const RankData* second) const;
    // -1, 0 or 1 as x's rank is below, equal to or above y's.
    int CompareCardRank(const CardData& x, const CardData& y) const;
    int CompareCardRank(const Card* x, const Card* y) const;
    int GetRankLinkFromHighest(const SuitData* suit, const std::vector<Card*>& cards,
                               int maxGapCount, int maxGapLength) const;
    Card* GetHighestCardOfSuit(const std::vector<Card*>& cards, std::string_view suitID) const;
    Card* GetLowestCardOfSuit(const std::vector<Card*>& cards, std::string_view suitID) const;

    const CardData* GetCard(std::string_view cardID) const;
    const SuitData* GetSuit(std::string_view suitID) const;

    // Only the tutorial rules force cards.
    virtual Card* GetForcedCardToPlay(const std::vector<Card*>& handCards, int playerID) const;
    virtual std::optional<std::vector<Card*>> GetForcedCardsToPass(
        const std::vector<Card*>& handCards, int playerID) const;

    // ---- properties ----
    const CardData* StartingCard() const { return startingCard_.get(); }
    const std::shared_ptr<const hearts::DeckData>& DeckData() const { return deckData_; }
    const std::vector<std::shared_ptr<const SuitData>>& SuitsData() const { return suitsData_; }
    const std::vector<std::shared_ptr<const RankData>>& RankValues() const { return rankValues_; }
    const std::vector<PointCard>& PointCards() const { return pointCards_; }
    int PassCardCount() const { return passCardCount_; }
    HeartsGame* Game() const { return game_; }
    int MinRankValueForHand() const { return minRankValueForHand_; }
    int MaxRankValueForHand() const { return maxRankValueForHand_; }

private:
    // What the rules answer for one rank and suit: its rank value and its
    // point card (an index into pointCards_, -1 for none).
    struct CardFacts {
        int rankValue = -1;
        int pointCard = -1;
    };
    // Open addressing over a pair of asset pointers. The AI asks for the facts
    // of the same few cards tens of thousands of times per decision, and the
    // authored lists are scanned only to fill the table; a pair the table does
    // not hold (a card made outside the deck) falls back to the scan.
    class FactTable {
    public:
        void Clear();
        // Sized for `count` pairs; earlier entries are dropped.
        void Reserve(std::size_t count);
        // Keeps the first facts given for a pair.
        void Insert(const void* first, const void* second, CardFacts facts);
        const CardFacts* Find(const void* first, const void* second) const {
            if (slots_.empty()) {
                return nullptr;
            }
            for (std::size_t i = Hash(first, second);; i = (i + 1) & mask_) {
                const Slot& slot = slots_[i];
                if (!slot.used) {
                    return nullptr;
                }
                if (slot.first == first && slot.second == second) {
                    return &slot.facts;
                }
            }
        }

    private:
        struct Slot {
            const void* first = nullptr;
            const void* second = nullptr;
            CardFacts facts;
            bool used = false;
        };
        std::size_t Hash(const void* first, const void* second) const {
            const auto a = reinterpret_cast<std::uintptr_t>(first);
            const auto b = reinterpret_cast<std::uintptr_t>(second);
            const std::uint64_t mixed = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xFF51AFD7ED558CCDull;
            return static_cast<std::size_t>(mixed >> 32) & mask_;
        }

        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
    };

    bool ReadValues(const platform::json::Json& data, std::string_view path);
    // Refills the fact tables from the loaded values, whatever part of them loaded.
    void BuildFactTables();
    int ScanRankValue(const RankData* rank) const;
    int ScanPointCard(const CardData& card) const;
    CardFacts FactsOf(const CardData& card) const {
        if (const CardFacts* facts = cardFacts_.Find(card.Rank(), card.Suit())) {
            return *facts;
        }
        return {ScanRankValue(card.Rank()), ScanPointCard(card)};
    }

    bool IsPointCard(const CardData& card) const { return GetPointCard(card) != nullptr; }
    int PilePoints(const std::vector<Card*>& pile, bool& reachedMoon) const;
    static void ScoreMoonShot(int shooter, std::vector<int>& points);
    bool IsUnleadablePointCard(const CardData& card) const;
    bool IsValidLead(const std::vector<Card*>& handCards, const CardData& played,
                     bool isHeartsBroken) const;
    bool IsValidFollow(const std::vector<Card*>& handCards, const CardData& played,
                       const CardData& lead, bool isFirstTrick) const;

    std::shared_ptr<const CardData> startingCard_;
    std::shared_ptr<const hearts::DeckData> deckData_;
    std::vector<std::shared_ptr<const SuitData>> suitsData_;
    std::vector<std::shared_ptr<const RankData>> rankValues_;
    std::vector<PointCard> pointCards_;
    int passCardCount_ = 3;
    HeartsGame* game_ = nullptr;
    int minRankValueForHand_ = 0;
    int maxRankValueForHand_ = 0;
    FactTable cardFacts_;
    FactTable rankFacts_;
};

// The authored asset that carries the normal rules.
class HeartsRulesScriptableObject {
public:
    static std::shared_ptr<HeartsRulesScriptableObject> LoadAsset(const platform::json::Json& data,
                                                                  std::string_view path);

    // The rules are rebound to each game, so the shared asset hands them out
    // mutable.
    const std::shared_ptr<hearts::HeartsRules>& HeartsRules() const { return rules_; }

private:
    std::shared_ptr<hearts::HeartsRules> rules_;
};

}  // namespace hearts
