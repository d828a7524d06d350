#pragma once
// The scorers a computer seat judges cards with, and the strategy that sums
// them. Scorers are data: the AI tuning record creates them by class name
// ("$type") and fills their members, so a change of strategy is a change of
// back-end data only. One scorer object is shared by every difficulty copy of
// its modifier set and by every seat using it; its caches therefore describe
// only the decision in progress and are rebuilt by the next cache call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "platform/core/mathf.h"
#include "platform/io/json.h"

namespace hearts {

class Card;
class CardData;
class DeckData;
class HeartsRules;

// The trick a card is scored on: one card per seat in playing order, the lead
// at position 0 (a pass scores each card on a trick of its own).
using TrickCards = std::vector<Card*>;

class AIStrategyModifier {
public:
    AIStrategyModifier() = default;
    virtual ~AIStrategyModifier() = default;
    AIStrategyModifier(const AIStrategyModifier&) = delete;
    AIStrategyModifier& operator=(const AIStrategyModifier&) = delete;

    // Before the cards of a pass are scored.
    virtual void CacheDataForPass(const HeartsRules& rules, const AISimulationResult& result);
    virtual float GenerateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                             const TrickCards& trick,
                                             const AISimulationResult& result);
    // Before the simulated tricks that start from one candidate are scored.
    virtual void CacheDataForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                  const AISimulationResult& result);
    virtual float GenerateRewardValueForPlay(const HeartsRules& rules, const Card& simulatedCard,
                                             const TrickCards& trick,
                                             const AISimulationResult& result);
    // True when, for this simulated card and result, GenerateRewardValueForPlay
    // reads the trick at most through its winning position, whether it
    // carries points (TrickWinner, TrickCarriesPoints, DecidingSeatWins), its
    // lead card, and whether it holds each card PlayAnswerWatchedCards names;
    // besides those it may read only the simulated card, the rules, the
    // result's decision-wide values and what the cache calls left. Every
    // completion of a candidate shares its lead card. The strategy then
    // reuses the answer for every completion of the candidate alike in
    // those. A class that overrides the play answer must say so again, or
    // its answer is asked for every completion.
    virtual bool PlayAnswerReadsOnlyOutcome(const Card& /*simulatedCard*/,
                                            const AISimulationResult& /*result*/) const {
        return false;
    }
    // True when, for this simulated card and result, the play answer does
    // not read the trick at all (nor its outcome), so one answer serves
    // every completion of the candidate. The same rule of saying so again
    // holds for a class that overrides the play answer.
    virtual bool PlayAnswerReadsNoTrick(const Card& /*simulatedCard*/,
                                        const AISimulationResult& /*result*/) const {
        return false;
    }
    // The ids of the cards whose presence anywhere in the trick the play
    // answer reads, for a scorer whose answer reads only the outcome.
    virtual std::span<const std::string_view> PlayAnswerWatchedCards(
        const Card& /*simulatedCard*/, const AISimulationResult& /*result*/) const {
        return {};
    }
    // True when the three answers above are the same for every simulated
    // card and result, and the watched ids stay where they are as long as
    // the scorer: the strategy then asks them once, not for every candidate.
    // The same rule of saying so again holds for a class that overrides any
    // of the three.
    virtual bool PlayAnswerShapeFixed() const { return false; }

    virtual void Serialize(platform::json::Archive& ar);

    float Weight() const { return weight_; }
    // The answer for the least wanted outcome.
    float Min() const { return min_; }
    // The answer for the most wanted outcome.
    float Max() const { return max_; }

protected:
    // Min..Max at t, t clamped to 0..1.
    float Lerp(float t) const { return platform::Lerp(min_, max_, t); }

private:
    float weight_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 0.0f;
};

using ModifierList = std::vector<std::shared_ptr<AIStrategyModifier>>;

enum class AIStrategyType { AvoidPoints = 0, PreventShootTheMoon = 1, ShootTheMoon = 2 };

