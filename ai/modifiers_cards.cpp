/*
 * Scores a candidate card by where it stands among the cards that could be chosen: by rank, by its
 * suit's average rank or length, by points, or by whether its suit is crowded. Most scorers derive
 * from ChoicePositionModifier, which turns the standing into an index from 0 to 1, caches it
 * before a play is judged, and later maps it with Lerp. Passing does both steps in one call.
 * Because a hand is asked about card by card, results are kept under a stamp of the choices,
 * partly in static storage that scorers share. Subclasses supply ComputeIndex and may add trick
 * conditions.
 */
#include "ai/modifiers_cards.h"

#include <algorithm>
#include <bit>

#include "ai/ai_simulation_result.h"
#include "game/card.h"
#include "game/hearts_rules.h"

namespace hearts {

using namespace modifier_facts;

namespace {

int RankValueOf(const HeartsRules& rules, const Card& card) {
    return rules.GetRankValue(card.Rank());
}

}  // namespace

// ---- ChoicePositionModifier ------------------------------------------------

void ChoicePositionModifier::CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                              const AISimulationResult& result) {
    // The index is taken here, before the play is scored, and GenerateRewardValueForPlay only
    // reads it back. The null argument means that no card is left out of the comparison.
    index_ = ComputeIndexAmongChoices(rules, simulatedCard, result, nullptr);
}

float ChoicePositionModifier::GenerateRewardValueForPass(const HeartsRules& rules,
                                                         const Card& simulatedCard,
                                                         const TrickCards& trick,
                                                         const AISimulationResult& result) {
    // Passing does not rely on an earlier CacheDataForPlay, so index_ must be refreshed here
    // before PassValue reads it.
    index_ = ComputeIndexAmongChoices(rules, simulatedCard, result, nullptr);
    return PassValue(rules, simulatedCard, trick, result);
}

// Looks for an answer in three places, cheapest first: the placement shared between scorers, the
// places this object kept itself, and finally a fresh ComputeIndex. The excluded card is part of
// the lookup, because leaving a card out shifts the places of the others.
float ChoicePositionModifier::ComputeIndexAmongChoices(const HeartsRules& rules,
                                                       const Card& simulatedCard,
                                                       const AISimulationResult& result,
                                                       const Card* excluded) {
    if (sharing_) {
        SharedPlacement& shared = SharedFor(sharedPlacing_);
        // A shared placement counts only if it was made for the same choices stamp, rules and
        // excluded card. A card that is not found in it falls through to the slower routes.
        if (shared.Holds(result.ChoicesStamp(), &rules, excluded)) {
            if (const float* kept = shared.Find(simulatedCard, sharedOrder_)) {
                return *kept;
            }
        }
    }
    if (const float* kept = KeptPlace(rules, simulatedCard, result.ChoicesStamp(), excluded)) {
        return *kept;
    }
    // For the length of the ComputeIndex call, this pairs the vector's address with its stamp, so
    // helpers that receive just the vector can still recognise it. The pointer is cleared
    // afterwards because a different vector could later live at the same address.
    stampedChoices_ = &result.CurrentChoices();
    choicesStamp_ = result.ChoicesStamp();
    const float index = ComputeIndex(rules, simulatedCard, result.CurrentChoices(), excluded);
    stampedChoices_ = nullptr;
    return index;
}

float ChoicePositionModifier::GenerateRewardValueForPlay(const HeartsRules&, const Card&,
                                                         const TrickCards&,
                                                         const AISimulationResult&) {
    return Lerp(index_);
}

// By default a pass is scored by the play rule, including a subclass's override of it. Subclasses
// whose play rule depends on the trick override this to use the index alone.
float ChoicePositionModifier::PassValue(const HeartsRules& rules, const Card& simulatedCard,
                                        const TrickCards& trick, const AISimulationResult& result) {
    return GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
}

