#pragma once
// Scorers that place the simulated card among the deciding seat's choices by
// its rank, by its suit (the suit's average rank or its length in hand) or by
// its points, and answer that place between Min and Max.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/strategy_modifier.h"

namespace hearts {

class SuitData;

// Answers Lerp(index), index being the card's place among the distinct values
// of the choices (0 for the first in the scorer's order, 1 for the last; 1
// when all share one value). A pass ranks every card against the whole hand.
class ChoicePositionModifier : public AIStrategyModifier {
public:
    void CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                          const AISimulationResult& result) override;
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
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

    // The index of the latest cache step.
    float CachedIndex() const { return index_; }

protected:
    enum class Order { LowestFirst, HighestFirst };

    // The card's index among choices, leaving out `excluded` (may be null).
    virtual float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                               const std::vector<Card*>& choices, const Card* excluded) = 0;
    // What a pass answers once the index is cached; the play value unless a
    // scorer's play conditions make no sense for a pass.
    virtual float PassValue(const HeartsRules& rules, const Card& simulatedCard,
                            const TrickCards& trick, const AISimulationResult& result);

    void SetIndex(float index) { index_ = index; }
    // ComputeIndex among the result's choices, which the result's stamp
    // tells apart without comparing them card by card.
    float ComputeIndexAmongChoices(const HeartsRules& rules, const Card& simulatedCard,
                                   const AISimulationResult& result, const Card* excluded);

    // What the places are found by; a scorer always uses one of them.
    enum class Placing { Rank, Points, SuitAverage, SuitLength };

    // Place of value among the distinct values of the choices, scaled to
    // 0..1; 0 when value is not among them.
    float PlaceOf(float value, Order order) const;
    // The same for a whole-number value, as ranks, points and suit lengths
    // are.
    float PlaceOf(int value, Order order) const {
        return maskKept_ ? whole_.PlaceOf(value, order) : PlaceOf(static_cast<float>(value), order);
    }
    // The bit a whole value keeps in a placement's mask, or -1 when it has
    // none.
    static int MaskBitOf(int value) { return value >= -1 && value < 63 ? value + 1 : -1; }
    // The distinct whole values of a placement, bit v + 1 for each value v of
    // -1..62, with the count of bits below each: a place is then a table read.
    struct WholeValues {
        std::uint64_t mask = 0;
        std::array<std::int8_t, 64> belowBit{};
        int distinct = 0;

        void Keep(std::uint64_t bits);
        // Place of value among them, scaled to 0..1; 0 when it is none of them.
        float PlaceOf(int value, Order order) const {
            const int bit = MaskBitOf(value);
            if (bit < 0 || (mask & (std::uint64_t{1} << bit)) == 0) {
                return 0.0f;
            }
            return PlaceOfBit(bit, order);
        }
        // The same for a bit of the mask.
        float PlaceOfBit(int bit, Order order) const {
            if (distinct == 1) {
                return 1.0f;
            }
            const int below = belowBit[static_cast<std::size_t>(bit)];
            const int before = order == Order::LowestFirst ? below : distinct - 1 - below;
            return static_cast<float>(before) / static_cast<float>(distinct - 1);
        }
    };
    // Places the card by one whole-number value per card of the choices.
    template <class ValueOf>
    float CardValuePlace(Placing placing, const HeartsRules* rules, const Card& simulatedCard,
                         const std::vector<Card*>& choices, const Card* excluded, Order order,
                         ValueOf valueOf) {
        if (&choices == stampedChoices_ && choicesStamp_ != 0) {
            SharedPlacement& shared = SharedFor(placing);
            if (shared.Holds(choicesStamp_, rules, excluded) ||
                shared.Fill(choicesStamp_, rules, choices, excluded, valueOf)) {
                KeepSharing(placing, order);
                if (const float* kept = shared.Find(simulatedCard, order)) {
                    return *kept;
                }
                return shared.whole.PlaceOf(valueOf(simulatedCard), order);
            }
            sharing_ = false;
        }
        if (!PlacedAlready(placing, rules, choices, excluded)) {
            wholeValues_.clear();
            for (const Card* card : choices) {
                if (card != nullptr && card != excluded) {
                    wholeValues_.push_back(valueOf(*card));
                }
            }
            KeepDistinctValues(wholeValues_);
            KeepPlaces(choices, excluded,
                       [&](const Card&, std::size_t k) { return PlaceOf(wholeValues_[k], order); });
        }
        return PlaceOf(valueOf(simulatedCard), order);
    }
    float RankPlace(const HeartsRules& rules, const Card& simulatedCard,
                    const std::vector<Card*>& choices, const Card* excluded, Order order);
    float SuitAveragePlace(const HeartsRules& rules, const Card& simulatedCard,
                           const std::vector<Card*>& choices, const Card* excluded, Order order);
    float SuitLengthPlace(const Card& simulatedCard, const std::vector<Card*>& choices,
                          const Card* excluded);

