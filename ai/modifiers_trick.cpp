/*
 * Scores a simulated play, or a random pass, as either Max or Min with nothing in between, judging
 * by who takes the trick, what lies in it, or which card is played. Most of the scorers work from
 * the arguments of the scoring call alone. The one that aims points at a rival and the random one
 * answer from state stored by a cache step, so that step has to run first for the same decision.
 * The scorer of spade honours also reports which cards its answer depends on, and that report has
 * to stay in line with its scoring branches.
 */
#include "ai/modifiers_trick.h"

#include <algorithm>
#include <array>

#include "ai/ai_simulation_result.h"
#include "game/card.h"
#include "game/hearts_rules.h"
#include "platform/core/random.h"

namespace hearts {

using namespace modifier_facts;

bool CardIDList::Contains(std::string_view cardID) const {
    return std::any_of(ids_.begin(), ids_.end(),
                       [&](const std::string& id) { return SameID(id, cardID); });
}

// A card without data belongs to no list, so a scorer that favours listed cards gives it Min and
// one that avoids them gives it Max.
bool CardIDList::Contains(const Card& card) const {
    return card.GetCardData() != nullptr && Contains(card.GetCardData()->ID());
}

float WonTrickStrategyModifier::GenerateRewardValueForPlay(const HeartsRules& rules, const Card&,
                                                           const TrickCards& trick,
                                                           const AISimulationResult& result) {
    return DecidingSeatWins(rules, trick, result) ? Max() : Min();
}

float LostTrickStrategyModifier::GenerateRewardValueForPlay(const HeartsRules& rules, const Card&,
                                                            const TrickCards& trick,
                                                            const AISimulationResult& result) {
    return DecidingSeatWins(rules, trick, result) ? Min() : Max();
}

// Min needs both conditions: winning a trick without points and losing one with points both answer
// Max. The points are tested first, so the winner is not looked up for a trick that carries none.
float LostTrickWithPointsStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules& rules, const Card&, const TrickCards& trick,
    const AISimulationResult& result) {
    const bool takesPoints =
        TrickCarriesPoints(rules, trick, result) && DecidingSeatWins(rules, trick, result);
    return takesPoints ? Min() : Max();
}

// Only the queen herself can answer Min here. Any other card gets Max, even one that wins a trick
// in which the queen already lies.
float DontPlayQueenOfSpadesStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules& rules, const Card& simulatedCard, const TrickCards& trick,
    const AISimulationResult& result) {
    const bool takesOwnQueen =
        honours_.Of(simulatedCard, SpadeHonoursOf).queen && DecidingSeatWins(rules, trick, result);
    return takesOwnQueen ? Min() : Max();
}

// The queen of spades in the trick is what counts, whoever takes it: the
// list is read with the data and kept for it, not consulted.
float DontWinTrickWithCardsStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                                        const Card&,
                                                                        const TrickCards& trick,
                                                                        const AISimulationResult&) {
    const bool holdsQueen = std::any_of(trick.begin(), trick.end(), [](const Card* card) {
        return card != nullptr && HasID(*card, queenOfSpades);
    });
    return holdsQueen ? Min() : Max();
}

std::span<const std::string_view> DontWinTrickWithCardsStrategyModifier::PlayAnswerWatchedCards(
    const Card&, const AISimulationResult&) const {
    // Static storage keeps the returned span valid after the call. The queen is the one card the
    // scoring above looks for in the trick, so the two must change together.
    static constexpr std::array<std::string_view, 1> queen{queenOfSpades};
    return queen;
}

void DontWinTrickWithCardsStrategyModifier::Serialize(platform::json::Archive& ar) {
    AIStrategyModifier::Serialize(ar);
    cards_.Serialize(ar);
}

void LowestScoreWonTrickStrategyModifier::CacheDataForPlay(const HeartsRules&, const Card&,
                                                           const AISimulationResult& result) {
    const auto& totals = result.CurrentPoints();
    // Every candidate of a decision brings the same totals and seat.
    if (targetKnown_ && targetSelf_ == result.PlayerIDToSim() && placements_ == totals) {
        return;
    }
    // Reuses the buffer: this runs before every candidate of every play.
    placements_.assign(totals.begin(), totals.end());
    firstPlacePoints_ = INT_MAX;
    lastPlacePoints_ = INT_MIN;
    for (const int total : placements_) {
        firstPlacePoints_ = std::min(firstPlacePoints_, total);
        lastPlacePoints_ = std::max(lastPlacePoints_, total);
    }
    targetSelf_ = result.PlayerIDToSim();
    // TargetTotal reads placements_ and both extremes, so it can run only after they are filled.
    // With totals 5, 25, 10, 40, seat 0 is alone in the lead and targets 40, which sets bit 3.
    // With totals 10, 25, 10, 40 it shares the lead and targets 10, which sets bit 2 for seat 2.
    targetTotal_ = TargetTotal(targetSelf_);
    targetKnown_ = true;
    targetSeats_ = 0;
    // The mask has one bit per seat, and shifting a 64-bit value by 64 or more is undefined.
    // Larger tables leave the mask empty and are scored by comparing totals instead.
    targetSeatsKnown_ = placements_.size() <= 64;
    for (std::size_t seat = 0; targetSeatsKnown_ && seat < placements_.size(); ++seat) {
        // The seat's own bit stays clear even when its total equals the target, so taking the
        // trick itself never counts as a hit.
        if (static_cast<int>(seat) != targetSelf_ && placements_[seat] == targetTotal_) {
            targetSeats_ |= std::uint64_t{1} << seat;
        }
    }
}

float LowestScoreWonTrickStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules& rules, const Card&, const TrickCards& trick,
    const AISimulationResult& result) {
    const int self = result.PlayerIDToSim();
    // The mask answers only for the seat it was built for. No separate test for an own win is
    // needed on this path, since that bit is never set.
    if (targetSeatsKnown_ && targetKnown_ && targetSelf_ == self) {
        if (!TrickCarriesPoints(rules, trick, result)) {
            return Min();
        }
        const int winner = TrickWinner(rules, trick, result);
        // The range test comes before the shift, so a negative winner means no target was hit and
        // the answer is Min.
        const bool target = winner >= 0 && winner < 64 && ((targetSeats_ >> winner) & 1) != 0;
        return target ? Max() : Min();
    }
    const int winner = TrickWinner(rules, trick, result);
    if (!TrickCarriesPoints(rules, trick, result) || winner == self) {
        return Min();
    }
    // Without a cached target for this seat, the target is worked out again from the totals last
    // stored in placements_.
    const int target = targetKnown_ && targetSelf_ == self ? targetTotal_ : TargetTotal(self);
    return HasTotal(winner, target) ? Max() : Min();
}

// The lowest total is first place. A seat that holds it alone has nobody to catch and aims at last
// place; a seat that trails or shares the lead aims at the lowest total.
int LowestScoreWonTrickStrategyModifier::TargetTotal(int self) const {
    if (HasTotal(self, firstPlacePoints_) && SeatsWithTotal(firstPlacePoints_) == 1) {
        return lastPlacePoints_;
    }
    return firstPlacePoints_;
}

// Seats outside the table have no total, which lets callers pass a negative winner without
// checking it.
bool LowestScoreWonTrickStrategyModifier::HasTotal(int seat, int total) const {
    return seat >= 0 && seat < static_cast<int>(placements_.size()) &&
           placements_[static_cast<std::size_t>(seat)] == total;
}

int LowestScoreWonTrickStrategyModifier::SeatsWithTotal(int total) const {
    return static_cast<int>(std::count(placements_.begin(), placements_.end(), total));
}

void CardListModifier::Serialize(platform::json::Archive& ar) {
    AIStrategyModifier::Serialize(ar);
    cards_.Serialize(ar);
}

float UseCardsStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                           const Card& simulatedCard,
                                                           const TrickCards&,
                                                           const AISimulationResult&) {
    return Listed().Contains(simulatedCard) ? Max() : Min();
}

float DontUseCardsStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                               const Card& simulatedCard,
                                                               const TrickCards&,
                                                               const AISimulationResult&) {
    return Listed().Contains(simulatedCard) ? Min() : Max();
}

// A spade answers Min while the choices hold a listed card other than itself; cards of other suits
// answer Max. If the queen is the only listed card held, playing the king gives Min and playing
// the queen gives Max. With two listed spades held, each of them gives Min because of the other.
float SpadesSpecialConditionStrategyModifier::GenerateRewardValueForPlay(
    const HeartsRules&, const Card& simulatedCard, const TrickCards&,
    const AISimulationResult& result) {
    if (!HasSuitID(simulatedCard, SpadesSuit)) {
        return Max();
    }
    const CardData* own = simulatedCard.GetCardData().get();
    const auto& listed = ListedChoices(result);
    const bool guardsAnotherListedCard = std::any_of(
        listed.begin(), listed.end(),
        [&](const CardData* data) { return own == nullptr || !data->CompareCard(*own); });
    return guardsAnotherListedCard ? Min() : Max();
}

// Rebuilt only when the stamp of the choices changes, so candidates of one decision share the
// list. Contains rejects cards without data, so no entry is null. The pointers are borrowed from
// the cards and not owned here.
const std::vector<const CardData*>& SpadesSpecialConditionStrategyModifier::ListedChoices(
    const AISimulationResult& result) {
    if (listedStamp_ != result.ChoicesStamp()) {
        listedChoices_.clear();
        for (const Card* card : result.CurrentChoices()) {
            if (card != nullptr && Listed().Contains(*card)) {
                listedChoices_.push_back(card->GetCardData().get());
            }
        }
        listedStamp_ = result.ChoicesStamp();
    }
    return listedChoices_;
}

void SpadesSpecialConditionStrategyModifier::Serialize(platform::json::Archive& ar) {
    CardListModifier::Serialize(ar);
    // The list may have changed.
    listedStamp_ = 0;
}