// Turns a value into its place among the distinct values, evenly spaced from 0 to 1. With 0, 1 and
// 13 kept, LowestFirst gives 0, 0.5 and 1, and HighestFirst gives 1, 0.5 and 0; the size of the
// gaps plays no part. Duplicates share a place. The list must be sorted and the value must match
// exactly.
float ChoicePositionModifier::PlaceOf(float value, Order order) const {
    const auto low = std::lower_bound(distinct_.begin(), distinct_.end(), value);
    if (low == distinct_.end() || *low != value) {
        return 0.0f;
    }
    const auto distinct = static_cast<int>(distinct_.size());
    // With a single distinct value all cards tie and get the full index. This also keeps the
    // division below from having a zero divisor.
    if (distinct == 1) {
        return 1.0f;
    }
    const auto below = static_cast<int>(low - distinct_.begin());
    const int before = order == Order::LowestFirst ? below : distinct - 1 - below;
    return static_cast<float>(before) / static_cast<float>(distinct - 1);
}

// Not a plain query: when the key differs, it records the new key and returns false, and the
// caller must then rebuild its values before anything reads them. Returning true means the earlier
// work still applies.
bool ChoicePositionModifier::PlacedAlready(Placing placing, const HeartsRules* rules,
                                           const std::vector<Card*>& choices,
                                           const Card* excluded) {
    // Zero stands for a vector without a stamp. Such a vector is compared pointer by pointer with
    // the saved copy, while a stamped one needs just a number comparison and is not copied.
    const std::uint64_t stamp = &choices == stampedChoices_ ? choicesStamp_ : 0;
    if (placed_ && placedBy_ == placing && placedRules_ == rules && placedExcluded_ == excluded &&
        (stamp != 0 ? placedStamp_ == stamp : placedStamp_ == 0 && placedChoices_ == choices)) {
        return true;
    }
    placed_ = true;
    // The per-card places belong to the previous key, so they must be invalidated along with it.
    placesKnown_ = false;
    placedBy_ = placing;
    placedRules_ = rules;
    placedExcluded_ = excluded;
    placedStamp_ = stamp;
    if (stamp == 0) {
        placedChoices_.assign(choices.begin(), choices.end());
    }
    return false;
}

// Static, so a placement filled by one scorer can answer for another one that asks about the same
// choices.
std::array<ChoicePositionModifier::SharedPlacement, 4> ChoicePositionModifier::sharedPlacements_;

void ChoicePositionModifier::WholeValues::Keep(std::uint64_t bits) {
    mask = bits;
    // Counted once here, as the machine's bit count may be a library call.
    int below = 0;
    // Each pass takes the lowest set bit and then clears it with rest &= rest - 1. For bits 1, 2
    // and 5 the entries become 0, 1 and 2, and distinct ends as 3. Entries for clear bits keep
    // their old contents, so they mean something only when the mask has that bit.
    for (std::uint64_t rest = bits; rest != 0; rest &= rest - 1) {
        belowBit[static_cast<std::size_t>(std::countr_zero(rest))] =
            static_cast<std::int8_t>(below++);
    }
    distinct = below;
}

// Whole numbers are kept as bits of one 64-bit mask, which removes duplicates and sorts them at no
// extra cost. A single value that has no bit sends the entire list to the float version instead;
// maskKept_ tells which form is current.
void ChoicePositionModifier::KeepDistinctValues(const std::vector<int>& values) {
    std::uint64_t mask = 0;
    for (const int value : values) {
        const int bit = MaskBitOf(value);
        if (bit < 0) {
            values_.assign(values.begin(), values.end());
            KeepDistinctValues(values_);
            return;
        }
        mask |= std::uint64_t{1} << bit;
    }
    whole_.Keep(mask);
    maskKept_ = true;
}

// Sorting must come before unique, which drops only neighbouring duplicates, and PlaceOf needs the
// sorted order for its binary search.
void ChoicePositionModifier::KeepDistinctValues(const std::vector<float>& values) {
    distinct_.assign(values.begin(), values.end());
    std::sort(distinct_.begin(), distinct_.end());
    distinct_.erase(std::unique(distinct_.begin(), distinct_.end()), distinct_.end());
    maskKept_ = false;
}