private:
    // One whole-number placement of a result's stamped choices, kept for
    // every scorer that places by the same kind of value: a strategy's
    // scorers place the same choices by rank several times over, and each
    // decision brings new choices. Stamps never come back, so a placement
    // found for one answers for no other choices.
    struct SharedPlacement {
        struct Place {
            const Card* card = nullptr;
            int bit = 0;
            float lowestFirst = 0.0f;
            float highestFirst = 0.0f;
        };

        // Rules of null match any: the suit lengths read none.
        bool Holds(std::uint64_t forStamp, const HeartsRules* byRules, const Card* without) const {
            return stamp == forStamp && excluded == without &&
                   (rules == nullptr || rules == byRules);
        }
        // False, keeping nothing, when a value has no bit of the mask.
        template <class ValueOf>
        bool Fill(std::uint64_t forStamp, const HeartsRules* byRules,
                  const std::vector<Card*>& choices, const Card* without, ValueOf valueOf) {
            stamp = 0;
            places.clear();
            std::uint64_t bits = 0;
            for (const Card* card : choices) {
                if (card == nullptr || card == without) {
                    continue;
                }
                const int bit = MaskBitOf(valueOf(*card));
                if (bit < 0) {
                    return false;
                }
                bits |= std::uint64_t{1} << bit;
                places.push_back({card, bit});
            }
            whole.Keep(bits);
            for (Place& place : places) {
                place.lowestFirst = whole.PlaceOfBit(place.bit, Order::LowestFirst);
                place.highestFirst = whole.PlaceOfBit(place.bit, Order::HighestFirst);
            }
            stamp = forStamp;
            rules = byRules;
            excluded = without;
            last = 0;
            return true;
        }
        // The place of a card of the choices; null for any other card. The
        // scorers sharing a placement ask for one candidate after another,
        // in the order of the choices.
        const float* Find(const Card& card, Order order) {
            if (last >= places.size() || places[last].card != &card) {
                if (last + 1 < places.size() && places[last + 1].card == &card) {
                    ++last;
                } else {
                    last = FindFrom0(card);
                    if (last == places.size()) {
                        return nullptr;
                    }
                }
            }
            const Place& place = places[last];
            return order == Order::LowestFirst ? &place.lowestFirst : &place.highestFirst;
        }

        std::uint64_t stamp = 0;
        const HeartsRules* rules = nullptr;
        const Card* excluded = nullptr;
        std::vector<Place> places;
        std::size_t last = 0;
        WholeValues whole;

    private:
        std::size_t FindFrom0(const Card& card) const {
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (places[i].card == &card) {
                    return i;
                }
            }
            return places.size();
        }
    };
    static SharedPlacement& SharedFor(Placing placing) {
        return sharedPlacements_[static_cast<std::size_t>(placing)];
    }
    static std::array<SharedPlacement, 4> sharedPlacements_;
    // Records that this scorer's places are the shared ones: a scorer always
    // places by one kind of value in one order.
    void KeepSharing(Placing placing, Order order) {
        sharing_ = true;
        sharedPlacing_ = placing;
        sharedOrder_ = order;
    }
    bool sharing_ = false;
    Placing sharedPlacing_ = Placing::Rank;
    Order sharedOrder_ = Order::LowestFirst;

    struct SuitTally {
        const SuitData* suit = nullptr;
        int rankSum = 0;
        int count = 0;
    };
    void TallySuits(const HeartsRules* rules, const std::vector<Card*>& choices,
                    const Card* excluded);
    const SuitTally* FindTally(const SuitData* suit) const;

    // Whether values_ and tallies_ were last filled the same way for the
    // same choices; records the choices when not. Every candidate of a
    // decision is placed among the same choices.
    bool PlacedAlready(Placing placing, const HeartsRules* rules, const std::vector<Card*>& choices,
                       const Card* excluded);
    // Set while ComputeIndexAmongChoices runs: the choices its stamp is for.
    const std::vector<Card*>* stampedChoices_ = nullptr;
    std::uint64_t choicesStamp_ = 0;
    // The distinct values of the places about to be kept: as the bits of
    // whole_ when every value is a small whole number, which answers
    // a place with a count of bits, otherwise sorted into distinct_.
    void KeepDistinctValues(const std::vector<int>& values);
    void KeepDistinctValues(const std::vector<float>& values);
    // The index of every card of the choices but the excluded one, the
    // k-th of them answering placeOf(card, k), for the placement just made:
    // the candidates of a decision are the choices themselves, so each is
    // then answered without placing it again.
    template <class PlaceOfChoice>
    void KeepPlaces(const std::vector<Card*>& choices, const Card* excluded,
                    PlaceOfChoice placeOf) {
        places_.clear();
        std::size_t k = 0;
        for (const Card* card : choices) {
            if (card != nullptr && card != excluded) {
                places_.push_back({card, placeOf(*card, k++)});
            }
        }
        placesKnown_ = true;
    }
    // The index KeepPlaces kept for the card, when the latest placement is
    // the one ComputeIndex would make for these choices; null otherwise.
    const float* KeptPlace(const HeartsRules& rules, const Card& simulatedCard,
                           std::uint64_t choicesStamp, const Card* excluded) const {
        // A scorer always places by one kind of value in one order, so the
        // latest placement among the same choices is the one it would make;
        // the suit lengths read no rules.
        if (!placesKnown_ || placedStamp_ == 0 || placedStamp_ != choicesStamp ||
            placedExcluded_ != excluded || (placedRules_ != nullptr && placedRules_ != &rules)) {
            return nullptr;
        }
        // The candidates are scored in the order of the choices, so the place
        // after the latest one found is the likely next.
        if (nextPlace_ < places_.size() && places_[nextPlace_].card == &simulatedCard) {
            return &places_[nextPlace_++].index;
        }
        for (std::size_t i = 0; i < places_.size(); ++i) {
            if (places_[i].card == &simulatedCard) {
                nextPlace_ = i + 1;
                return &places_[i].index;
            }
        }
        return nullptr;
    }

    float index_ = 0.0f;
    // Scratch buffers kept between calls: scoring runs for every candidate
    // card within one frame.
    std::vector<float> values_;
    std::vector<int> wholeValues_;
    std::vector<SuitTally> tallies_;
    // The distinct values, lowest first, when they are not kept as bits.
    std::vector<float> distinct_;
    // The choices' whole values, when maskKept_.
    WholeValues whole_;
    bool maskKept_ = false;
    // What values_ were found for.
    Placing placedBy_ = Placing::Rank;
    const HeartsRules* placedRules_ = nullptr;
    const Card* placedExcluded_ = nullptr;
    // The stamp of the choices placed, or 0 when they came without one and
    // are kept in placedChoices_.
    std::uint64_t placedStamp_ = 0;
    std::vector<Card*> placedChoices_;
    bool placed_ = false;
    struct ChoicePlace {
        const Card* card = nullptr;
        float index = 0.0f;
    };
    std::vector<ChoicePlace> places_;
    bool placesKnown_ = false;
    mutable std::size_t nextPlace_ = 0;
};