// One strategy's pass and play scorers. The lists hold the tuning record's own
// scorer objects.
class AIStrategy {
public:
    AIStrategy(AIStrategyType strategyType, ModifierList passModifiers, ModifierList playModifiers);

    void CacheDataForPassSimulation(const HeartsRules& rules, const AISimulationResult& result);
    float CalculateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                      const TrickCards& trick, const AISimulationResult& result);
    void CacheDataForTrickSimulation(const HeartsRules& rules, const Card& simulatedCard,
                                     const AISimulationResult& result);
    float CalculateRewardValueForTrick(const HeartsRules& rules, const Card& simulatedCard,
                                       const TrickCards& trick, const AISimulationResult& result);
    // The same for a trick whose winning position and points are known,
    // reusing the answers memo holds for that outcome.
    float CalculateRewardValueForTrick(const HeartsRules& rules, const Card& simulatedCard,
                                       const TrickCards& trick, const AISimulationResult& result,
                                       int winnerPosition, int points, PlayAnswerMemo& memo) {
        if (memo.Serves(this, &simulatedCard, &rules) && memo.askedAlways_.empty()) {
            const std::uint32_t marks = memo.MarksOf(trick);
            if (const PlayAnswerMemo::Outcome* outcome =
                    memo.Find(winnerPosition, points > 0, marks)) {
                return outcome->score;
            }
            return ScoreNewOutcome(rules, simulatedCard, trick, result, winnerPosition, points > 0,
                                   marks, memo);
        }
        return ScoreOutcome(rules, simulatedCard, trick, result, winnerPosition, points, memo);
    }
    // Sets memo up for simulatedCard: which scorers must be asked on every
    // completion and which cards the others look for in the trick.
    void PreparePlayAnswers(const HeartsRules& rules, const Card& simulatedCard,
                            const AISimulationResult& result, PlayAnswerMemo& memo) const;

    // Whether every play scorer says its answer for simulatedCard reads only
    // the trick's winning position and points.
    bool PlayScoreReadsOnlyOutcome(const Card& simulatedCard,
                                   const AISimulationResult& result) const;

    AIStrategyType StrategyType() const { return strategyType_; }
    const ModifierList& PassModifiers() const { return passModifiers_; }
    const ModifierList& PlayModifiers() const { return playModifiers_; }

private:
    float ScoreOutcome(const HeartsRules& rules, const Card& simulatedCard, const TrickCards& trick,
                       const AISimulationResult& result, int winnerPosition, int points,
                       PlayAnswerMemo& memo);
    // An outcome memo does not hold yet, while every scorer answers from the
    // outcome alone: only the scorers that read the trick are asked, those
    // that read none having answered on the candidate's first outcome.
    float ScoreNewOutcome(const HeartsRules& rules, const Card& simulatedCard,
                          const TrickCards& trick, const AISimulationResult& result,
                          int winnerPosition, bool carries, std::uint32_t marks,
                          PlayAnswerMemo& memo);
    // The deck card of a watched id, found once per deck: the answers are
    // prepared for every candidate of every decision.
    const CardData* WatchedDeckCard(const HeartsRules& rules, std::string_view id) const;

    // What PreparePlayAnswers reads of one play scorer's answers above.
    struct PlayAnswerShape {
        bool readsNoTrick = false;
        bool readsOnlyOutcome = false;
        std::span<const std::string_view> watched;
    };
    // The shapes of the play scorers that give the same for every candidate,
    // asked once, and the positions of those that do not.
    void KnowFixedPlayShapes(const Card& simulatedCard, const AISimulationResult& result) const;
    mutable bool playShapesKnown_ = false;
    mutable std::vector<PlayAnswerShape> playShapes_;
    mutable std::vector<std::size_t> variedShapes_;

    // The lists prepared for one set of the varied scorers' shapes, for the
    // deck whose cards they watch: candidates bring only a few sets, and
    // making the lists again cost more than the scoring they spare.
    struct PreparedShapes {
        // Held, so that the watched cards' data stay where they are.
        std::shared_ptr<const DeckData> deck;
        std::vector<PlayAnswerShape> varied;
        std::uint64_t shapeBits = 0;
        std::unique_ptr<PlayAnswerMemo::Prepared> lists;
    };
    bool HasVariedShapes(const PreparedShapes& prepared, const DeckData* deck) const;
    void FillPrepared(const HeartsRules& rules, PlayAnswerMemo::Prepared& lists) const;
    mutable std::vector<PreparedShapes> prepared_;

    struct WatchedDeckEntry {
        // Held, so that its address stays its own while it is known here.
        std::shared_ptr<const DeckData> deck;
        std::string id;
        const CardData* data = nullptr;
    };
    mutable std::vector<WatchedDeckEntry> watchedDeckCards_;

    AIStrategyType strategyType_;
    ModifierList passModifiers_;
    ModifierList playModifiers_;
    // The play scorers that are set, in order, as plain observers: the lists
    // never change after construction, and the cache calls made for every
    // candidate then need neither the null check nor the shared pointer.
    std::vector<AIStrategyModifier*> playScorers_;
};