// The order is not part of the Placing key, so high-first and low-first scorers ask for the same
// kind of placement and differ only in the direction it is read.
float ChoicePositionModifier::RankPlace(const HeartsRules& rules, const Card& simulatedCard,
                                        const std::vector<Card*>& choices, const Card* excluded,
                                        Order order) {
    return CardValuePlace(Placing::Rank, &rules, simulatedCard, choices, excluded, order,
                          [&](const Card& card) { return RankValueOf(rules, card); });
}

// All cards of a suit get the same place, set by the suit's mean rank value. If one suit holds
// values 2 and 4 and another holds 10, the means are 3 and 10, so LowestFirst gives 0 to the first
// suit and 1 to the second.
float ChoicePositionModifier::SuitAveragePlace(const HeartsRules& rules, const Card& simulatedCard,
                                               const std::vector<Card*>& choices,
                                               const Card* excluded, Order order) {
    if (!PlacedAlready(Placing::SuitAverage, &rules, choices, excluded)) {
        TallySuits(&rules, choices, excluded);
        values_.clear();
        for (const SuitTally& tally : tallies_) {
            // The count is at least 1, since a tally is created only for a card that is then
            // counted. The same division is repeated wherever a mean is looked up, because PlaceOf
            // compares floats exactly; writing it differently in one place could make a suit miss
            // its own entry.
            values_.push_back(static_cast<float>(tally.rankSum) / static_cast<float>(tally.count));
        }
        KeepDistinctValues(values_);
        KeepPlaces(choices, excluded, [&](const Card& card, std::size_t) {
            const SuitTally* tally = FindTally(card.Suit());
            return PlaceOf(static_cast<float>(tally->rankSum) / static_cast<float>(tally->count),
                           order);
        });
    }
    const SuitTally* own = FindTally(simulatedCard.Suit());
    // The suit is absent when the card is not among the counted choices, for example when the
    // excluded card was the last of its suit.
    if (own == nullptr) {
        return 0.0f;
    }
    return PlaceOf(static_cast<float>(own->rankSum) / static_cast<float>(own->count), order);
}

// Places a card by how many choices share its suit, with the shortest suit highest: lengths 5, 3
// and 1 give 0, 0.5 and 1. A stamped hand goes through the shared placement first, and the
// object's own storage serves when there is no stamp or the shared fill fails. Rules are passed as
// null because length does not depend on rank values.
float ChoicePositionModifier::SuitLengthPlace(const Card& simulatedCard,
                                              const std::vector<Card*>& choices,
                                              const Card* excluded) {
    if (&choices == stampedChoices_ && choicesStamp_ != 0) {
        SharedPlacement& shared = SharedFor(Placing::SuitLength);
        bool held = shared.Holds(choicesStamp_, nullptr, excluded);
        if (!held) {
            // The tallies must be ready before Fill, whose callback dereferences FindTally's
            // result for the cards being placed.
            TallySuits(nullptr, choices, excluded);
            held = shared.Fill(choicesStamp_, nullptr, choices, excluded,
                               [&](const Card& card) { return FindTally(card.Suit())->count; });
        }
        if (held) {
            // Longest first, so the shortest suit comes last and answers Max.
            KeepSharing(Placing::SuitLength, Order::HighestFirst);
            if (const float* kept = shared.Find(simulatedCard, Order::HighestFirst)) {
                return *kept;
            }
            const SuitData* suit = simulatedCard.Suit();
            // Counted from the choices rather than read from tallies_, because a placement that
            // was already held skips TallySuits in this call and may have been filled by another
            // scorer.
            const auto length =
                std::count_if(choices.begin(), choices.end(), [&](const Card* card) {
                    return card != nullptr && card != excluded && card->Suit() == suit;
                });
            return length == 0
                       ? 0.0f
                       : shared.whole.PlaceOf(static_cast<int>(length), Order::HighestFirst);
        }
        // The shared placement could not take these choices, so later lookups must not take the
        // shortcut at the top of ComputeIndexAmongChoices.
        sharing_ = false;
    }
    if (!PlacedAlready(Placing::SuitLength, nullptr, choices, excluded)) {
        TallySuits(nullptr, choices, excluded);
        wholeValues_.clear();
        for (const SuitTally& tally : tallies_) {
            wholeValues_.push_back(tally.count);
        }
        KeepDistinctValues(wholeValues_);
        KeepPlaces(choices, excluded, [&](const Card& card, std::size_t) {
            return PlaceOf(FindTally(card.Suit())->count, Order::HighestFirst);
        });
    }
    const SuitTally* own = FindTally(simulatedCard.Suit());
    if (own == nullptr) {
        return 0.0f;
    }
    // Longest first, so the shortest suit comes last and answers Max.
    return PlaceOf(own->count, Order::HighestFirst);
}

