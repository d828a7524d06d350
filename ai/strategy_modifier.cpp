/*
 * Scores a candidate card as the weighted average of a list of scorers, with one list for passing
 * and one for playing. The plain path asks the whole list; ScoreOutcome gives the play score
 * through a memo that reuses answers between tricks with the same outcome. For that,
 * PreparePlayAnswers sorts the scorers by what their answers depend on, and the lists it builds
 * are kept in the strategy for later cards. These caches are written from const methods without a
 * lock, so a strategy must not be scored from two threads at once.
 */
#include "ai/strategy_modifier.h"

#include <algorithm>
#include <utility>

#include "ai/ai_simulation_result.h"
#include "game/card.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"

namespace hearts {

namespace {

// Null when the rules have no deck or the deck lacks the card. The pointer belongs to the deck.
const CardData* FindDeckCard(const HeartsRules& rules, std::string_view id) {
    if (!rules.DeckData()) {
        return nullptr;
    }
    for (const auto& data : rules.DeckData()->Cards()) {
        if (data && data->ID() == id) {
            return data.get();
        }
    }
    return nullptr;
}

// The tuning balanced its weights against the number of scorers in a list, so
// a scorer with weight 0, or one without an answer for this phase, still
// enlarges the divisor.
template <class Answer>
float WeightedAverage(const ModifierList& modifiers, Answer answer) {
    // An empty list would otherwise divide 0 by 0 and return a NaN.
    if (modifiers.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const auto& modifier : modifiers) {
        if (modifier) {
            sum += answer(*modifier) * modifier->Weight();
        }
    }
    // Null slots count in the divisor as well. Answers 6 and 9 with weights 1 and 0 sum to 6 and
    // score 6 / 2 = 3.
    return sum / static_cast<float>(modifiers.size());
}

// Calls call(items[i]) for every item, in order, the first Sites positions
// each from a call site of its own. A strategy's scorers sit at the same
// positions from one candidate and outcome to the next, so a virtual call
// made at its own site keeps meeting the target it met last time, where one
// shared site changes target on every item and is mispredicted each time.
template <std::size_t Sites, class Item, class Call>
inline void ForEachAtOwnSite(const Item* items, std::size_t count, Call&& call) {
    // The fold over && stops at the first position past count. The comma turns each call into
    // true, so what the call returns cannot end the run early.
    [&]<std::size_t... Site>(std::index_sequence<Site...>) {
        (void)((Site < count ? (call(items[Site]), true) : false) && ...);
    }
    (std::make_index_sequence<Sites>{});
    // Items beyond the unrolled positions share this one site. With Sites = 4 and six items, items
    // 4 and 5 are called here.
    for (std::size_t i = Sites; i < count; ++i) {
        call(items[i]);
    }
}

}  // namespace

// These defaults let a scorer override just the phase it answers for. Its 0 in the other phase
// still weighs on the average through the divisor.
void AIStrategyModifier::CacheDataForPass(const HeartsRules&, const AISimulationResult&) {}

float AIStrategyModifier::GenerateRewardValueForPass(const HeartsRules&, const Card&,
                                                     const TrickCards&, const AISimulationResult&) {
    return 0.0f;
}

void AIStrategyModifier::CacheDataForPlay(const HeartsRules&, const Card&,
                                          const AISimulationResult&) {}

float AIStrategyModifier::GenerateRewardValueForPlay(const HeartsRules&, const Card&,
                                                     const TrickCards&, const AISimulationResult&) {
    return 0.0f;
}

void AIStrategyModifier::Serialize(platform::json::Archive& ar) {
    ar("Weight", weight_);
    ar("Min", min_);
    ar("Max", max_);
}

AIStrategy::AIStrategy(AIStrategyType strategyType, ModifierList passModifiers,
                       ModifierList playModifiers)
    : strategyType_(strategyType),
      passModifiers_(std::move(passModifiers)),
      playModifiers_(std::move(playModifiers)) {
    // playScorers_ borrows the non-null scorers of playModifiers_ in the same order, so that list
    // must not change after construction.
    for (const auto& modifier : playModifiers_) {
        if (modifier) {
            playScorers_.push_back(modifier.get());
        }
    }
}

void AIStrategy::CacheDataForPassSimulation(const HeartsRules& rules,
                                            const AISimulationResult& result) {
    for (const auto& modifier : passModifiers_) {
        if (modifier) {
            modifier->CacheDataForPass(rules, result);
        }
    }
}

float AIStrategy::CalculateRewardValueForPass(const HeartsRules& rules, const Card& simulatedCard,
                                              const TrickCards& trick,
                                              const AISimulationResult& result) {
    return WeightedAverage(passModifiers_, [&](AIStrategyModifier& modifier) {
        return modifier.GenerateRewardValueForPass(rules, simulatedCard, trick, result);
    });
}

void AIStrategy::CacheDataForTrickSimulation(const HeartsRules& rules, const Card& simulatedCard,
                                             const AISimulationResult& result) {
    // No null test is needed, as the constructor left null slots out of playScorers_.
    ForEachAtOwnSite<10>(
        playScorers_.data(), playScorers_.size(),
        [&](AIStrategyModifier* const modifier) __attribute__((always_inline)) {
            modifier->CacheDataForPlay(rules, simulatedCard, result);
        });
}

// One scorer that reads more than the outcome makes this false. Null slots do not count against
// it, and an empty list gives true.
bool AIStrategy::PlayScoreReadsOnlyOutcome(const Card& simulatedCard,
                                           const AISimulationResult& result) const {
    return std::all_of(playModifiers_.begin(), playModifiers_.end(), [&](const auto& modifier) {
        return !modifier || modifier->PlayAnswerReadsOnlyOutcome(simulatedCard, result);
    });
}

// Asks the whole play list afresh; ScoreOutcome is the path that remembers answers.
float AIStrategy::CalculateRewardValueForTrick(const HeartsRules& rules, const Card& simulatedCard,
                                               const TrickCards& trick,
                                               const AISimulationResult& result) {
    return WeightedAverage(playModifiers_, [&](AIStrategyModifier& modifier) {
        return modifier.GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
    });
}

// Settles the shapes that do not depend on the card, and notes the positions of the others in
// variedShapes_. Shapes are indexed like playModifiers_, so a null slot keeps an empty shape to
// hold the positions in step.
void AIStrategy::KnowFixedPlayShapes(const Card& simulatedCard,
                                     const AISimulationResult& result) const {
    playShapes_.assign(playModifiers_.size(), {});
    variedShapes_.clear();
    for (std::size_t i = 0; i < playModifiers_.size(); ++i) {
        const AIStrategyModifier* modifier = playModifiers_[i].get();
        if (modifier == nullptr) {
            continue;
        }
        if (!modifier->PlayAnswerShapeFixed()) {
            variedShapes_.push_back(i);
            continue;
        }
        PlayAnswerShape& shape = playShapes_[i];
        shape.readsNoTrick = modifier->PlayAnswerReadsNoTrick(simulatedCard, result);
        shape.readsOnlyOutcome = modifier->PlayAnswerReadsOnlyOutcome(simulatedCard, result);
        shape.watched = modifier->PlayAnswerWatchedCards(simulatedCard, result);
    }
    // PreparePlayAnswers tests this flag, so the fixed scorers are asked for their shapes once and
    // not for every card.
    playShapesKnown_ = true;
}

void AIStrategy::PreparePlayAnswers(const HeartsRules& rules, const Card& simulatedCard,
                                    const AISimulationResult& result, PlayAnswerMemo& memo) const {
    memo.Forget();
    // ScoreOutcome asks the memo whether it serves these same three before using it. They are held
    // by address, not by content.
    memo.strategy_ = this;
    memo.card_ = &simulatedCard;
    memo.rules_ = &rules;
    if (!playShapesKnown_) {
        KnowFixedPlayShapes(simulatedCard, result);
    }
    // Only the scorers whose shape follows the card are asked again. Two
    // bits per scorer tell most sets of shapes apart at one compare.
    std::uint64_t shapeBits = 0;
    std::size_t varied = 0;
    ForEachAtOwnSite<4>(
        variedShapes_.data(),
        variedShapes_.size(), [&](std::size_t i) __attribute__((always_inline)) {
            const AIStrategyModifier& modifier = *playModifiers_[i];
            PlayAnswerShape& shape = playShapes_[i];
            shape.readsNoTrick = modifier.PlayAnswerReadsNoTrick(simulatedCard, result);
            // The questions depend on one another: a scorer that reads no trick is not asked about
            // the outcome, and watched cards matter just for one that reads only the outcome.
            shape.readsOnlyOutcome =
                !shape.readsNoTrick && modifier.PlayAnswerReadsOnlyOutcome(simulatedCard, result);
            shape.watched = shape.readsOnlyOutcome
                                ? modifier.PlayAnswerWatchedCards(simulatedCard, result)
                                : std::span<const std::string_view>();
            // A scorer that reads only the outcome and watches cards gives 2 | 4 = 6. As the
            // second varied scorer it is shifted by 3 and contributes 48. The 22nd wraps round to
            // shift 0 and mixes with the first, so equal bits do not prove equal shapes.
            const std::uint64_t bits = (shape.readsNoTrick ? 1u : 0u) |
                                       (shape.readsOnlyOutcome ? 2u : 0u) |
                                       (shape.watched.empty() ? 0u : 4u);
            shapeBits ^= bits << (3 * (varied++ % 21));
        });
    const DeckData* deck = rules.DeckData().get();
    for (const PreparedShapes& prepared : prepared_) {
        // The bits rule out most entries cheaply, and HasVariedShapes then confirms the match.
        // Fixed shapes need no compare, as they stay the same for this strategy.
        if (prepared.shapeBits == shapeBits && HasVariedShapes(prepared, deck)) {
            memo.Read(*prepared.lists);
            return;
        }
    }
    // Each deck and set of shapes keeps its lists; past that many, as when
    // decks keep changing, the memo makes its own.
    constexpr std::size_t keptShapes = 32;
    if (prepared_.size() >= keptShapes) {
        // The memo's own lists may still hold an earlier card's scorers, and FillPrepared appends
        // to most of them, so they are cleared first.
        memo.own_.Clear();
        FillPrepared(rules, memo.own_);
        memo.Read(memo.own_);
        return;
    }
    PreparedShapes& prepared = prepared_.emplace_back();
    // Holding the deck itself keeps its address from being reused by another deck, which would
    // then match these lists wrongly.
    prepared.deck = rules.DeckData();
    prepared.shapeBits = shapeBits;
    for (const std::size_t i : variedShapes_) {
        prepared.varied.push_back(playShapes_[i]);
    }
    // Allocated separately, so the lists keep their address when prepared_ grows.
    prepared.lists = std::make_unique<PlayAnswerMemo::Prepared>();
    FillPrepared(rules, *prepared.lists);
    memo.Read(*prepared.lists);
}

// Watched cards are compared by address and length, not by text. A scorer must therefore hand out
// the same storage for the same cards; equal ids stored elsewhere just lead to another entry.
bool AIStrategy::HasVariedShapes(const PreparedShapes& prepared, const DeckData* deck) const {
    if (prepared.deck.get() != deck || prepared.varied.size() != variedShapes_.size()) {
        return false;
    }
    for (std::size_t k = 0; k < variedShapes_.size(); ++k) {
        const PlayAnswerShape& shape = playShapes_[variedShapes_[k]];
        const PlayAnswerShape& kept = prepared.varied[k];
        if (shape.readsNoTrick != kept.readsNoTrick ||
            shape.readsOnlyOutcome != kept.readsOnlyOutcome ||
            shape.watched.data() != kept.watched.data() ||
            shape.watched.size() != kept.watched.size()) {
            return false;
        }
    }
    return true;
}

// Puts each non-null scorer in one of three groups: asked once per memo, asked once per outcome,
// or asked for every trick. It works from playShapes_, which must already describe the current
// card, and expects the lists to arrive empty.
void AIStrategy::FillPrepared(const HeartsRules& rules, PlayAnswerMemo::Prepared& lists) const {
    lists.askedOnce.assign(playModifiers_.size(), false);
    for (std::size_t i = 0; i < playModifiers_.size(); ++i) {
        AIStrategyModifier* modifier = playModifiers_[i].get();
        if (modifier == nullptr) {
            continue;
        }
        const PlayAnswerShape& shape = playShapes_[i];
        if (shape.readsNoTrick) {
            lists.askedOnce[i] = true;
            // The weight is copied along with the scorer, so weights must be settled before lists
            // are filled.
            lists.readNoTrick.push_back({modifier, modifier->Weight()});
            continue;
        }
        if (!shape.readsOnlyOutcome) {
            lists.askedAlways.push_back(i);
            continue;
        }
        lists.readsTrick.push_back({modifier, modifier->Weight()});
        for (const std::string_view id : shape.watched) {
            const CardData* data = WatchedDeckCard(rules, id);
            if (data == nullptr) {
                // A card not in the deck is never in a trick.
                continue;
            }
            // Scorers that watch the same card share one entry, so it does not use up a second
            // mark.
            const bool known = std::any_of(
                lists.watched.begin(), lists.watched.end(),
                [&](const auto& watched) { return data->CompareCard(watched.rank, watched.suit); });
            if (!known) {
                lists.watched.push_back({data->Rank(), data->Suit()});
            }
        }
    }
    // 31 distinct cards still fit; the 32nd triggers the fallback.
    if (lists.watched.size() >= 32) {
        // Marks are 32 bits: past that the trick is read card by card.
        lists.askedAlways.clear();
        // The list is rebuilt from empty so that no scorer appears twice. Being non-empty, it
        // steers ScoreOutcome away from ScoreNewOutcome, and the marks no longer have to tell
        // tricks apart.
        for (std::size_t i = 0; i < playModifiers_.size(); ++i) {
            if (playModifiers_[i]) {
                lists.askedAlways.push_back(i);
            }
        }
        lists.watched.clear();
    }
}

// Scores an outcome the memo lacks, for the case where no scorer has to be asked for every trick.
// The outcome is added first with score 0, which is already right when there are no scorers.
float AIStrategy::ScoreNewOutcome(const HeartsRules& rules, const Card& simulatedCard,
                                  const TrickCards& trick, const AISimulationResult& result,
                                  int winnerPosition, bool carries, std::uint32_t marks,
                                  PlayAnswerMemo& memo) {
    memo.Add({winnerPosition, carries, marks, 0.0f});
    const std::size_t count = playModifiers_.size();
    if (count == 0) {
        return 0.0f;
    }
    // Answers that read no trick hold for every outcome of this card, so their weighted sum is
    // made for the first one and then reused.
    if (!memo.split_) {
        float noTrick = 0.0f;
        ForEachAtOwnSite<8>(
            memo.readNoTrick_.data(), memo.readNoTrick_.size(),
            [&](const PlayAnswerMemo::Asked& asked) __attribute__((always_inline)) {
                noTrick += asked.modifier->GenerateRewardValueForPlay(rules, simulatedCard, trick,
                                                                      result) *
                           asked.weight;
            });
        memo.noTrickSum_ = noTrick;
        memo.split_ = true;
    }
    float sum = 0.0f;
    ForEachAtOwnSite<8>(
        memo.readsTrick_.data(), memo.readsTrick_.size(),
        [&](const PlayAnswerMemo::Asked& asked) __attribute__((always_inline)) {
            sum += asked.modifier->GenerateRewardValueForPlay(rules, simulatedCard, trick, result) *
                   asked.weight;
        });
    // With four scorers, a shared sum of 4 and a trick sum of 2 score 1.5. If the next outcome's
    // trick sum is 6, it scores 2.5 without asking the first group again.
    const float score = (memo.noTrickSum_ + sum) / static_cast<float>(count);
    memo.outcomes_.back().score = score;
    return score;
}

// Remembers deck lookups, including those that found nothing, so that FindDeckCard does not scan
// the deck each time.
const CardData* AIStrategy::WatchedDeckCard(const HeartsRules& rules, std::string_view id) const {
    const DeckData* deck = rules.DeckData().get();
    for (const WatchedDeckEntry& entry : watchedDeckCards_) {
        if (entry.deck.get() == deck && modifier_facts::SameID(entry.id, id)) {
            return entry.data;
        }
    }
    const CardData* data = FindDeckCard(rules, id);
    // Entries of one deck are kept at a time, so testing the front one is enough. The size limit
    // bounds the linear search above.
    if (watchedDeckCards_.size() >= 64 ||
        (!watchedDeckCards_.empty() && watchedDeckCards_.front().deck.get() != deck)) {
        watchedDeckCards_.clear();
    }
    // The entry owns a copy of the id, as the view may not outlive the call, and holds the deck
    // that data points into.
    watchedDeckCards_.push_back({rules.DeckData(), std::string(id), data});
    return data;
}

// Takes one of three ways: a remembered score, a new outcome scored by group, or, when some
// scorers need every trick, a row of single answers that is partly refreshed and summed again.
float AIStrategy::ScoreOutcome(const HeartsRules& rules, const Card& simulatedCard,
                               const TrickCards& trick, const AISimulationResult& result,
                               int winnerPosition, int points, PlayAnswerMemo& memo) {
    const std::size_t count = playModifiers_.size();
    if (!memo.Serves(this, &simulatedCard, &rules)) {
        PreparePlayAnswers(rules, simulatedCard, result, memo);
    }

    // Outcomes worth 1 point and 13 points share one entry, so a scorer whose answer follows the
    // exact number must not claim to read only the outcome.
    const bool carries = points > 0;
    const std::uint32_t marks = memo.MarksOf(trick);
    const PlayAnswerMemo::Outcome* found = memo.Find(winnerPosition, carries, marks);
    const bool known = found != nullptr;
    // Kept as an index, because adding an outcome may move the storage that found points into.
    const std::size_t outcome =
        known ? static_cast<std::size_t>(found - memo.outcomes_.data()) : memo.outcomes_.size();
    if (known && memo.askedAlways_.empty()) {
        return memo.outcomes_[outcome].score;
    }
    if (memo.askedAlways_.empty()) {
        return ScoreNewOutcome(rules, simulatedCard, trick, result, winnerPosition, carries, marks,
                               memo);
    }
    if (!known) {
        memo.Add({winnerPosition, carries, marks, 0.0f});
        // answers_ holds one row of count answers per outcome, so it has to grow together with the
        // outcomes. With five scorers, outcome 2 starts at answer 10.
        memo.answers_.resize(memo.answers_.size() + count, 0.0f);
    }
    // Taken after the resize, which may move the answers.
    float* answers = memo.answers_.data() + outcome * count;
    if (known) {
        // The other answers in this row depend on nothing that differs between tricks with this
        // outcome, so they stand.
        for (const std::size_t i : memo.askedAlways_) {
            answers[i] =
                playModifiers_[i]->GenerateRewardValueForPlay(rules, simulatedCard, trick, result);
        }
    } else {
        // The answers that read no trick were given for the first outcome.
        const float* first = outcome > 0 ? memo.answers_.data() : nullptr;
        // Outcome 0 has no earlier row to copy from and asks every scorer; its row then supplies
        // the askedOnce answers of later outcomes.
        for (std::size_t i = 0; i < count; ++i) {
            if (first != nullptr && memo.askedOnce_[i]) {
                answers[i] = first[i];
            } else if (playModifiers_[i]) {
                answers[i] = playModifiers_[i]->GenerateRewardValueForPlay(rules, simulatedCard,
                                                                           trick, result);
            }
        }
    }
    // The sum WeightedAverage makes, in its order, so the score is the same
    // to the last bit.
    float score = 0.0f;
    if (count > 0) {
        float sum = 0.0f;
        for (std::size_t i = 0; i < count; ++i) {
            if (const AIStrategyModifier* modifier = playModifiers_[i].get()) {
                sum += answers[i] * modifier->Weight();
            }
        }
        score = sum / static_cast<float>(count);
    }
    memo.outcomes_[outcome].score = score;
    return score;
}

namespace modifier_facts {

// A card without data matches no id.
bool HasID(const Card& card, std::string_view cardID) {
    if (card.GetCardData() == nullptr) {
        return false;
    }
    return SameID(card.GetCardData()->ID(), cardID);
}

SpadeHonours SpadeHonoursOf(const Card& card) {
    SpadeHonours honours;
    if (card.GetCardData() == nullptr) {
        return honours;
    }
    const std::string& id = card.GetCardData()->ID();
    // Matches two-character ids alone: "QS" sets queen, while "QH" or a longer id leaves all three
    // false.
    if (id.size() == 2 && id[1] == 'S') {
        honours.queen = id[0] == 'Q';
        honours.ace = id[0] == 'A';
        honours.king = id[0] == 'K';
    }
    return honours;
}

// Flags add up over the cards, so a hand with "QS" and "KS" reports queen and king. Null entries
// are skipped.
SpadeHonours SpadeHonoursIn(const std::vector<Card*>& cards) {
    SpadeHonours held;
    for (const Card* card : cards) {
        if (card == nullptr) {
            continue;
        }
        const SpadeHonours honours = SpadeHonoursOf(*card);
        held.queen = held.queen || honours.queen;
        held.ace = held.ace || honours.ace;
        held.king = held.king || honours.king;
    }
    return held;
}

// A card without a suit matches no suit id.
bool HasSuitID(const Card& card, std::string_view suitID) {
    return card.Suit() != nullptr && SameID(card.Suit()->ID(), suitID);
}

bool ContainsID(const std::vector<Card*>& cards, std::string_view cardID) {
    return std::any_of(cards.begin(), cards.end(),
                       [&](const Card* card) { return card != nullptr && HasID(*card, cardID); });
}

// Counts from 0 within the round: a running trick number of 27 gives 1. Without a game the answer
// is 0, which callers cannot tell from the first trick.
int TrickOfRound(const HeartsRules& rules) {
    constexpr int tricksPerRound = 13;
    const HeartsGame* game = rules.Game();
    return game == nullptr ? 0 : game->CurrentTrick() % tricksPerRound;
}

}  // namespace modifier_facts

}  // namespace hearts