// The pass variant that sets aside the hand's highest card of `Suit`: that
// card answers Min and the others are placed without it. Plays behave as the
// parent's.
template <class Parent>
class MinusTopModifier : public Parent {
public:
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    void Serialize(platform::json::Archive& ar) override {
        Parent::Serialize(ar);
        ar("Suit", suit_);
    }

    const std::string& Suit() const { return suit_; }

private:
    std::string suit_;
};

// Max for the highest rank among the choices.
class UseHighCardsStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

extern template class MinusTopModifier<UseHighCardsStrategyModifier>;
class UseHighCardsMinusTopStrategyModifier : public MinusTopModifier<UseHighCardsStrategyModifier> {
};

// Max for the lowest rank among the choices.
class UseLowCardsStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

// As UseLowCards, when the deciding seat leads; Min otherwise.
class LeadLowStrategyModifier : public ChoicePositionModifier {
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

protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

// High clubs on the round's first trick, where no points can fall.
class SafeHighClubStrategyModifier : public ChoicePositionModifier {
public:
    static constexpr const char* ClubsSuit = "C";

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

protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

// High ranks as long as they do not take points; the rank is scaled over the
// whole rank order, not over the choices.
class UseHighCardsWithoutWinningStrategyModifier : public ChoicePositionModifier {
public:
    float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
                                     const AISimulationResult& result) override;
    bool PlayAnswerReadsOnlyOutcome(const Card&, const AISimulationResult&) const override {
        return true;
    }
    bool PlayAnswerReadsNoTrick(const Card&, const AISimulationResult& result) const override {
        return modifier_facts::DecidingSeatLeads(result);
    }
    bool PlayAnswerShapeFixed() const override { return false; }

protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
    float PassValue(const HeartsRules& rules, const Card& simulatedCard, const TrickCards& trick,
                    const AISimulationResult& result) override;
};

// Max for the suit with the highest average rank in hand.
class UseHighValueSuitStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

extern template class MinusTopModifier<UseHighValueSuitStrategyModifier>;
class UseHighValueSuitMinusTopStrategyModifier
    : public MinusTopModifier<UseHighValueSuitStrategyModifier> {};

// Max for the suit with the lowest average rank in hand.
class UseLowValueSuitStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

// Max for the shortest suit in hand, to void it.
class UseUpSuitStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

extern template class MinusTopModifier<UseUpSuitStrategyModifier>;
class UseUpSuitMinusTopStrategyModifier : public MinusTopModifier<UseUpSuitStrategyModifier> {};

// As UseUpSuit while following in the round's first seven tricks, when a void
// can still pay off; Min when leading or later.
class UseUpSuitThresholdStrategyModifier : public ChoicePositionModifier {
public:
    static constexpr int lastTrickToUseUpSuit = 6;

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

protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
    float PassValue(const HeartsRules& rules, const Card& simulatedCard, const TrickCards& trick,
                    const AISimulationResult& result) override;
};

// Max for the card worth the most points among the choices.
class UsePointCardsStrategyModifier : public ChoicePositionModifier {
protected:
    float ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                       const std::vector<Card*>& choices, const Card* excluded) override;
};

// Min for a card of a suit the seat holds at least `SuitMajorityThreshold`
// cards of.
class DontUseSuitMajorityStrategyModifier : public AIStrategyModifier {
public:
    void CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                          const AISimulationResult& result) override;
    float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                     const TrickCards& trick,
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
    void Serialize(platform::json::Archive& ar) override;

    int SuitMajorityThreshold() const { return suitMajorityThreshold_; }
    bool IsSuitMajority() const { return isSuitMajority_; }

private:
    // How many of the result's choices are of suit, counted once per
    // choices: a pass asks for every card of the hand.
    int ChoicesOfSuit(const AISimulationResult& result, const SuitData* suit);

    int suitMajorityThreshold_ = 0;
    bool isSuitMajority_ = false;
    struct SuitCount {
        const SuitData* suit = nullptr;
        int count = 0;
    };
    std::vector<SuitCount> suitCounts_;
    std::uint64_t countedStamp_ = 0;
};

}  // namespace hearts