// Groups the choices by suit pointer, skipping null entries and the excluded card, which is
// matched by address and not by face. Without rules only the counts are filled and rankSum stays
// 0.
void ChoicePositionModifier::TallySuits(const HeartsRules* rules, const std::vector<Card*>& choices,
                                        const Card* excluded) {
    tallies_.clear();
    for (const Card* card : choices) {
        if (card == nullptr || card == excluded) {
            continue;
        }
        auto it = std::find_if(tallies_.begin(), tallies_.end(),
                               [&](const SuitTally& t) { return t.suit == card->Suit(); });
        if (it == tallies_.end()) {
            tallies_.push_back({card->Suit(), 0, 0});
            // The iterator is fetched again because push_back may have moved the storage.
            it = tallies_.end() - 1;
        }
        ++it->count;
        if (rules != nullptr) {
            it->rankSum += rules->GetRankValue(card->Rank());
        }
    }
}

// The returned pointer leads into tallies_ and is good only until the next TallySuits call.
const ChoicePositionModifier::SuitTally* ChoicePositionModifier::FindTally(
    const SuitData* suit) const {
    auto it = std::find_if(tallies_.begin(), tallies_.end(),
                           [&](const SuitTally& t) { return t.suit == suit; });
    return it == tallies_.end() ? nullptr : &*it;
}

// ---- MinusTopModifier --------------------------------------------------------

template <class Parent>
float MinusTopModifier<Parent>::GenerateRewardValueForPass(const HeartsRules& rules,
                                                           const Card& simulatedCard,
                                                           const TrickCards& trick,
                                                           const AISimulationResult& result) {
    const auto& choices = result.CurrentChoices();
    // With no suit set, or no card of it among the choices, top is null and the scorer behaves as
    // if nothing were held back.
    const Card* top = suit_.empty() ? nullptr : rules.GetHighestCardOfSuit(choices, suit_);
    // The top card itself gets the lowest reward, so it tends to be kept. The remaining cards are
    // then placed as though it were not in the hand.
    if (top != nullptr && top->CompareCard(simulatedCard)) {
        return this->Min();
    }
    this->SetIndex(this->ComputeIndexAmongChoices(rules, simulatedCard, result, top));
    // The index has to be stored first because the parent's play rule reads the cached one. The
    // qualified call goes directly to that rule, without passing through PassValue.
    return Parent::GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
}

// The template body lives in this source file, so each parent needs an explicit instantiation
// here; using a new parent without one fails at link time.
template class MinusTopModifier<UseHighCardsStrategyModifier>;
template class MinusTopModifier<UseHighValueSuitStrategyModifier>;
template class MinusTopModifier<UseUpSuitStrategyModifier>;

// ---- rank position -----------------------------------------------------------

float UseHighCardsStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                 const Card& simulatedCard,
                                                 const std::vector<Card*>& choices,
                                                 const Card* excluded) {
    return RankPlace(rules, simulatedCard, choices, excluded, Order::LowestFirst);
}

float UseLowCardsStrategyModifier::ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                                                const std::vector<Card*>& choices,
                                                const Card* excluded) {
    return RankPlace(rules, simulatedCard, choices, excluded, Order::HighestFirst);
}

float LeadLowStrategyModifier::ComputeIndex(const HeartsRules& rules, const Card& simulatedCard,
                                            const std::vector<Card*>& choices,
                                            const Card* excluded) {
    return RankPlace(rules, simulatedCard, choices, excluded, Order::HighestFirst);
}

float LeadLowStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&, const Card&,
                                                          const TrickCards&,
                                                          const AISimulationResult& result) {
    // The rank place counts only when the deciding seat leads the trick; in any other seat all
    // cards get Min alike. Passing follows the same condition, as PassValue is not overridden
    // here.
    return DecidingSeatLeads(result) ? Lerp(CachedIndex()) : Min();
}

float SafeHighClubStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                 const Card& simulatedCard,
                                                 const std::vector<Card*>& choices,
                                                 const Card* excluded) {
    return RankPlace(rules, simulatedCard, choices, excluded, Order::LowestFirst);
}

float SafeHighClubStrategyModifier::GenerateRewardValueForPlay(const HeartsRules& rules,
                                                               const Card& simulatedCard,
                                                               const TrickCards&,
                                                               const AISimulationResult&) {
    // The place comes from ranking all the choices, not just the clubs. The trick number and suit
    // then decide whether it is used at all, so a high club outscores a low one on trick 0 and
    // every other case is flat at Min.
    const bool safe = TrickOfRound(rules) == 0 && HasSuitID(simulatedCard, ClubsSuit);
    return safe ? Lerp(CachedIndex()) : Min();
}

// Divided by the number of ranks, so even the highest stays short of Max:
// the tuning values were balanced with that scale.
float UseHighCardsWithoutWinningStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                               const Card& simulatedCard,
                                                               const std::vector<Card*>&,
                                                               const Card*) {
    // Unlike the other rank scorers this ignores the other choices: with 13 ranks, a rank value of
    // 12 gives 12/13, about 0.92, whatever else is in hand. The guard avoids dividing by zero.
    const int total = rules.GetRankTotal();
    if (total <= 0) {
        return 0.0f;
    }
    return static_cast<float>(RankValueOf(rules, simulatedCard)) / static_cast<float>(total);
}

float UseHighCardsWithoutWinningStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules& rules, const Card&, const TrickCards& trick,
    const AISimulationResult& result) {
    if (DecidingSeatLeads(result)) {
        return Min();
    }
    // Both conditions must hold. Winning a trick without points, or losing one that has them,
    // still earns the rank-based reward.
    if (TrickCarriesPoints(rules, trick, result) && DecidingSeatWins(rules, trick, result)) {
        return Min();
    }
    return Lerp(CachedIndex());
}

// The checks on leading and winning are left out for a pass, so the cached index alone decides.
float UseHighCardsWithoutWinningStrategyModifier::PassValue(const HeartsRules&, const Card&,
                                                            const TrickCards&,
                                                            const AISimulationResult&) {
    return Lerp(CachedIndex());
}

// ---- suit position -----------------------------------------------------------

float UseHighValueSuitStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                     const Card& simulatedCard,
                                                     const std::vector<Card*>& choices,
                                                     const Card* excluded) {
    // LowestFirst puts the suit with the greatest mean rank at the top; the low-value scorer below
    // reads the same means in the opposite direction.
    return SuitAveragePlace(rules, simulatedCard, choices, excluded, Order::LowestFirst);
}

float UseLowValueSuitStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                    const Card& simulatedCard,
                                                    const std::vector<Card*>& choices,
                                                    const Card* excluded) {
    return SuitAveragePlace(rules, simulatedCard, choices, excluded, Order::HighestFirst);
}

float UseUpSuitStrategyModifier::ComputeIndex(const HeartsRules&, const Card& simulatedCard,
                                              const std::vector<Card*>& choices,
                                              const Card* excluded) {
    return SuitLengthPlace(simulatedCard, choices, excluded);
}

float UseUpSuitThresholdStrategyModifier::ComputeIndex(const HeartsRules&,
                                                       const Card& simulatedCard,
                                                       const std::vector<Card*>& choices,
                                                       const Card* excluded) {
    return SuitLengthPlace(simulatedCard, choices, excluded);
}

float UseUpSuitThresholdStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules& rules, const Card&, const TrickCards&, const AISimulationResult& result) {
    // The limit is inclusive: with lastTrickToUseUpSuit at 4, trick number 4 still uses the suit
    // length and trick number 5 yields Min. A leading seat gets Min on any trick.
    if (DecidingSeatLeads(result) || TrickOfRound(rules) > lastTrickToUseUpSuit) {
        return Min();
    }
    return Lerp(CachedIndex());
}

// A pass skips both the seat check and the trick limit, so short suits are favoured however the
// limit is tuned.
float UseUpSuitThresholdStrategyModifier::PassValue(const HeartsRules&, const Card&,
                                                    const TrickCards&, const AISimulationResult&) {
    return Lerp(CachedIndex());
}

// ---- points ------------------------------------------------------------------

float UsePointCardsStrategyModifier::ComputeIndex(const HeartsRules& rules,
                                                  const Card& simulatedCard,
                                                  const std::vector<Card*>& choices,
                                                  const Card* excluded) {
    // A card without card data counts as 0 points, which also avoids dereferencing a null pointer.
    auto pointsOf = [&](const Card& card) {
        return card.GetCardData() == nullptr ? 0 : rules.GetPointsForCard(*card.GetCardData());
    };
    return CardValuePlace(Placing::Points, &rules, simulatedCard, choices, excluded,
                          Order::LowestFirst, pointsOf);
}

// ---- suit majority -----------------------------------------------------------

void DontUseSuitMajorityStrategyModifier::CacheDataForPlay(const HeartsRules&,
                                                           const Card& simulatedCard,
                                                           const AISimulationResult& result) {
    // Counts the choices in the card's suit, including the card itself if it is among them. With a
    // threshold of 4, a suit of four or more is a majority and a suit of three is not; a card
    // without a suit counts as 0. The result is stored for the play rule, so this must run for the
    // same card first.
    const SuitData* suit = simulatedCard.Suit();
    const int count = suit == nullptr ? 0 : ChoicesOfSuit(result, suit);
    isSuitMajority_ = count >= suitMajorityThreshold_;
}

int DontUseSuitMajorityStrategyModifier::ChoicesOfSuit(const AISimulationResult& result,
                                                       const SuitData* suit) {
    // One pass over the hand counts all suits, and the counts then serve each further card until
    // the stamp changes. The stamp is recorded only after the counting is finished.
    if (countedStamp_ != result.ChoicesStamp()) {
        suitCounts_.clear();
        for (const Card* card : result.CurrentChoices()) {
            const SuitData* own = card != nullptr ? card->Suit() : nullptr;
            if (own == nullptr) {
                continue;
            }
            auto it = std::find_if(suitCounts_.begin(), suitCounts_.end(),
                                   [&](const SuitCount& counted) { return counted.suit == own; });
            if (it == suitCounts_.end()) {
                suitCounts_.push_back({own, 1});
            } else {
                ++it->count;
            }
        }
        countedStamp_ = result.ChoicesStamp();
    }
    for (const SuitCount& counted : suitCounts_) {
        if (counted.suit == suit) {
            return counted.count;
        }
    }
    return 0;
}

float DontUseSuitMajorityStrategyModifier::GenerateRewardValueForPass(
    const HeartsRules& rules, const Card& simulatedCard, const TrickCards& trick,
    const AISimulationResult& result) {
    // The flag may still describe another card, so it is worked out again before the shared rule
    // reads it.
    CacheDataForPlay(rules, simulatedCard, result);
    return GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
}

float DontUseSuitMajorityStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                                      const Card&,
                                                                      const TrickCards&,
                                                                      const AISimulationResult&) {
    // The answer is all or nothing, with no Lerp: a suit far above the threshold is treated the
    // same as one exactly on it.
    return isSuitMajority_ ? Min() : Max();
}

void DontUseSuitMajorityStrategyModifier::Serialize(platform::json::Archive& ar) {
    // The base class handles its own fields through the same archive. Only the threshold is added
    // here; the counts and the majority flag are working state that is rebuilt from the choices.
    AIStrategyModifier::Serialize(ar);
    ar("SuitMajorityThreshold", suitMajorityThreshold_);
}

}  // namespace hearts
