#pragma once
// Scorers that judge a card by who takes the simulated trick and what it
// carries, or by fixed or drawn lists of card ids.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/strategy_modifier.h"

namespace hearts {

// The card ids a scorer's data lists under "Cards"; ids compare exactly.
class CardIDList {
public:
    void Serialize(platform::json::Archive& ar) { ar("Cards", ids_); }

    bool Contains(std::string_view cardID) const;
    bool Contains(const Card& card) const;
    bool Empty() const { return ids_.empty(); }
    const std::vector<std::string>& IDs() const { return ids_; }

private:
    std::vector<std::string> ids_;
};

// Scorers whose pass answer is their play answer on the card's one-card
// trick, so a pass is judged as if the passing seat led it.
class TrickRuleModifier : public AIStrategyModifier {
public:
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override {
        return GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
    }
};

// Max when the deciding seat takes the trick.
class WonTrickStrategyModifier : public TrickRuleModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
};

// Max when another seat takes the trick.
class LostTrickStrategyModifier : public TrickRuleModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
};

// Min only when the deciding seat takes a trick that carries points.
class LostTrickWithPointsStrategyModifier : public TrickRuleModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
};

// Min when the deciding seat plays the queen of spades and takes it back.
class DontPlayQueenOfSpadesStrategyModifier : public TrickRuleModifier {
public:
    static constexpr const char* queenOfSpades = "QS";

    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card& simulatedCard,
                                const AISimulationResult&) const override {
        return !honours_.Of(simulatedCard, modifier_facts::SpadeHonoursOf).queen;
    }
    bool PlayAnswerShapeFixed() const override { return false; }
    void CacheDataForPlay(const HeartsRules&, const Card&, const AISimulationResult&) override {
        honours_.Forget();
    }

private:
    modifier_facts::SimulatedCardFact<modifier_facts::SpadeHonours> honours_;
};

// Min when the queen of spades is in the trick, whoever takes it. `Cards` is
// read with the data and not consulted. Plays only.
class DontWinTrickWithCardsStrategyModifier : public AIStrategyModifier {
public:
    static constexpr const char* queenOfSpades = "QS";

    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    std::span<const std::string_view> PlayAnswerWatchedCards(
        const Card& simulatedCard, const AISimulationResult& result) const override;
    bool PlayAnswerShapeFixed() const override { return true; }
    void Serialize(platform::json::Archive& ar) override;

    const std::vector<std::string>& Cards() const { return cards_.IDs(); }

private:
    CardIDList cards_;
};

// Points should go to the game's leader, or to the last-placed seat when the
// deciding seat leads the game alone. Plays only.
class LowestScoreWonTrickStrategyModifier : public AIStrategyModifier {
public:
    void CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                          const AISimulationResult& result) override;
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }

private:
    bool HasTotal(int seat, int total) const;
    int SeatsWithTotal(int total) const;
    int TargetTotal(int self) const;

    // Total score per seat, by seat: the placement of each seat.
    std::vector<int> placements_;
    int firstPlacePoints_ = INT_MAX;
    int lastPlacePoints_ = INT_MIN;
    // The total the points should go to, found by the cache call for its
    // deciding seat: every completion of the candidate asks the same.
    int targetSelf_ = -1;
    int targetTotal_ = INT_MAX;
    bool targetKnown_ = false;
    // Bit s for each seat s other than the deciding one that holds the
    // target total, found with it, when every seat has a bit: the answer
    // for a trick with points is then one look.
    std::uint64_t targetSeats_ = 0;
    bool targetSeatsKnown_ = false;
};

// Scorers over a list of card ids read from the data.
class CardListModifier : public TrickRuleModifier {
public:
    void Serialize(platform::json::Archive& ar) override;

    const std::vector<std::string>& Cards() const { return cards_.IDs(); }

protected:
    const CardIDList& Listed() const { return cards_; }

private:
    CardIDList cards_;
};

// Max for the listed cards.
class UseCardsStrategyModifier : public CardListModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
};

// Min for the listed cards.
class DontUseCardsStrategyModifier : public CardListModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
};

// Min for a spade while the seat holds another listed card, so that the
// spades guarding it stay in hand.
class SpadesSpecialConditionStrategyModifier : public CardListModifier {
public:
    static constexpr const char* SpadesSuit = "S";

    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }
    void Serialize(platform::json::Archive& ar) override;

private:
    // The data of the listed cards among the result's choices, found once
    // per choices: a pass asks for every card of the hand.
    const std::vector<const CardData*>& ListedChoices(const AISimulationResult& result);

    std::vector<const CardData*> listedChoices_;
    std::uint64_t listedStamp_ = 0;
};

// Max for cards drawn at random before each pass and each candidate.
class RandomStrategyModifier : public AIStrategyModifier {
public:
    void CacheDataForPass(const HeartsRules& rules, const AISimulationResult& result) override;
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    void CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                          const AISimulationResult& result) override;
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerShapeFixed() const override { return true; }

    // The ids drawn by the latest cache call.
    const std::vector<std::string>& DrawnCards() const { return cards_; }

private:
    void Keep(const std::vector<Card*>& choices, int position);
    float Answer(const Card& simulatedCard) const;

    std::vector<std::string> cards_;
};

// Rewards getting rid of the queen of spades safely, and the ace and king of
// spades when they cannot catch her. Plays only.
class DumpQueenAceKingSpadesModifier : public AIStrategyModifier {
public:
    static constexpr const char* queenOfSpades = "QS";
    static constexpr const char* aceOfSpades = "AS";
    static constexpr const char* kingOfSpades = "KS";

    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    // Besides the lead card, a queen, ace or king of spades played after the
    // lead reads only which of the three the trick holds.
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    // Every other card, and any card the deciding seat leads, answers Min.
    bool PlayAnswerReadsNoTrick(const Card& simulatedCard,
                                const AISimulationResult& result) const override;
    std::span<const std::string_view> PlayAnswerWatchedCards(
        const Card& simulatedCard, const AISimulationResult& result) const override;
    bool PlayAnswerShapeFixed() const override { return false; }
    void CacheDataForPlay(const HeartsRules&, const Card&, const AISimulationResult&) override {
        honours_.Forget();
    }

private:
    modifier_facts::SimulatedCardFact<modifier_facts::SpadeHonours> honours_;
};

}  // namespace hearts