// Facts about a scored trick that many scorers share. The trick the result
// is scoring answers its winner and points from the result's memory, as
// every scorer asks for them on every completion.
namespace modifier_facts {

// The seat that takes the trick, or -1 for an empty trick.
inline int TrickWinner(const HeartsRules& rules, const TrickCards& trick,
                       const AISimulationResult& result) {
    if (trick.empty()) {
        return -1;
    }
    return result.PlayerForTrickIndex(result.ScoredTrickWinnerPosition(rules, trick));
}
inline bool TrickCarriesPoints(const HeartsRules& rules, const TrickCards& trick,
                               const AISimulationResult& result) {
    return result.ScoredTrickPoints(rules, trick) > 0;
}
inline bool DecidingSeatLeads(const AISimulationResult& result) {
    return result.LeadPlayerID() == result.PlayerIDToSim();
}
inline bool DecidingSeatWins(const HeartsRules& rules, const TrickCards& trick,
                             const AISimulationResult& result) {
    return TrickWinner(rules, trick, result) == result.PlayerIDToSim();
}
// Whether two card or suit ids are the same. Ids are two or three letters,
// compared for every candidate: a plain loop beats the library's call for a
// compare this short.
inline bool SameID(std::string_view x, std::string_view y) {
    if (x.size() != y.size()) {
        return false;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] != y[i]) {
            return false;
        }
    }
    return true;
}
bool HasID(const Card& card, std::string_view cardID);
bool HasSuitID(const Card& card, std::string_view suitID);

// Which of the queen, ace and king of spades a card is ("QS", "AS", "KS"),
// or which of them a list of cards holds, from one look at each id.
struct SpadeHonours {
    bool queen = false;
    bool ace = false;
    bool king = false;

    bool Any() const { return queen || ace || king; }
};
SpadeHonours SpadeHonoursOf(const Card& card);
SpadeHonours SpadeHonoursIn(const std::vector<Card*>& cards);

// A fact about the simulated card, kept while the same card is asked
// about: every completion of a candidate asks about the same card. The
// card's data is part of the key, as a card may be dealt new data; a cache
// call should Forget, so nothing found before it is trusted.
template <class Fact>
class SimulatedCardFact {
public:
    // Generic in the card's class only so that this header needs no more
    // of it than its name.
    template <class CardType, class Find>
    const Fact& Of(const CardType& card, Find find) const {
        const CardData* data = card.GetCardData().get();
        if (!known_ || card_ != &card || data_ != data) {
            fact_ = find(card);
            card_ = &card;
            data_ = data;
            known_ = true;
        }
        return fact_;
    }
    void Forget() { known_ = false; }

private:
    mutable const Card* card_ = nullptr;
    mutable const CardData* data_ = nullptr;
    mutable Fact fact_{};
    mutable bool known_ = false;
};
bool ContainsID(const std::vector<Card*>& cards, std::string_view cardID);
// The trick number within the round (0 for the first), from the rules' game.
int TrickOfRound(const HeartsRules& rules);

}  // namespace modifier_facts

}  // namespace hearts