// Keeps up to three card IDs, one per band, for the whole pass. A short hand fills fewer bands,
// and an empty one keeps nothing, so every card then answers Min.
void RandomStrategyModifier::CacheDataForPass(const HeartsRules&,
                                              const AISimulationResult& result) {
    // One card from each third of the hand, so the random pass is spread out.
    cards_.clear();
    const auto& choices = result.CurrentChoices();
    Keep(choices, platform::Random::Range(0, 4));
    Keep(choices, platform::Random::Range(4, 8));
    Keep(choices, platform::Random::Range(8, 13));
}

float RandomStrategyModifier::GenerateRewardValueForPass(const HeartsRules&,
                                                         const Card& simulatedCard,
                                                         const TrickCards&,
                                                         const AISimulationResult&) {
    return Answer(simulatedCard);
}

// Replaces whatever was drawn before, so a score always belongs to the latest cache step. With no
// choices, Keep rejects every position and nothing is drawn.
void RandomStrategyModifier::CacheDataForPlay(const HeartsRules&, const Card&,
                                              const AISimulationResult& result) {
    cards_.clear();
    const auto& choices = result.CurrentChoices();
    Keep(choices, platform::Random::Range(0, static_cast<int>(choices.size())));
}

float RandomStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                         const Card& simulatedCard,
                                                         const TrickCards&,
                                                         const AISimulationResult&) {
    return Answer(simulatedCard);
}

void RandomStrategyModifier::Keep(const std::vector<Card*>& choices, int position) {
    // A hand shorter than the draw's band has no card there.
    if (position < 0 || position >= static_cast<int>(choices.size())) {
        return;
    }
    const Card* card = choices[static_cast<std::size_t>(position)];
    if (card != nullptr && card->GetCardData() != nullptr) {
        // The ID is stored instead of the card pointer, so Answer matches by identity of the
        // card's data and does not depend on the card object staying alive.
        cards_.push_back(card->GetCardData()->ID());
    }
}

float RandomStrategyModifier::Answer(const Card& simulatedCard) const {
    const bool drawn = std::any_of(cards_.begin(), cards_.end(),
                                   [&](const std::string& id) { return HasID(simulatedCard, id); });
    return drawn ? Max() : Min();
}

// Derived from the watched cards so that the two reports cannot disagree: an empty list means the
// answer is Min whatever the trick holds.
bool DumpQueenAceKingSpadesModifier::PlayAnswerReadsNoTrick(
    const Card& simulatedCard, const AISimulationResult& result) const {
    return PlayAnswerWatchedCards(simulatedCard, result).empty();
}

std::span<const std::string_view> DumpQueenAceKingSpadesModifier::PlayAnswerWatchedCards(
    const Card& simulatedCard, const AISimulationResult& result) const {
    static constexpr std::array<std::string_view, 3> honours{queenOfSpades, aceOfSpades,
                                                             kingOfSpades};
    // These are the same two cases in which the scoring returns Min before looking at the trick.
    // Past them it may depend on any of the three honours, so all three are reported.
    if (!honours_.Of(simulatedCard, SpadeHonoursOf).Any() || DecidingSeatLeads(result)) {
        return {};
    }
    return honours;
}

float DumpQueenAceKingSpadesModifier::GenerateRewardValueForPlay(const HeartsRules&,
                                                                 const Card& simulatedCard,
                                                                 const TrickCards& trick,
                                                                 const AISimulationResult& result) {
    const SpadeHonours own = honours_.Of(simulatedCard, SpadeHonoursOf);
    if (!own.Any()) {
        return Min();
    }
    if (DecidingSeatLeads(result)) {
        return Min();
    }
    // An empty trick or a missing lead card counts as not following suit, which sends the card
    // down the discard branches.
    const bool followsSuit =
        !trick.empty() && trick.front() != nullptr && simulatedCard.CompareSuit(*trick.front());
    const SpadeHonours inTrick = SpadeHonoursIn(trick);
    // Kept as a lambda so the choices are scanned only in the branches that ask for the queen.
    auto choicesHoldQueen = [&] { return SpadeHonoursIn(result.CurrentChoices()).queen; };
    auto pick = [&](bool wanted) { return wanted ? Max() : Min(); };

    if (own.queen) {
        // Safe only as a discard, or under a higher spade that takes her.
        return pick(!followsSuit || inTrick.ace || inTrick.king);
    }
    if (own.ace) {
        // Following suit, the ace would capture a queen already in the trick, so that gives Min.
        // As a discard it yields to a queen still among the choices, because she is the better
        // card to get rid of.
        return pick(followsSuit ? !inTrick.queen : !choicesHoldQueen());
    }
    // The king remains. Under the ace it cannot win, so it is treated like a discard and gives way
    // to a held queen. With 5 and ace of spades in the trick, it gets Min if the queen is among
    // the choices and Max otherwise.
    if (!followsSuit || inTrick.ace) {
        return pick(!choicesHoldQueen());
    }
    // Here the king follows suit with no ace above it, so it would take a queen in the trick: 5
    // and queen of spades give Min, 5 alone gives Max.
    return pick(!inTrick.queen);
}

}  // namespace hearts
