#include "ai/reasoning_system.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "ai/knowledge.h"
#include "foundation/debug_logger.h"
#include "game/card.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/core/mathf.h"
#include "platform/core/random.h"

namespace hearts {

namespace {

const CardData& ReasonedDataOf(const Card& card) {
    return *card.GetCardData();
}

// A chance is 1, 1/2, 1/3 or 0, so weights are summed exactly as whole
// sixths; -1 for any other chance, which is then summed card by card.
[[gnu::always_inline]] inline int SixthsOf(float weight) {
    const float exact = weight * 6.0f;
    if (exact >= 0.0f && exact <= 6.0f) {
        // A chance: half up is what round answers near a whole number, and
        // nothing else is one, without the library's call. The model's
        // chances (1, 1/2, 1/3) come out whole; no branch tells them apart,
        // as they mix card by card.
        const int rounded = static_cast<int>(exact + 0.5f);
        const bool whole = std::abs(static_cast<float>(rounded) - exact) <= 1e-3f;
        return whole ? rounded : -1;
    }
    const float rounded = std::round(exact);
    return std::abs(rounded - exact) <= 1e-3f ? static_cast<int>(rounded) : -1;
}

}  // namespace

// ---- AISimulationTreeNode ----------------------------------------------------

AISimulationTreeNode* AISimulationTreeNode::FindChild(const std::string& cardID) const {
    for (AISimulationTreeNode* child : Children()) {
        if (child->card_ != nullptr && child->card_->CardID() == cardID) {
            return child;
        }
    }
    return nullptr;
}

std::vector<Card*> AISimulationTreeNode::GetAllCardsToRoot() const {
    std::vector<Card*> cards;
    for (const AISimulationTreeNode* node = this; node != nullptr && node->parent_ != nullptr;
         node = node->parent_) {
        cards.push_back(node->card_);
    }
    std::reverse(cards.begin(), cards.end());
    return cards;
}

bool AISimulationTreeNode::BranchContainsCard(const Card* card) const {
    for (const AISimulationTreeNode* node = this; node != nullptr && node->parent_ != nullptr;
         node = node->parent_) {
        if (node->card_ == card || (node->card_ != nullptr && node->card_->CompareCard(*card))) {
            return true;
        }
    }
    return false;
}

AISimulationTree::AISimulationTree() {
    blocks_.push_back(std::make_unique<AISimulationTreeNode[]>(blockSize));
    Clear();
}

AISimulationTree::AISimulationTree(AISimulationTree&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      count_(std::exchange(other.count_, 0)),
      block_(std::exchange(other.block_, 0)),
      next_(std::exchange(other.next_, nullptr)),
      blockEnd_(std::exchange(other.blockEnd_, nullptr)) {}

AISimulationTree& AISimulationTree::operator=(AISimulationTree&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    count_ = std::exchange(other.count_, 0);
    block_ = std::exchange(other.block_, 0);
    next_ = std::exchange(other.next_, nullptr);
    blockEnd_ = std::exchange(other.blockEnd_, nullptr);
    return *this;
}

void AISimulationTree::NextBlock() {
    ++block_;
    if (block_ == blocks_.size()) {
        blocks_.push_back(std::make_unique<AISimulationTreeNode[]>(blockSize));
    }
    next_ = blocks_[block_].get();
    blockEnd_ = next_ + blockSize;
}

void AISimulationTree::ReserveChildren(AISimulationTreeNode& parent, std::size_t count) {
    (void)parent;
    (void)count;
}

void AISimulationTree::Clear() {
    AISimulationTreeNode& root = Root();
    root.Reset(nullptr, nullptr);
    count_ = 1;
    block_ = 0;
    next_ = &root + 1;
    blockEnd_ = &root + blockSize;
}

// ---- AISimulationResult ------------------------------------------------------

AISimulationResult::AISimulationResult(const HeartsRules* rules, int leadPlayerID,
                                       int playerIDToSim, std::vector<int> currentPoints,
                                       const KnowledgeRepresentationModel* krModel,
                                       AIStrategy* strategy)
    : leadPlayerID_(leadPlayerID),
      playerIDToSim_(playerIDToSim),
      currentPoints_(std::move(currentPoints)),
      krModel_(krModel),
      strategy_(strategy),
      rules_(rules) {}

void AISimulationResult::Reset(const HeartsRules* rules, int leadPlayerID, int playerIDToSim,
                               std::vector<int> currentPoints,
                               const KnowledgeRepresentationModel* krModel, AIStrategy* strategy) {
    leadPlayerID_ = leadPlayerID;
    playerIDToSim_ = playerIDToSim;
    ClearChoices();
    currentPoints_ = std::move(currentPoints);
    tree_.Clear();
    krModel_ = krModel;
    strategy_ = strategy;
    rules_ = rules;
    rewardValues_.clear();
    lastRewardValue_ = 0;
    playerForPosition_.clear();
    trickMapsBuilt_ = false;
    playAnswers_.Forget();
    scoredTrick_ = nullptr;
    scoredWinner_ = 0;
    scoredPoints_ = 0;
    scoredWinnerKnown_ = false;
    scoredPointsKnown_ = false;
}

void AISimulationResult::SetPlayerAndTrickIDs(int leadPlayerID, int playerCount) {
    playerForPosition_.clear();
    trickMapsBuilt_ = false;
    int seat = leadPlayerID;
    for (int position = 0; position < playerCount; ++position) {
        playerForPosition_.push_back(seat);
        seat = seat + 1 >= playerCount ? 0 : seat + 1;
    }
}

void AISimulationResult::BuildTrickMaps() const {
    if (trickMapsBuilt_) {
        return;
    }
    playerIDForTrickIndex_.clear();
    trickIndexForPlayerID_.clear();
    for (std::size_t position = 0; position < playerForPosition_.size(); ++position) {
        const int seat = playerForPosition_[position];
        playerIDForTrickIndex_[static_cast<int>(position)] = seat;
        trickIndexForPlayerID_[seat] = static_cast<int>(position);
    }
    trickMapsBuilt_ = true;
}

int AISimulationResult::TrickIndexOfPlayer(int playerID) const {
    // A seat met twice (more positions than seats) keeps its last position,
    // as the map does.
    int found = -1;
    for (std::size_t position = 0; position < playerForPosition_.size(); ++position) {
        if (playerForPosition_[position] == playerID) {
            found = static_cast<int>(position);
        }
    }
    return found;
}

void AISimulationResult::CacheDataForPass(const std::vector<Card*>& choices) {
    AssignChoices(choices);
    playAnswers_.Forget();
    if (strategy_ != nullptr && rules_ != nullptr) {
        strategy_->CacheDataForPassSimulation(*rules_, *this);
    }
}

void AISimulationResult::CacheDataForTrick(Card* card, const std::vector<Card*>& choices) {
    AssignChoices(choices);
    playAnswers_.Forget();
    if (strategy_ != nullptr && rules_ != nullptr) {
        strategy_->CacheDataForTrickSimulation(*rules_, *card, *this);
    }
}

void AISimulationResult::BeginScoring(const std::vector<Card*>& trick) const {
    scoredTrick_ = &trick;
    scoredWinnerKnown_ = false;
    scoredPointsKnown_ = false;
}

int AISimulationResult::FindTrickWinnerPosition(const HeartsRules& rules,
                                                const std::vector<Card*>& trick) const {
    if (trick.empty()) {
        return -1;
    }
    if (!IsScoredTrick(rules, trick)) {
        return rules.GetTrickWinner(trick, trick.front());
    }
    if (!scoredWinnerKnown_) {
        scoredWinner_ = rules.GetTrickWinner(trick, trick.front());
        scoredWinnerKnown_ = true;
    }
    return scoredWinner_;
}

int AISimulationResult::FindTrickPoints(const HeartsRules& rules,
                                        const std::vector<Card*>& trick) const {
    if (!IsScoredTrick(rules, trick)) {
        return rules.GetPointsForTrick(trick);
    }
    if (!scoredPointsKnown_) {
        scoredPoints_ = rules.GetPointsForTrick(trick);
        scoredPointsKnown_ = true;
    }
    return scoredPoints_;
}

void AISimulationResult::AddFinalTreeNodeForPass(Card* card, const AISimulationTreeNode& leaf) {
    float score = 0.0f;
    if (strategy_ != nullptr && rules_ != nullptr) {
        leaf.CollectCardsToRoot(passTrick_);
        BeginScoring(passTrick_);
        score = strategy_->CalculateRewardValueForPass(*rules_, *card, passTrick_, *this);
        scoredTrick_ = nullptr;
    }
    GetOrAddRewardValue(card).AddValue(score);
}

void AISimulationResult::AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& leaf,
                                                 const std::vector<Card*>& trick) {
    AddFinalTreeNodeForPlay(card, leaf, trick, GetWeightForTrick(trick, playerIDToSim_));
}

void AISimulationResult::AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& /*leaf*/,
                                                 const std::vector<Card*>& trick, float weight) {
    float score = 0.0f;
    if (strategy_ != nullptr && rules_ != nullptr) {
        BeginScoring(trick);
        score = strategy_->CalculateRewardValueForTrick(*rules_, *card, trick, *this);
        scoredTrick_ = nullptr;
    }
    GetOrAddRewardValue(card).AddValue(score * weight);
}

void AISimulationResult::AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& /*leaf*/,
                                                 const std::vector<Card*>& trick, float weight,
                                                 int winnerPosition, int points) {
    const float score = ScorePlay(card, trick, winnerPosition, points);
    GetOrAddRewardValue(card).AddValue(score * weight);
}

float AISimulationResult::ScorePlay(Card* card, const std::vector<Card*>& trick, int winnerPosition,
                                    int points) {
    if (strategy_ == nullptr || rules_ == nullptr) {
        return 0.0f;
    }
    BeginScoring(trick);
    scoredWinner_ = winnerPosition;
    scoredWinnerKnown_ = true;
    scoredPoints_ = points;
    scoredPointsKnown_ = true;
    const float score = strategy_->CalculateRewardValueForTrick(
        *rules_, *card, trick, *this, winnerPosition, points, playAnswers_);
    scoredTrick_ = nullptr;
    return score;
}

bool AISimulationResult::OutcomeDecidesPlayScore(const Card* card) {
    if (strategy_ == nullptr || rules_ == nullptr || card == nullptr) {
        return false;
    }
    if (!playAnswers_.Serves(strategy_, card, rules_)) {
        strategy_->PreparePlayAnswers(*rules_, *card, *this, playAnswers_);
    }
    return playAnswers_.OutcomeOnly();
}

std::uint32_t PlayAnswerMemo::FindMarks(const std::vector<Card*>& trick) const {
    std::uint32_t marks = 0;
    for (const Card* card : trick) {
        const CardData* data = card != nullptr ? card->GetCardData().get() : nullptr;
        if (data == nullptr) {
            continue;
        }
        for (std::size_t i = 0; i < watched_.size(); ++i) {
            if (data->CompareCard(watched_[i].rank, watched_[i].suit)) {
                marks |= std::uint32_t{1} << i;
            }
        }
    }
    return marks;
}

float AISimulationResult::GetWeightForTrick(const std::vector<Card*>& trick, int playerID) const {
    if (trick.empty()) {
        return 0.0f;
    }
    const int ownPosition = TrickIndexOfPlayer(playerID);
    const auto seats = static_cast<int>(playerForPosition_.size());
    float sum = 0.0f;
    for (std::size_t position = 0; position < trick.size(); ++position) {
        if (static_cast<int>(position) <= ownPosition) {
            sum += 1.0f;
            continue;
        }
        const int seat = PlayerForTrickIndex(static_cast<int>(position));
        if (trick[position] == nullptr || krModel_ == nullptr || seat < 0 || seat >= seats) {
            continue;
        }
        sum += krModel_->GetPercentagePlayerHasCard(seat, *trick[position]);
    }
    return sum / static_cast<float>(trick.size());
}

AISimulationRewardValue* AISimulationResult::FindRewardValue(const Card* card) {
    for (std::size_t i = 0; i < rewardValues_.size(); ++i) {
        if (rewardValues_[i].GetCard() == card) {
            lastRewardValue_ = i;
            return &rewardValues_[i];
        }
    }
    return nullptr;
}

AISimulationRewardValue& AISimulationResult::FindOrAddRewardValue(Card* card) {
    if (AISimulationRewardValue* existing = FindRewardValue(card)) {
        return *existing;
    }
    lastRewardValue_ = rewardValues_.size();
    return rewardValues_.emplace_back(card);
}

void AISimulationResult::SetAverageValues() {
    for (AISimulationRewardValue& value : rewardValues_) {
        value.SetAverageValue();
    }
}

std::vector<AISimulationRewardValue> AISimulationResult::GetSortedRewardValues() const {
    std::vector<AISimulationRewardValue> sorted = rewardValues_;
    for (AISimulationRewardValue& value : sorted) {
        value.SetAverageValue();
    }
    std::sort(sorted.begin(), sorted.end(), &AISimulationResult::CompareRewardValues);
    return sorted;
}

bool AISimulationResult::CompareRewardValues(const AISimulationRewardValue& x,
                                             const AISimulationRewardValue& y) {
    // A NaN sorts first; keeping it out of the plain comparison keeps the
    // order strict, which std::sort needs.
    const bool xNaN = std::isnan(x.AverageValue());
    const bool yNaN = std::isnan(y.AverageValue());
    if (xNaN || yNaN) {
        return xNaN && !yNaN;
    }
    return x.AverageValue() < y.AverageValue();
}

// ---- AIReasoningModifiers ----------------------------------------------------

void AIReasoningModifiers::Serialize(platform::json::Archive& ar) {
    ar("EagleEye", EagleEye);
    ar("HighRankValueMin", HighRankValueMin);
    ar("HighRankValueMax", HighRankValueMax);
    ar("HighRankValueThreshold", HighRankValueThreshold);
    ar("HighRankLinkMin", HighRankLinkMin);
    ar("HighRankLinkMax", HighRankLinkMax);
    ar("HighRankLinkThreshold", HighRankLinkThreshold);
    ar("HighRankLinkMaxGapCount", HighRankLinkMaxGapCount);
    ar("HighRankLinkMaxGapLength", HighRankLinkMaxGapLength);
    ar("ShootTheMoonMin", ShootTheMoonMin);
    ar("ShootTheMoonMax", ShootTheMoonMax);
    ar("ShootTheMoonThreshold", ShootTheMoonThreshold);
}

// ---- AISimulationSystem ------------------------------------------------------

// One lead card's walk over the completions of the trick. The weight of a
// completion is summed position by position as the path grows, in the same
// order GetWeightForTrick sums it, and the trick's winner and points are
// followed the way the rules find them, so no completion looks its cards up
// again. The buffers serve every lead of a decision.
struct AISimulationSystem::TrickWalk {
    // One card an entry may play: what it adds to the completion's weight and
    // what the rules answer for it.
    struct Step {
        const SuitData* suit = nullptr;
        // The card's bit among the cards of the walk; equal cards share one.
        std::uint64_t bit = 0;
        float weight = 1.0f;
        int rankValue = -1;
        int points = 0;
        // The weight in whole sixths, -1 when it is no whole number of them.
        int sixths = 6;
    };
    // The trick after its first k cards.
    struct Outcome {
        float weightSum = 0.0f;
        const SuitData* suit = nullptr;
        int bestValue = -1;
        int winner = -1;
        int points = 0;
        std::uint64_t held = 0;
    };

    // The storage of a walk, kept from decision to decision.
    struct Buffers {
        std::vector<Card*> trick;
        std::vector<std::vector<Step>> steps;
        std::vector<Outcome> outcomes;
        // A class of equal cards by what SameCard compares: the rank and
        // suit of a card with data, the card itself without; kept by value,
        // so a class outlives the cards that made it.
        struct ClassKey {
            const RankData* rank = nullptr;
            const SuitData* suit = nullptr;
            const Card* card = nullptr;
            bool operator==(const ClassKey&) const = default;
        };
        std::vector<ClassKey> classes;
        std::array<std::uint8_t, std::size_t{1} << 7> classSlots{};
        std::vector<std::vector<Step>> preparedSteps;
        // What the rules answer for each card met and its class bit, by the
        // card's address, kept while the card keeps its data, the rules stay
        // the same and the classes are not started over.
        // One cache line each; the card is the slot's in factCards.
        struct alignas(64) CardFacts {
            const CardData* data = nullptr;
            const HeartsRules* rules = nullptr;
            Step step;
            std::uint64_t classRound = 0;
            // The card's record in the models last asked, -1 before any.
            std::int32_t modelIndex = -1;
        };
        static constexpr int factSlotBits = 8;
        std::array<CardFacts, std::size_t{1} << factSlotBits> facts{};
        // The cards of facts, slot by slot: a lookup probes these alone,
        // which stay in a few cache lines.
        std::array<const Card*, std::size_t{1} << factSlotBits> factCards{};
        // A card's chance and its sixths by the number of seats that may
        // hold it, 0 for none: the model's chance is 1 over that number.
        struct Chance {
            float weight = 0.0f;
            int sixths = 0;
        };
        std::array<Chance, KnowledgeRepresentationModel::KRCard::MaxSeats + 1> byHolders = [] {
            std::array<Chance, KnowledgeRepresentationModel::KRCard::MaxSeats + 1> chances{};
            for (std::size_t count = 1; count < chances.size(); ++count) {
                chances[count].weight = 1.0f / static_cast<float>(count);
                chances[count].sixths = SixthsOf(chances[count].weight);
            }
            chances[0].sixths = SixthsOf(0.0f);
            return chances;
        }();
        std::size_t factCount = 0;
        std::uint64_t classRound = 1;
    };

    TrickWalk(AISimulationResult& result, int playerID, Buffers& buffers)
        : result(result),
          playerID(playerID),
          trick(buffers.trick),
          steps(buffers.steps),
          outcomes(buffers.outcomes),
          classes(buffers.classes),
          classSlots(buffers.classSlots),
          preparedSteps(buffers.preparedSteps),
          buffers(buffers) {}

    AISimulationResult& result;
    int playerID;
    const KnowledgeList* entries = nullptr;
    std::vector<Card*>& trick;
    // Per entry, per card.
    std::vector<std::vector<Step>>& steps;
    Step leadStep;
    // outcomes[k]: the trick after its first k cards.
    std::vector<Outcome>& outcomes;
    // The number of cards in trick.
    std::size_t depth = 0;
    // False when the walk has more distinct cards than there are bits; the
    // path is searched instead.
    bool bitsValid = false;
    // The classes of equal cards met since the classes were started over; a
    // card's bit is its class's index.
    std::vector<Buffers::ClassKey>& classes;
    // The classes of cards with data by their rank and suit, each slot the
    // class's index plus one; past maxHashedClasses the classes are searched.
    static constexpr int classSlotBits = 7;
    static constexpr std::size_t maxHashedClasses = 96;
    std::array<std::uint8_t, std::size_t{1} << classSlotBits>& classSlots;
    // The buffers of the later seats' completions counted by outcome.
    OutcomeCount* counts = nullptr;

    // The class bits of the cards the scorers look for in the trick when
    // scoring watchFor, by the result's watched entry, and all of them.
    static constexpr std::size_t maxWatched = 16;
    const Card* watchFor = nullptr;
    std::size_t watchClassCount = 0;
    std::size_t watchCount = 0;
    std::array<std::uint64_t, maxWatched> watchBits{};
    std::uint64_t watchMask = 0;
    // False when the watched cards cannot be told by their bits.
    bool watchByBits = true;
    // Sets the watch up for scored, once per candidate and set of classes.
    void Watch(const Card* scored) {
        if (watchFor == scored && watchClassCount == classes.size()) {
            return;
        }
        watchFor = scored;
        watchClassCount = classes.size();
        const auto& watched = result.PlayWatchedCards(scored);
        watchCount = watched.size();
        watchMask = 0;
        watchByBits = watchCount <= maxWatched && (watchCount == 0 || bitsValid);
        if (!watchByBits || watchCount == 0) {
            return;
        }
        for (std::size_t i = 0; i < watchCount; ++i) {
            watchBits[i] = 0;
            for (std::size_t c = 0; c < classes.size() && c < 64; ++c) {
                if (classes[c].card == nullptr && classes[c].rank == watched[i].rank &&
                    classes[c].suit == watched[i].suit) {
                    watchBits[i] = std::uint64_t{1} << c;
                    break;
                }
            }
            watchMask |= watchBits[i];
        }
    }
    // The watched entries among the classes of bits, as the result's marks.
    std::uint32_t MarksOf(std::uint64_t bits) const {
        if ((bits & watchMask) == 0) {
            return 0;
        }
        std::uint32_t marks = 0;
        for (std::size_t i = 0; i < watchCount; ++i) {
            if ((bits & watchBits[i]) != 0) {
                marks |= std::uint32_t{1} << i;
            }
        }
        return marks;
    }

    // Starts a decision over the lists every lead narrows. The chances of
    // the seats after the deciding one are read from them once the walk
    // needs the steps of a second set of narrowed lists: a follow, with its
    // one lead, reads only the cards its narrowed lists keep.
    void Prepare(const KnowledgeList& lists, const KnowledgeRepresentationModel& model);
    void ReadPrepared(const KnowledgeList& lists, const KnowledgeRepresentationModel& model);
    const KnowledgeList* toPrepare = nullptr;
    // changed: the entries of following (bit k for entry k) that may hold
    // other cards or seats than for the last lead.
    void Start(const KnowledgeList& following, Card* lead,
               const KnowledgeRepresentationModel& model,
               std::uint64_t changed = ~std::uint64_t{0});

    // Per entry of the decision's lists, each card's chance (1 up to the
    // deciding seat) and what the rules answer for it, in list order: the
    // rules look cards up by name, and every lead meets the same cards.
    const KnowledgeList* prepared = nullptr;
    std::vector<std::vector<Step>>& preparedSteps;
    // The number of entries the steps were last made for in this decision:
    // the leads of one suit mostly leave the later seats the same cards.
    std::size_t startedCount = 0;
    bool startedValid = false;
    // Counts the lists the steps were made for in this decision.
    std::uint64_t listsMade = 0;
    void FillRulesFacts(Step& step, const Card& card) const;
    // The bit of card's class of equal cards, adding the class when new.
    std::uint64_t BitOf(const Card* card);
    // The card's step for the seat, its chance read from the model when
    // weighed: the rules are asked once per card, the classes once per card
    // and decision.
    Buffers& buffers;
    // Written into step, every member of it: the steps' storage is kept from
    // lead to lead and decision to decision.
    [[gnu::always_inline]] void StepOf(Step& step, const Card* card, int seat, bool weighed,
                                       const KnowledgeRepresentationModel& model);

    void Push(Card* card, const Step& step) {
        const Outcome& from = outcomes[depth];
        Outcome& to = outcomes[depth + 1];
        to.weightSum = from.weightSum + step.weight;
        to.points = from.points + step.points;
        to.held = from.held | step.bit;
        if (depth == 0 || (step.suit == from.suit && step.rankValue >= from.bestValue)) {
            // The lead is the card to beat and beats itself.
            to.suit = step.suit;
            to.bestValue = step.rankValue;
            to.winner = static_cast<int>(depth);
        } else {
            to.suit = from.suit;
            to.bestValue = from.bestValue;
            to.winner = from.winner;
        }
        trick.push_back(card);
        ++depth;
    }
    void Pop() {
        trick.pop_back();
        --depth;
    }
    const Outcome& Current() const { return outcomes[depth]; }
    float Weight() const { return Current().weightSum / static_cast<float>(depth); }
    // Whether the path so far holds the card, as BranchContainsCard answers
    // for the path's last node.
    bool PathHolds(const Card* card, const Step& step) const {
        if (bitsValid) {
            return (Current().held & step.bit) != 0;
        }
        for (std::size_t k = 0; k < depth; ++k) {
            if (SameCard(trick[k], card)) {
                return true;
            }
        }
        return false;
    }
    // The test BranchContainsCard makes of each node of the path, with
    // Card::CompareCard written out.
    static bool SameCard(const Card* held, const Card* card) {
        if (held == card) {
            return true;
        }
        const CardData* heldData = held != nullptr ? held->GetCardData().get() : nullptr;
        const CardData* data = card->GetCardData().get();
        return heldData != nullptr && data != nullptr && heldData->CompareCard(*data);
    }
    void Score(Card* scored, const AISimulationTreeNode& leaf) {
        const Outcome& outcome = Current();
        result.AddFinalTreeNodeForPlay(scored, leaf, trick, Weight(), outcome.winner,
                                       outcome.points);
    }
};

namespace {

// What a later seat's card does to the trick: a card of the led suit may take
// it with its rank, any other card only adds its points. Cards alike in both
// are one kind, counted with the sum of their weights in sixths.
struct CardKind {
    static constexpr int offSuit = INT_MIN;
    int rank = offSuit;
    int points = 0;
    // The watched cards it is, as the result's marks.
    std::uint32_t marks = 0;
    long long count = 0;
    long long sixths = 0;

    bool Alike(const CardKind& other) const {
        return rank == other.rank && points == other.points && marks == other.marks;
    }
};

// The completions that reach one state of the trick: who takes it so far,
// with which rank, and the points it carries; their number and the sum of
// their later positions' weights in sixths.
struct TrickState {
    int winner = -1;
    int best = -1;
    int points = 0;
    std::uint32_t marks = 0;
    long long count = 0;
    long long sixths = 0;
};

// The states reached so far, found by hashing: a decision merges hundreds
// of thousands of them. The slots are cleared one by one, so clearing costs
// what was added.
class TrickStates {
public:
    void Clear() {
        for (const std::uint16_t slot : used_) {
            slots_[slot] = 0;
        }
        used_.clear();
        states_.clear();
        keys_.clear();
    }
    // Adds the state's completions times sign to those of its key: the
    // winner, the points and the watched cards, with the best rank while
    // later seats follow. Points and marks fit 16 bits each: a trick of a
    // deck's cards carries far fewer, and at most 16 cards are watched.
    // Inlined into the counting loops: most adds find their key, and the
    // call alone cost a third of an add.
    [[gnu::always_inline]] void Add(const TrickState& state, long long sign, bool withBest) {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(static_cast<std::uint16_t>(state.points)) << 48) |
            (static_cast<std::uint64_t>(static_cast<std::uint16_t>(state.marks)) << 32) |
            (static_cast<std::uint64_t>(static_cast<std::uint16_t>(withBest ? state.best : 0))
             << 16) |
            static_cast<std::uint16_t>(state.winner);
        if (states_.size() < maxHashed) {
            auto slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 53);
            while (slots_[slot] != 0) {
                const std::size_t at = slots_[slot] - 1u;
                if (keys_[at] == key) {
                    Combine(states_[at], state, sign);
                    return;
                }
                slot = (slot + 1) & (slotCount - 1);
            }
            Insert(state, sign, key, slot);
            return;
        }
        // Past the table's share of its slots; never with a deck's cards.
        for (std::size_t at = 0; at < states_.size(); ++at) {
            if (keys_[at] == key) {
                Combine(states_[at], state, sign);
                return;
            }
        }
        Insert(state, sign, key, slotCount);
    }
    const std::vector<TrickState>& States() const { return states_; }

private:
    static constexpr std::size_t slotCount = 2048;
    static constexpr std::size_t maxHashed = slotCount / 2;
    static void Combine(TrickState& into, const TrickState& state, long long sign) {
        into.count += sign * state.count;
        into.sixths += sign * state.sixths;
    }
    // A new key, hashed into slot unless slot is slotCount.
    [[gnu::noinline]] void Insert(const TrickState& state, long long sign, std::uint64_t key,
                                  std::size_t slot) {
        if (slot < slotCount) {
            slots_[slot] = static_cast<std::uint16_t>(states_.size() + 1);
            used_.push_back(static_cast<std::uint16_t>(slot));
        }
        keys_.push_back(key);
        TrickState& added = states_.emplace_back(state);
        added.count = 0;
        added.sixths = 0;
        Combine(added, state, sign);
    }

    std::vector<TrickState> states_;
    std::vector<std::uint64_t> keys_;
    std::vector<std::uint16_t> used_;
    std::array<std::uint16_t, slotCount> slots_{};
};

}  // namespace

// The buffers of the completions counted by outcome, kept for every lead and
// candidate of a decision.
struct AISimulationSystem::OutcomeCount {
    static constexpr std::size_t maxSeats = 3;
    struct Seat {
        // The seat's free cards, in list order, with their class bits.
        std::vector<const TrickWalk::Step*> steps;
        std::vector<CardKind> kinds;
    };
    std::array<Seat, maxSeats> seats;
    std::size_t seatCount = 0;
    // Per seat, its free cards of each class by the class's bit index, and
    // the classes filled in, so a class's cards are found without a search.
    struct ClassCards {
        long long cards = 0;
        long long sixths = 0;
        const TrickWalk::Step* any = nullptr;
    };
    std::array<std::array<ClassCards, 64>, maxSeats> classCards{};
    std::array<std::uint64_t, maxSeats> classesFilled{};
    void ClearClassCards() {
        for (std::size_t k = 0; k < maxSeats; ++k) {
            for (std::uint64_t bits = classesFilled[k]; bits != 0; bits &= bits - 1) {
                classCards[k][static_cast<std::size_t>(std::countr_zero(bits))] = ClassCards{};
            }
            classesFilled[k] = 0;
        }
    }
    // A seat that adds nothing: once, with no points and no weight.
    const std::vector<CardKind> noCard{CardKind{CardKind::offSuit, 0, 0, 1, 0}};
    // Whether the points are kept only as carried or not: the scorers read
    // no more, and with no card below 0 a trick carries points exactly when
    // one of its cards does.
    bool pointsCarriedOnly = false;
    int PointsKey(int points) const { return pointsCarriedOnly ? std::min(points, 1) : points; }
    // The classes several seats share, by kind.
    std::vector<CardKind> linkedKinds;
    // The states after the seats counted so far, and after the next one.
    std::vector<TrickState> firstLayer;
    std::array<TrickStates, 2> layers;
    // By winning position and points only, signed sums of every pass.
    TrickStates outcomes;

    CardKind KindOf(const TrickWalk::Step& step, const SuitData* ledSuit,
                    std::uint32_t marks) const {
        return CardKind{step.suit == ledSuit ? step.rankValue : CardKind::offSuit,
                        PointsKey(step.points), marks, 1, step.sixths};
    }
    // Every completion with the seats' cards as the positions list them,
    // whether or not two positions hold the same card, added with sign to
    // outcomes.
    void Count(const std::array<const std::vector<CardKind>*, maxSeats>& positions,
               const TrickState& start, int firstPosition, long long sign) {
        // The first seat's cards each reach their own state from the one
        // start: that layer is listed as it comes, not hashed, and the next
        // seat merges what turns out alike.
        firstLayer.clear();
        const std::vector<TrickState>* states = &firstLayer;
        TrickStates* next = &layers[0];
        TrickStates* spare = &layers[1];
        for (std::size_t k = 0; k < seatCount; ++k) {
            const bool lastSeat = k + 1 == seatCount;
            const int position = firstPosition + static_cast<int>(k);
            const std::vector<CardKind>& kinds = *positions[k];
            const auto reach = [&](const TrickState& state, const CardKind& kind) {
                TrickState reached = state;
                if (kind.rank != CardKind::offSuit && kind.rank >= state.best) {
                    reached.winner = position;
                    reached.best = kind.rank;
                }
                reached.points = PointsKey(reached.points + kind.points);
                reached.marks |= kind.marks;
                reached.count = state.count * kind.count;
                reached.sixths = state.sixths * kind.count + state.count * kind.sixths;
                return reached;
            };
            if (lastSeat) {
                const std::span<const TrickState> from =
                    k == 0 ? std::span<const TrickState>(&start, 1)
                           : std::span<const TrickState>(*states);
                for (const TrickState& state : from) {
                    for (const CardKind& kind : kinds) {
                        outcomes.Add(reach(state, kind), sign, false);
                    }
                }
                return;
            }
            if (k == 0) {
                for (const CardKind& kind : kinds) {
                    firstLayer.push_back(reach(start, kind));
                }
                continue;
            }
            next->Clear();
            for (const TrickState& state : *states) {
                for (const CardKind& kind : kinds) {
                    next->Add(reach(state, kind), 1, true);
                }
            }
            states = &next->States();
            std::swap(next, spare);
        }
    }

    // What counting the seats from an entry on came to: outcomes filled, no
    // completion at all, or a walk the count cannot serve.
    enum class Later { Counted, RunsOut, Unusable };
    // Counts the completions of the seats from entry on, with the cards of
    // held left out, from start, into outcomes; the filler and the watched
    // cards then fill the scored tricks.
    Later CountLater(const TrickWalk& walk, std::size_t entry, const SuitData* ledSuit,
                     std::uint64_t held, const TrickState& start);
    // A seat's cards of the led suit are only ever compared with the other
    // seats' and with the earlier ranks the count is kept against (bit r for
    // rank r), so ranks of one seat with none of those between them take the
    // trick alike: they become the lowest of them, and kinds then alike count
    // together. Nothing changes while a rank lies outside the bits.
    void MergeRuns(std::uint64_t keptApart);
    // A card of the seats that is none of the watched ones, to fill the
    // scored tricks where the watched cards are not, and a card of each
    // watched class.
    Card* filler = nullptr;
    std::array<Card*, TrickWalk::maxWatched> watchedCards{};

    // The ranks MergeRuns can keep apart.
    static constexpr std::size_t maxRanked = 64;
    // The steps' weights change from decision to decision.
    void ForgetShared() {
        rankTableCount = 0;
        nextRankTable = 0;
    }
    // The later seats' completions counted in closed form. A completion is
    // one card per seat, no card twice; its outcome is who takes the trick,
    // whether it carries points and which watched cards it holds. The later
    // cards of the led suit take the trick when one of them ranks at or
    // above the best card so far, the highest of them winning, so the
    // completions where the earlier best stays are those whose led cards all
    // rank below it, and those a later seat takes with card c those where
    // the other seats' led cards all rank below c. Both are counts of
    // distinct cards drawn from sets of classes, which sums over the classes
    // answer: per seat, per pair of seats and for all three (a pair playing
    // one card is taken out, three playing one given back twice). Adding the
    // classes in rank order gives every threshold in one sweep. The points
    // and watched cards are told apart by counting, for each set M of them,
    // the completions whose cards hold none outside M, and undoing that sum
    // over subsets at the end; all in whole numbers and sixths, so the
    // counts and weights are exactly the walk's.
    struct Tally {
        long long count = 0;
        long long sixths = 0;
    };
    // Sums over a set of classes: per seat its cards and their sixths, per
    // pair of seats (0-1, 0-2, 1-2) the cards both hold and the sixths of
    // both, for all three the same.
    struct Sums {
        // Fourteen small counts, four to a word: each stays below 2^16 (at
        // most 64 classes of at most 6 sixths per seat), so words add lane
        // by lane and a class is added to a set in four additions.
        std::array<std::uint64_t, 4> words{};
        int Get(std::size_t i) const {
            return static_cast<int>((words[i / 4] >> (16 * (i % 4))) & 0xFFFFu);
        }
        int n(std::size_t k) const { return Get(k); }
        int w(std::size_t k) const { return Get(3 + k); }
        int n2(std::size_t p) const { return Get(6 + p); }
        int w2(std::size_t p) const { return Get(9 + p); }
        int n3() const { return Get(12); }
        int w3() const { return Get(13); }
        Sums& operator+=(const Sums& other) {
            words[0] += other.words[0];
            words[1] += other.words[1];
            words[2] += other.words[2];
            words[3] += other.words[3];
            return *this;
        }
    };
    // The completions of seats a and b, pair p of the sums, from them.
    template <std::size_t a, std::size_t b, std::size_t p>
    static Tally PairOf(const Sums& s) {
        const long long na = s.n(a);
        const long long nb = s.n(b);
        return Tally{na * nb - s.n2(p), s.w(a) * nb + na * s.w(b) - s.w2(p)};
    }
    // What one class of the later seats' free cards is to the count.
    struct ClassFacts {
        std::uint32_t own = 0;
        int rank = 0;
        // Per seat three bits: none without the class, else its sixths plus one.
        std::uint32_t shareKey = 0;
        // The place of the first of the seats' cards of the class: its seat
        // from the table's first, times 2^16, plus its place in the seat's
        // list.
        static constexpr std::uint32_t noCard = ~0u;
        std::uint32_t first = 0;
        // Last: the card by card pass reads only the fields above.
        Sums share;
    };
    // A class's share of the sums by its share key: a class is one of few
    // shapes, so its share is looked up, not worked out class by class.
    static constexpr std::size_t shareKeys = std::size_t{1} << (3 * maxSeats);
    static std::array<Sums, shareKeys> MakeShares() {
        std::array<Sums, shareKeys> made{};
        for (std::size_t key = 0; key < shareKeys; ++key) {
            std::array<std::uint64_t, maxSeats> in{};
            std::array<std::uint64_t, maxSeats> sixths{};
            for (std::size_t k = 0; k < maxSeats; ++k) {
                const std::uint64_t field = (key >> (3 * k)) & 7u;
                in[k] = field != 0 ? 1u : 0u;
                sixths[k] = field != 0 ? field - 1 : 0;
            }
            // Laid out as Sums reads it: per seat its card, per seat its
            // sixths, per pair both, per pair both's sixths, all three.
            const std::uint64_t n0 = in[0];
            const std::uint64_t n1 = in[1];
            const std::uint64_t n2 = in[2];
            const std::uint64_t s0 = sixths[0];
            const std::uint64_t s1 = sixths[1];
            const std::uint64_t s2 = sixths[2];
            const std::uint64_t b01 = n0 & n1;
            const std::uint64_t b02 = n0 & n2;
            const std::uint64_t b12 = n1 & n2;
            const std::uint64_t b012 = b01 & n2;
            made[key].words = {
                n0 | n1 << 16 | n2 << 32 | s0 << 48, s1 | s2 << 16 | b01 << 32 | b02 << 48,
                b12 | (b01 * (s0 + s1)) << 16 | (b02 * (s0 + s2)) << 32 | (b12 * (s1 + s2)) << 48,
                b012 | (b012 * (s0 + s1 + s2)) << 16};
        }
        return made;
    }
    const std::array<Sums, shareKeys> shares = MakeShares();
    // Past this many points-or-watched marks, the count keeps to the states.
    static constexpr int maxRankMarks = 4;
    struct RankTable {
        std::size_t entry = 0;
        std::uint64_t lists = 0;
        std::size_t depth = 0;
        const SuitData* suit = nullptr;
        std::size_t watchCount = 0;
        std::array<std::uint64_t, TrickWalk::maxWatched> watchBits{};
        std::array<int, maxSeats> players{};
        std::array<std::vector<Card*>, maxSeats> cards;
        // The classes of every later card, and those of them the table's
        // path held.
        std::uint64_t laterBits = 0;
        std::uint64_t held = 0;
        bool usable = false;
        // Some seat has no free card: no completion at all.
        bool runsOut = false;
        std::size_t seatCount = 0;
        // The mark bits: bit 0 the points, the others watched entries.
        int markCount = 0;
        bool pointsBit = false;
        std::array<std::uint32_t, maxRankMarks> marksOfBit{};
        // The watched entries of each set of mark bits.
        std::array<std::uint32_t, std::size_t{1} << maxRankMarks> marksOfSet{};
        // The led suit's ranks among the free cards, lowest first.
        std::vector<int> ledRanks;
        // By threshold i (how many led ranks lie below the best so far), by
        // exact mark set, by winner (the earlier best, then each seat).
        std::vector<Tally> tallies;
        // Per threshold its row of tallies, -1 for one no candidate asks.
        std::vector<int> rowOf;
        Card* filler = nullptr;
        std::array<Card*, TrickWalk::maxWatched> watchedCards{};
        const Tally* Row(std::size_t threshold) const {
            return threshold < rowOf.size() && rowOf[threshold] >= 0
                       ? &tallies[static_cast<std::size_t>(rowOf[threshold]) *
                                  (std::size_t{1} << markCount) * (seatCount + 1)]
                       : nullptr;
        }
    };
    static constexpr std::size_t rankTableSlots = 4;
    std::array<RankTable, rankTableSlots> rankTables;
    std::size_t rankTableCount = 0;
    std::size_t nextRankTable = 0;
    std::array<ClassFacts, 64> classFacts{};
    // The led classes in rank order, and the class of each rank below 64.
    std::array<std::size_t, 64> ledClasses{};
    std::array<std::uint8_t, 64> classOfRank{};
    std::array<Sums, std::size_t{1} << maxRankMarks> sumsByMarks{};
    std::array<Sums, std::size_t{1} << maxRankMarks> offSuitByOwn{};
    // Per mark set and seat, the completions it takes the trick in with the
    // led classes swept so far.
    std::array<std::array<Tally, maxSeats>, std::size_t{1} << maxRankMarks> taken{};
    // A candidate's outcomes from its table.
    std::array<TrickState, (maxSeats + 1) << maxRankMarks> ranked{};
    // The table for the seats from entry on as the walk lists them, with
    // the cards of held left out, built now when new; null when the seats'
    // cards cannot be counted so.
    const RankTable* RankTableFor(const TrickWalk& walk, std::size_t entry, const SuitData* suit,
                                  std::uint64_t held);
    // Fills the table, its later classes and the held ones among them too.
    void BuildRankTable(const TrickWalk& walk, RankTable& table, std::uint64_t held);
};

struct AISimulationSystem::Scratch {
    TrickWalk::Buffers walk;
    OutcomeCount counts;
    KnowledgeList following;
    // The decision's lists, their random deal and its legal leads.
    KnowledgeList lists;
    KnowledgeList reduced;
    std::vector<Card*> leads;
};

void AISimulationSystem::ScratchDeleter::operator()(Scratch* scratch) const {
    delete scratch;
}

AISimulationSystem::Scratch& AISimulationSystem::ScratchSlot::Get() {
    if (!scratch_) {
        scratch_.reset(new Scratch());
    }
    return *scratch_;
}

void AISimulationSystem::TrickWalk::Start(const KnowledgeList& following, Card* lead,
                                          const KnowledgeRepresentationModel& model,
                                          std::uint64_t changed) {
    entries = &following;
    trick.clear();
    depth = 0;
    trick.reserve(following.size());
    // Push writes every later outcome in full before it is read: only the
    // empty trick's needs setting.
    if (outcomes.size() < following.size() + 1) {
        outcomes.resize(following.size() + 1);
    }
    outcomes[0] = Outcome{};

    StepOf(leadStep, lead, -1, false, model);
    // The entries a lead leaves as the last one did keep their steps: the
    // seats in the same order weigh their cards alike.
    const bool sameSeats = startedValid && startedCount == following.size();
    std::uint64_t kept = 0;
    if (sameSeats) {
        kept = following.size() < 64 ? ~changed & ((std::uint64_t{1} << following.size()) - 1u) : 0;
        if (following.size() < 64 && kept == (std::uint64_t{1} << following.size()) - 1u) {
            return;
        }
    }
    if (toPrepare != nullptr && startedValid) {
        ReadPrepared(*toPrepare, model);
        toPrepare = nullptr;
    }
    startedCount = following.size();
    startedValid = true;
    ++listsMade;
    steps.resize(following.size());
    bool pastDecidingSeat = false;
    for (std::size_t k = 0; k < following.size(); ++k) {
        const auto& entry = following[k];
        if (k < 64 && ((kept >> k) & 1u) != 0) {
            pastDecidingSeat = pastDecidingSeat || entry.PlayerID == playerID;
            continue;
        }
        const std::size_t count = entry.Cards.size();
        std::vector<Step>& made = steps[k];
        made.resize(count);
        // Read through plain pointers: the steps written could alias the
        // vectors' sizes for all the compiler knows.
        const Card* const* cards = entry.Cards.data();
        Step* out = made.data();
        // A lead only narrows the lists, keeping their order, so each card
        // is met again further along its prepared entry.
        const bool havePrepared = prepared != nullptr && k < prepared->size() &&
                                  k < preparedSteps.size() &&
                                  (*prepared)[k].PlayerID == entry.PlayerID;
        const Card* const* baseCards = havePrepared ? (*prepared)[k].Cards.data() : nullptr;
        const std::size_t baseCount = havePrepared ? (*prepared)[k].Cards.size() : 0;
        const Step* baseSteps = havePrepared ? preparedSteps[k].data() : nullptr;
        std::size_t at = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Card* card = cards[i];
            while (at < baseCount && baseCards[at] != card) {
                ++at;
            }
            if (at < baseCount) {
                out[i] = baseSteps[at];
            } else {
                StepOf(out[i], card, entry.PlayerID, pastDecidingSeat, model);
            }
        }
        pastDecidingSeat = pastDecidingSeat || entry.PlayerID == playerID;
    }
}

std::uint64_t AISimulationSystem::TrickWalk::BitOf(const Card* card) {
    const CardData* data = card->GetCardData().get();
    const Buffers::ClassKey key = data != nullptr
                                      ? Buffers::ClassKey{data->Rank(), data->Suit(), nullptr}
                                      : Buffers::ClassKey{nullptr, nullptr, card};
    std::size_t index = classes.size();
    if (data != nullptr && classes.size() < maxHashedClasses) {
        // Equal cards share their rank and suit, so those find the class.
        const auto hash = reinterpret_cast<std::uintptr_t>(key.rank) * 31u ^
                          reinterpret_cast<std::uintptr_t>(key.suit);
        auto slot = static_cast<std::size_t>(
            (static_cast<std::uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> (64 - classSlotBits));
        while (classSlots[slot] != 0) {
            const std::size_t at = classSlots[slot] - 1u;
            if (classes[at] == key) {
                index = at;
                break;
            }
            slot = (slot + 1) & (classSlots.size() - 1);
        }
        if (index == classes.size()) {
            classSlots[slot] = static_cast<std::uint8_t>(index + 1);
            classes.push_back(key);
        }
    } else {
        index = 0;
        while (index < classes.size() && !(classes[index] == key)) {
            ++index;
        }
        if (index == classes.size()) {
            classes.push_back(key);
        }
    }
    if (index >= 64) {
        bitsValid = false;
        return 0;
    }
    return std::uint64_t{1} << index;
}

inline void AISimulationSystem::TrickWalk::StepOf(Step& step, const Card* card, int seat,
                                                  bool weighed,
                                                  const KnowledgeRepresentationModel& model) {
    constexpr std::size_t slots = std::size_t{1} << Buffers::factSlotBits;
    const CardData* data = card->GetCardData().get();
    const HeartsRules* rules = result.Rules();
    auto slot = static_cast<std::size_t>(
        (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(card)) *
         0x9E3779B97F4A7C15ull) >>
        (64 - Buffers::factSlotBits));
    while (buffers.factCards[slot] != nullptr && buffers.factCards[slot] != card) {
        slot = (slot + 1) & (slots - 1);
    }
    Buffers::CardFacts& facts = buffers.facts[slot];
    const bool met = buffers.factCards[slot] == card;
    if (met && facts.data == data && facts.rules == rules) {
        step = facts.step;
        if (facts.classRound != buffers.classRound) {
            step.bit = BitOf(card);
            facts.step.bit = step.bit;
            facts.classRound = buffers.classRound;
        } else if (step.bit == 0) {
            bitsValid = false;
        }
    } else {
        step = Step{};
        FillRulesFacts(step, *card);
        step.bit = BitOf(card);
        // Past half the table, cards are read each time; never with a
        // deck's cards.
        if (met || buffers.factCount < slots / 2) {
            buffers.factCount += met ? 0 : 1;
            facts = Buffers::CardFacts{data, rules, step, buffers.classRound};
            buffers.factCards[slot] = card;
        }
    }
    if (weighed) {
        std::int32_t unkept = -1;
        const int holders = model.HolderCountIfHeldBy(
            seat, *card, buffers.factCards[slot] == card ? facts.modelIndex : unkept);
        if (holders >= 0 && static_cast<std::size_t>(holders) < buffers.byHolders.size()) {
            step.weight = buffers.byHolders[static_cast<std::size_t>(holders)].weight;
            step.sixths = buffers.byHolders[static_cast<std::size_t>(holders)].sixths;
        } else {
            step.weight = model.GetPercentagePlayerHasCard(seat, *card);
            step.sixths = SixthsOf(step.weight);
        }
    }
}

void AISimulationSystem::TrickWalk::FillRulesFacts(Step& step, const Card& card) const {
    if (const HeartsRules* rules = result.Rules()) {
        const CardData& data = ReasonedDataOf(card);
        step.suit = data.Suit();
        step.rankValue = rules->GetRankValue(data.Rank());
        step.points = rules->GetPointsForCard(data);
    }
}

void AISimulationSystem::TrickWalk::Prepare(const KnowledgeList& lists,
                                            const KnowledgeRepresentationModel& /*model*/) {
    prepared = nullptr;
    toPrepare = &lists;
    if (counts != nullptr) {
        counts->ForgetShared();
    }
    // One bit per class of equal cards: a path holds a card when it holds one
    // that SameCard matches, and SameCard matches exactly the cards of one
    // class. The classes of a deck's cards fit the bits and serve decision
    // after decision; past the bits they are started over.
    if (classes.size() > 64) {
        classes.clear();
        classSlots.fill(0);
        ++buffers.classRound;
    }
    bitsValid = true;
}

void AISimulationSystem::TrickWalk::ReadPrepared(const KnowledgeList& lists,
                                                 const KnowledgeRepresentationModel& model) {
    prepared = &lists;
    preparedSteps.resize(lists.size());
    bool pastDecidingSeat = false;
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const auto& entry = lists[k];
        std::vector<Step>& read = preparedSteps[k];
        read.resize(entry.Cards.size());
        for (std::size_t i = 0; i < entry.Cards.size(); ++i) {
            StepOf(read[i], entry.Cards[i], entry.PlayerID, pastDecidingSeat, model);
        }
        pastDecidingSeat = pastDecidingSeat || entry.PlayerID == playerID;
    }
}

AISimulationResult& AISimulationSystem::SimulatePass(AISimulationResult& result,
                                                     const AIGameView& game,
                                                     const KnowledgeRepresentationModel& model,
                                                     int leadPlayerID, int playerID) const {
    const std::vector<Card*> candidates = model.GetCardsForPlayer(playerID);
    result.SetPlayerAndTrickIDs(leadPlayerID, game.PlayerCount());
    result.CacheDataForPass(candidates);
    for (Card* card : candidates) {
        const AISimulationTreeNode& node = result.AddRootNode(card);
        result.AddFinalTreeNodeForPass(card, node);
    }
    return result;
}

AISimulationResult& AISimulationSystem::SimulateTrick(AISimulationResult& result,
                                                      const AIGameView& game,
                                                      const KnowledgeRepresentationModel& model,
                                                      int leadPlayerID, int playerID,
                                                      bool knowledgeCheat) const {
    if (leadPlayerID < 0) {
        // Nobody has played yet: the deciding seat is the one to lead.
        leadPlayerID = playerID;
    }
    const bool isFirstTrick = game.IsFirstTrick();
    const bool isHeartsBroken = game.IsHeartsBroken();
    const int handSize = model.GetNumberOfCards(playerID);
    result.SetPlayerAndTrickIDs(leadPlayerID, game.PlayerCount());

    Scratch& scratch = scratch_.Get();
    KnowledgeList& lists = scratch.lists;
    const bool trickUnderWay = FillByCardsPlayed(game, model, leadPlayerID, knowledgeCheat, lists);
    if (lists.empty()) {
        return result;
    }
    const bool decidingSeatLeads = playerID == leadPlayerID;
    if (handSize > reduceKnowledgeThreshold && decidingSeatLeads && !knowledgeCheat &&
        ReduceInto(lists, handSize, scratch.reduced)) {
        std::swap(lists, scratch.reduced);
    }
    if (trickUnderWay) {
        scratch.leads.assign(lists.front().Cards.begin(), lists.front().Cards.end());
    } else {
        FillFilteredKnowledgeForLeadPlay(game, lists.front(), isFirstTrick, isHeartsBroken,
                                         scratch.leads);
    }
    const std::vector<Card*>& leads = scratch.leads;

    if (decidingSeatLeads && leads.size() == 1) {
        Card* card = leads.front();
        result.SetCurrentChoices(leads);
        const AISimulationTreeNode& node = result.AddRootNode(card);
        result.AddFinalTreeNodeForPlay(card, node, {card});
        return result;
    }
    TrickWalk walk(result, playerID, scratch.walk);
    walk.counts = &scratch.counts;
    walk.Prepare(lists, model);
    result.Tree().ReserveChildren(result.GetRootNode(), leads.size());
    KnowledgeList& following = scratch.following;
    SureSuits sure(model);
    // Under the plain rules the later seats' cards depend on the led suit
    // alone, and the leads come suit by suit.
    const bool bySuit = game.Rules().FollowsByTheBaseRule();
    const SuitData* narrowedFor = nullptr;
    for (Card* lead : leads) {
        const SuitData* ledSuit = ReasonedDataOf(*lead).Suit();
        std::uint64_t changed = 0;
        if (!bySuit || narrowedFor == nullptr || ledSuit != narrowedFor) {
            changed = NarrowAfterLeadPlay(game, model, lists, lead, playerID, isFirstTrick,
                                          isHeartsBroken, knowledgeCheat, following, &sure);
            narrowedFor = ledSuit;
        }
        AISimulationTreeNode& node = result.AddPlayNode(result.GetRootNode(), lead);
        Card* simulatedCard = nullptr;
        if (decidingSeatLeads) {
            simulatedCard = lead;
            result.CacheDataForTrick(lead, leads);
        }
        walk.Start(following, lead, model, changed);
        // The lead is at or before the deciding seat's position, so it weighs 1.
        walk.Push(lead, walk.leadStep);
        if (following.size() > 1) {
            Simulate(walk, 1, node, simulatedCard);
        }
    }
    return result;
}

void AISimulationSystem::Simulate(TrickWalk& walk, std::size_t entry, AISimulationTreeNode& node,
                                  Card* simulatedCard) const {
    const FilteredKnowledge& knowledge = (*walk.entries)[entry];
    const bool last = entry + 1 == walk.entries->size();
    const bool decidingSeat = knowledge.PlayerID == walk.playerID;
    AISimulationResult& result = walk.result;
    const std::vector<TrickWalk::Step>& steps = walk.steps[entry];

    if (decidingSeat && !last && knowledge.Cards.size() == 1) {
        // A forced card: scored on the trick as far as it goes.
        Card* card = knowledge.Cards.front();
        result.SetCurrentChoices(knowledge.Cards);
        AISimulationTreeNode& child = result.AddPlayNode(node, card);
        walk.Push(card, steps.front());
        result.CacheDataForTrick(card, knowledge.Cards);
        walk.Score(card, child);
        walk.Pop();
        return;
    }
    result.Tree().ReserveChildren(node, knowledge.Cards.size());
    if (last) {
        // Most nodes are leaves: the last card takes its slot in the trick
        // in turn, and the trick is followed to its end without a push each.
        const TrickWalk::Outcome& from = walk.Current();
        const auto size = static_cast<float>(walk.depth + 1);
        walk.trick.push_back(nullptr);
        if (!decidingSeat && simulatedCard != nullptr && !result.RecordsPlayTree()) {
            ScoreLastCards(walk, entry, simulatedCard);
            walk.trick.pop_back();
            return;
        }
        for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
            Card* card = knowledge.Cards[i];
            const TrickWalk::Step& step = steps[i];
            if (walk.PathHolds(card, step)) {
                continue;
            }
            walk.trick.back() = card;
            if (decidingSeat) {
                result.CacheDataForTrick(card, knowledge.Cards);
            }
            AISimulationTreeNode& child = result.AddPlayNode(node, card);
            Card* scored = decidingSeat ? card : simulatedCard;
            if (scored == nullptr) {
                continue;
            }
            const bool wins =
                walk.depth == 0 || (step.suit == from.suit && step.rankValue >= from.bestValue);
            const int winner = wins ? static_cast<int>(walk.depth) : from.winner;
            const float weight = (from.weightSum + step.weight) / size;
            result.AddFinalTreeNodeForPlay(scored, child, walk.trick, weight, winner,
                                           from.points + step.points);
        }
        walk.trick.pop_back();
        return;
    }
    if (!decidingSeat && simulatedCard != nullptr && !result.RecordsPlayTree() &&
        std::none_of(
            walk.entries->begin() + static_cast<std::ptrdiff_t>(entry + 1), walk.entries->end(),
            [&](const FilteredKnowledge& later) { return later.PlayerID == walk.playerID; }) &&
        result.OutcomeDecidesPlayScore(simulatedCard) &&
        (entry + 2 == walk.entries->size() ? ScoreLaterSeats(walk, entry, simulatedCard, true) ||
                                                 ScoreLastTwoCards(walk, entry, simulatedCard)
                                           : ScoreLaterSeats(walk, entry, simulatedCard))) {
        return;
    }
    for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
        Card* card = knowledge.Cards[i];
        if (walk.PathHolds(card, steps[i])) {
            continue;
        }
        walk.Push(card, steps[i]);
        if (decidingSeat) {
            result.CacheDataForTrick(card, knowledge.Cards);
        }
        AISimulationTreeNode& child = result.AddPlayNode(node, card);
        Simulate(walk, entry + 1, child, decidingSeat ? card : simulatedCard);
        walk.Pop();
    }
}

namespace {

// The completions of one candidate that share an outcome: their number, the
// sum of their weights' later terms in sixths, and one card of the group.
struct OutcomeGroup {
    bool wins = false;
    bool carries = false;
    std::uint64_t watched = 0;
    int count = 0;
    long sixths = 0;
    std::size_t first = 0;
    std::size_t second = 0;
};

// A card's outcome among at most a handful: whether it takes the trick,
// whether the trick then carries points, and the watched card it is.
template <std::size_t N>
OutcomeGroup* GroupOf(std::array<OutcomeGroup, N>& groups, std::size_t& count, bool wins,
                      bool carries, std::uint64_t watched, std::size_t index) {
    for (std::size_t g = 0; g < count; ++g) {
        if (groups[g].wins == wins && groups[g].carries == carries &&
            groups[g].watched == watched) {
            return &groups[g];
        }
    }
    if (count == N) {
        return nullptr;
    }
    groups[count] = OutcomeGroup{wins, carries, watched, 0, 0, index, index};
    return &groups[count++];
}

constexpr std::size_t maxOutcomeGroups = 16;

}  // namespace

void AISimulationSystem::ScoreLastCards(TrickWalk& walk, std::size_t entry, Card* scored) const {
    // Most completions of a decision end here, all for the same candidate.
    // The last card decides only whether it takes the trick, what it adds
    // to the points and whether it is a card the scorers look for, so while
    // the scorers read no more than that the cards are grouped by outcome
    // and each group is scored once.
    AISimulationResult& result = walk.result;
    const FilteredKnowledge& knowledge = (*walk.entries)[entry];
    const std::vector<TrickWalk::Step>& steps = walk.steps[entry];
    const TrickWalk::Outcome& from = walk.Current();
    const auto size = static_cast<float>(walk.depth + 1);
    const int position = static_cast<int>(walk.depth);
    auto wins = [&](const TrickWalk::Step& step) {
        return walk.depth == 0 || (step.suit == from.suit && step.rankValue >= from.bestValue);
    };
    auto scoreOf = [&](std::size_t i) {
        const TrickWalk::Step& step = steps[i];
        walk.trick.back() = knowledge.Cards[i];
        const int winner = wins(step) ? position : from.winner;
        const int points = from.points + step.points;
        const float* known = result.KnownPlayScore(scored, walk.trick, winner, points);
        return known != nullptr ? *known : result.ScorePlay(scored, walk.trick, winner, points);
    };

    bool grouped = result.OutcomeDecidesPlayScore(scored);
    if (grouped) {
        walk.Watch(scored);
        grouped = walk.watchByBits;
    }
    if (grouped && walk.bitsValid && walk.watchMask == 0) {
        // No watched card: a card's group is whether it takes the trick and
        // whether the trick then carries points, summed by that key, the
        // cards the path holds under a key of their own that is never
        // scored; the groups are scored in the order they were met.
        constexpr std::size_t heldKey = 4;
        constexpr std::size_t keys = heldKey + 1;
        std::array<int, keys> counts{};
        std::array<long, keys> sixths{};
        std::array<std::size_t, keys> firsts{};
        std::array<std::uint8_t, keys> order{};
        std::size_t made = 0;
        std::uint32_t madeKeys = 0;
        const bool leads = walk.depth == 0;
        bool negative = false;
        for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
            const TrickWalk::Step& step = steps[i];
            const bool held = (from.held & step.bit) != 0;
            const bool wins =
                leads | ((step.suit == from.suit) & (step.rankValue >= from.bestValue));
            const bool carries = from.points + step.points > 0;
            const std::size_t key =
                held ? heldKey
                     : static_cast<std::size_t>(wins) | static_cast<std::size_t>(carries) << 1;
            negative |= !held & (step.sixths < 0);
            if (((madeKeys >> key) & 1u) == 0) {
                madeKeys |= 1u << key;
                firsts[key] = i;
                order[made++] = static_cast<std::uint8_t>(key);
            }
            counts[key] += 1;
            sixths[key] += step.sixths;
        }
        if ((madeKeys & ((1u << heldKey) - 1u)) == 0) {
            return;
        }
        AISimulationRewardValue& target = result.GetOrAddRewardValue(scored);
        AISimulationRewardValue sum = target;
        if (!negative) {
            for (std::size_t g = 0; g < made; ++g) {
                const std::size_t key = order[g];
                if (key == heldKey) {
                    continue;
                }
                const float weightSum = static_cast<float>(counts[key]) * from.weightSum +
                                        static_cast<float>(sixths[key]) / 6.0f;
                sum.AddValues(scoreOf(firsts[key]) * weightSum / size, counts[key]);
            }
        } else {
            for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
                const TrickWalk::Step& step = steps[i];
                if ((from.held & step.bit) != 0) {
                    continue;
                }
                sum.AddValue(scoreOf(i) * ((from.weightSum + step.weight) / size));
            }
        }
        target = sum;
        return;
    }
    std::array<OutcomeGroup, maxOutcomeGroups> groups{};
    std::size_t groupCount = 0;
    bool any = false;
    for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
        const TrickWalk::Step& step = steps[i];
        if (walk.PathHolds(knowledge.Cards[i], step)) {
            continue;
        }
        any = true;
        if (!grouped) {
            break;
        }
        OutcomeGroup* group =
            step.sixths >= 0 ? GroupOf(groups, groupCount, wins(step),
                                       from.points + step.points > 0, step.bit & walk.watchMask, i)
                             : nullptr;
        if (group == nullptr) {
            grouped = false;
            break;
        }
        group->count += 1;
        group->sixths += step.sixths;
    }
    if (!any) {
        return;
    }
    AISimulationRewardValue& target = result.GetOrAddRewardValue(scored);
    AISimulationRewardValue sum = target;
    if (grouped) {
        for (std::size_t g = 0; g < groupCount; ++g) {
            const OutcomeGroup& group = groups[g];
            const float weightSum = static_cast<float>(group.count) * from.weightSum +
                                    static_cast<float>(group.sixths) / 6.0f;
            sum.AddValues(scoreOf(group.first) * weightSum / size, group.count);
        }
    } else {
        for (std::size_t i = 0; i < knowledge.Cards.size(); ++i) {
            const TrickWalk::Step& step = steps[i];
            if (walk.PathHolds(knowledge.Cards[i], step)) {
                continue;
            }
            const float weight = (from.weightSum + step.weight) / size;
            sum.AddValue(scoreOf(i) * weight);
        }
    }
    target = sum;
}

AISimulationSystem::OutcomeCount::Later AISimulationSystem::OutcomeCount::CountLater(
    const TrickWalk& walk, std::size_t entry, const SuitData* ledSuit, std::uint64_t held,
    const TrickState& start) {
    seatCount = walk.entries->size() - entry;
    ClearClassCards();
    pointsCarriedOnly = start.points >= 0;
    for (std::size_t k = 0; k < seatCount && pointsCarriedOnly; ++k) {
        for (const TrickWalk::Step& step : walk.steps[entry + k]) {
            pointsCarriedOnly = pointsCarriedOnly && step.points >= 0;
        }
    }
    filler = nullptr;
    for (std::size_t k = 0; k < seatCount; ++k) {
        Seat& seat = seats[k];
        seat.steps.clear();
        seat.kinds.clear();
        for (const TrickWalk::Step& step : walk.steps[entry + k]) {
            if (step.sixths < 0 || step.bit == 0) {
                return Later::Unusable;
            }
            if ((held & step.bit) != 0) {
                continue;
            }
            seat.steps.push_back(&step);
            ClassCards& ofClass =
                classCards[k][static_cast<std::size_t>(std::countr_zero(step.bit))];
            ofClass.cards += 1;
            ofClass.sixths += step.sixths;
            ofClass.any = &step;
            classesFilled[k] |= step.bit;
            if (filler == nullptr && (step.bit & walk.watchMask) == 0) {
                filler = (*walk.entries)[entry + k]
                             .Cards[static_cast<std::size_t>(&step - walk.steps[entry + k].data())];
            }
            const CardKind kind = KindOf(step, ledSuit, walk.MarksOf(step.bit));
            auto same = std::find_if(seat.kinds.begin(), seat.kinds.end(),
                                     [&](const CardKind& k) { return k.Alike(kind); });
            if (same == seat.kinds.end()) {
                seat.kinds.push_back(kind);
            } else {
                same->count += 1;
                same->sixths += kind.sixths;
            }
        }
        if (seat.steps.empty()) {
            // Every path runs out of cards here.
            return Later::RunsOut;
        }
    }
    if (filler == nullptr) {
        // Only watched cards: too few to be worth counting.
        return Later::Unusable;
    }
    watchedCards.fill(nullptr);
    for (std::size_t i = 0; i < walk.watchCount; ++i) {
        for (std::size_t k = 0; k < seatCount && watchedCards[i] == nullptr; ++k) {
            for (const TrickWalk::Step* step : seats[k].steps) {
                if (step->bit == walk.watchBits[i]) {
                    watchedCards[i] =
                        (*walk.entries)[entry + k]
                            .Cards[static_cast<std::size_t>(step - walk.steps[entry + k].data())];
                    break;
                }
            }
        }
    }

    if (start.best >= 0 && start.best < static_cast<int>(maxRanked)) {
        MergeRuns(std::uint64_t{1} << start.best);
    }

    const int firstPosition = static_cast<int>(walk.depth);
    TrickState first = start;
    first.points = PointsKey(start.points);
    outcomes.Clear();
    std::array<const std::vector<CardKind>*, maxSeats> positions{};
    for (std::size_t k = 0; k < seatCount; ++k) {
        positions[k] = &seats[k].kinds;
    }
    Count(positions, first, firstPosition, 1);

    // The completions where two or three seats play cards of one class.
    // Cards of one class have one rank and one point value, and of equal
    // ranks the later takes the trick, so the earlier ones of the class only
    // add their points: they count as no card, and the last of them as the
    // class's card with the points of all of them. Classes alike in rank and
    // points then count together, one pass for each set of seats.
    auto countLinked = [&](std::array<bool, maxSeats> linked, long long sign) {
        std::uint64_t common = ~std::uint64_t{0};
        std::size_t lastLinked = 0;
        int linkedCount = 0;
        for (std::size_t k = 0; k < seatCount; ++k) {
            if (linked[k]) {
                common &= classesFilled[k];
                lastLinked = k;
                ++linkedCount;
            }
        }
        if (common == 0) {
            return;
        }
        std::vector<CardKind>& kinds = linkedKinds;
        kinds.clear();
        for (std::uint64_t bits = common; bits != 0; bits &= bits - 1) {
            const std::uint64_t bit = bits & -bits;
            // Per linked seat, its cards of the class and their sixths.
            long long combinations = 1;
            std::array<long long, maxSeats> cards{};
            std::array<long long, maxSeats> sixths{};
            const TrickWalk::Step* any = nullptr;
            const auto index = static_cast<std::size_t>(std::countr_zero(bit));
            for (std::size_t k = 0; k < seatCount; ++k) {
                if (!linked[k]) {
                    continue;
                }
                const ClassCards& ofClass = classCards[k][index];
                cards[k] = ofClass.cards;
                sixths[k] = ofClass.sixths;
                any = ofClass.any;
                combinations *= cards[k];
            }
            CardKind kind = KindOf(*any, ledSuit, walk.MarksOf(bit));
            kind.points = PointsKey(any->points * linkedCount);
            kind.count = combinations;
            kind.sixths = 0;
            for (std::size_t k = 0; k < seatCount; ++k) {
                if (linked[k]) {
                    kind.sixths += sixths[k] * (combinations / cards[k]);
                }
            }
            auto same = std::find_if(kinds.begin(), kinds.end(),
                                     [&](const CardKind& known) { return known.Alike(kind); });
            if (same == kinds.end()) {
                kinds.push_back(kind);
            } else {
                same->count += kind.count;
                same->sixths += kind.sixths;
            }
        }
        for (std::size_t k = 0; k < seatCount; ++k) {
            positions[k] = !linked[k] ? &seats[k].kinds : k == lastLinked ? &kinds : &noCard;
        }
        Count(positions, first, firstPosition, sign);
    };
    for (std::size_t a = 0; a < seatCount; ++a) {
        for (std::size_t b = a + 1; b < seatCount; ++b) {
            std::array<bool, maxSeats> linked{};
            linked[a] = linked[b] = true;
            countLinked(linked, -1);
        }
    }
    if (seatCount == 3) {
        countLinked({true, true, true}, 2);
    }
    return Later::Counted;
}

void AISimulationSystem::OutcomeCount::MergeRuns(std::uint64_t keptApart) {
    std::array<std::uint64_t, maxSeats> ledRanks{};
    for (std::size_t k = 0; k < seatCount; ++k) {
        for (const CardKind& kind : seats[k].kinds) {
            if (kind.rank == CardKind::offSuit) {
                continue;
            }
            if (kind.rank < 0 || kind.rank >= static_cast<int>(maxRanked)) {
                return;
            }
            ledRanks[k] |= std::uint64_t{1} << kind.rank;
        }
    }
    for (std::size_t k = 0; k < seatCount; ++k) {
        std::uint64_t apart = keptApart;
        for (std::size_t j = 0; j < seatCount; ++j) {
            apart |= j != k ? ledRanks[j] : 0;
        }
        std::array<int, maxRanked> lowest{};
        bool merged = false;
        int previous = -1;
        for (std::uint64_t bits = ledRanks[k]; bits != 0; bits &= bits - 1) {
            const int rank = std::countr_zero(bits);
            const std::uint64_t between =
                previous < 0 ? ~std::uint64_t{0}
                             : (~std::uint64_t{0} >> (63 - rank)) & (~std::uint64_t{0} << previous);
            if ((between & apart) == 0) {
                lowest[static_cast<std::size_t>(rank)] = lowest[static_cast<std::size_t>(previous)];
                merged = true;
            } else {
                lowest[static_cast<std::size_t>(rank)] = rank;
            }
            previous = rank;
        }
        if (!merged) {
            continue;
        }
        std::vector<CardKind>& kinds = seats[k].kinds;
        for (CardKind& kind : kinds) {
            if (kind.rank != CardKind::offSuit) {
                kind.rank = lowest[static_cast<std::size_t>(kind.rank)];
            }
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            for (std::size_t j = i + 1; j < kinds.size();) {
                if (kinds[j].Alike(kinds[i])) {
                    kinds[i].count += kinds[j].count;
                    kinds[i].sixths += kinds[j].sixths;
                    kinds.erase(kinds.begin() + static_cast<std::ptrdiff_t>(j));
                } else {
                    ++j;
                }
            }
        }
    }
}

const AISimulationSystem::OutcomeCount::RankTable* AISimulationSystem::OutcomeCount::RankTableFor(
    const TrickWalk& walk, std::size_t entry, const SuitData* suit, std::uint64_t held) {
    const std::size_t seats = walk.entries->size() - entry;
    auto matches = [&](const RankTable& table) {
        if (table.entry != entry || table.depth != walk.depth || table.suit != suit ||
            table.watchCount != walk.watchCount || (held & table.laterBits) != table.held ||
            !std::equal(table.watchBits.begin(), table.watchBits.begin() + walk.watchCount,
                        walk.watchBits.begin())) {
            return false;
        }
        if (table.lists == walk.listsMade) {
            return true;
        }
        for (std::size_t k = 0; k < seats; ++k) {
            const FilteredKnowledge& later = (*walk.entries)[entry + k];
            if (table.players[k] != later.PlayerID || table.cards[k] != later.Cards) {
                return false;
            }
        }
        return true;
    };
    for (std::size_t i = 0; i < rankTableCount; ++i) {
        if (matches(rankTables[i])) {
            rankTables[i].lists = walk.listsMade;
            return rankTables[i].usable ? &rankTables[i] : nullptr;
        }
    }
    RankTable& table = rankTables[nextRankTable];
    nextRankTable = (nextRankTable + 1) % rankTableSlots;
    rankTableCount = std::max(rankTableCount, nextRankTable == 0 ? rankTableSlots : nextRankTable);
    table.entry = entry;
    table.lists = walk.listsMade;
    table.depth = walk.depth;
    table.suit = suit;
    table.watchCount = walk.watchCount;
    std::copy(walk.watchBits.begin(), walk.watchBits.begin() + walk.watchCount,
              table.watchBits.begin());
    for (std::size_t k = 0; k < seats; ++k) {
        const FilteredKnowledge& later = (*walk.entries)[entry + k];
        table.players[k] = later.PlayerID;
        table.cards[k].assign(later.Cards.begin(), later.Cards.end());
    }
    BuildRankTable(walk, table, held);
    return table.usable ? &table : nullptr;
}

void AISimulationSystem::OutcomeCount::BuildRankTable(const TrickWalk& walk, RankTable& table,
                                                      std::uint64_t held) {
    table.usable = false;
    table.runsOut = false;
    const std::size_t seats = walk.entries->size() - table.entry;
    table.seatCount = seats;
    table.filler = nullptr;
    table.watchedCards.fill(nullptr);
    const SuitData* const ledSuit = table.suit;
    const std::uint64_t unwatched = ~walk.watchMask;
    std::uint64_t free = 0;
    std::uint64_t pointBits = 0;
    std::uint64_t ledBits = 0;
    // The classes of every later card, gathered on the way; a table given
    // up early still needs them all to be told from the next one.
    std::uint64_t laterBits = 0;
    // The place of the first card that is none of the watched ones.
    constexpr std::uint32_t noCard = ClassFacts::noCard;
    std::uint32_t fillerAt = noCard;
    const auto keepClasses = [&](std::size_t from) {
        for (std::size_t k = from; k < seats; ++k) {
            for (const TrickWalk::Step& step : walk.steps[table.entry + k]) {
                laterBits |= step.bit;
            }
        }
        table.laterBits = laterBits;
        table.held = held & laterBits;
    };
    for (std::size_t k = 0; k < seats; ++k) {
        const std::vector<TrickWalk::Step>& steps = walk.steps[table.entry + k];
        const auto shift = static_cast<std::uint32_t>(3 * k);
        std::uint64_t seatBits = 0;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const TrickWalk::Step& step = steps[i];
            const std::uint64_t bit = step.bit;
            laterBits |= bit;
            // A chance of no whole sixths or a card below no points is left
            // to the states, which handle them.
            if ((static_cast<unsigned>(step.sixths) > 6u) | (bit == 0) | (step.points < 0)) {
                keepClasses(k);
                return;
            }
            if ((held & bit) != 0) {
                continue;
            }
            if ((seatBits & bit) != 0) {
                // Two equal cards in one seat's list: counted per class, not
                // per card, here.
                keepClasses(k);
                return;
            }
            seatBits |= bit;
            ClassFacts& facts = classFacts[static_cast<std::size_t>(std::countr_zero(bit))];
            if ((free & bit) == 0) {
                free |= bit;
                facts.shareKey = 0;
                facts.own = 0;
                facts.rank = step.rankValue;
                facts.first = static_cast<std::uint32_t>(k << 16 | i);
                // Masks, not choices: the compiler would branch on these,
                // which fall either way class by class.
                pointBits |= bit & (std::uint64_t{0} - static_cast<std::uint64_t>(step.points > 0));
                ledBits |=
                    bit & (std::uint64_t{0} - static_cast<std::uint64_t>(step.suit == ledSuit));
                if (fillerAt == noCard && (bit & unwatched) != 0) {
                    fillerAt = facts.first;
                }
            }
            facts.shareKey |= static_cast<std::uint32_t>(step.sixths + 1) << shift;
        }
        if (seatBits == 0) {
            // Every path runs out of cards here.
            keepClasses(k + 1);
            table.usable = true;
            table.runsOut = true;
            return;
        }
    }
    table.laterBits = laterBits;
    table.held = held & laterBits;
    if (fillerAt == noCard) {
        // Only watched cards: too few to be worth counting.
        return;
    }
    const auto cardAt = [&](std::uint32_t at) {
        return (*walk.entries)[table.entry + (at >> 16)].Cards[at & 0xFFFFu];
    };
    table.filler = cardAt(fillerAt);
    for (std::size_t w = 0; w < walk.watchCount; ++w) {
        if ((walk.watchBits[w] & free) != 0) {
            table.watchedCards[w] = cardAt(
                classFacts[static_cast<std::size_t>(std::countr_zero(walk.watchBits[w]))].first);
        }
    }

    // The mark bits: the points first, then each watched class the seats
    // may play.
    std::array<std::uint64_t, maxRankMarks> classesOfBit{};
    int markCount = 0;
    table.marksOfBit.fill(0);
    table.pointsBit = pointBits != 0;
    if (table.pointsBit) {
        classesOfBit[0] = pointBits;
        markCount = 1;
    }
    for (std::size_t w = 0; w < walk.watchCount; ++w) {
        if ((walk.watchBits[w] & free) == 0) {
            continue;
        }
        int bit = table.pointsBit ? 1 : 0;
        while (bit < markCount &&
               classesOfBit[static_cast<std::size_t>(bit)] != walk.watchBits[w]) {
            ++bit;
        }
        if (bit == markCount) {
            if (markCount == maxRankMarks) {
                return;
            }
            classesOfBit[static_cast<std::size_t>(markCount++)] = walk.watchBits[w];
        }
        table.marksOfBit[static_cast<std::size_t>(bit)] |= std::uint32_t{1} << w;
    }
    table.markCount = markCount;
    for (std::size_t set = 1; set < (std::size_t{1} << markCount); ++set) {
        table.marksOfSet[set] = table.marksOfSet[set & (set - 1)] |
                                table.marksOfBit[static_cast<std::size_t>(std::countr_zero(set))];
    }
    for (int bit = 0; bit < markCount; ++bit) {
        for (std::uint64_t bits = classesOfBit[static_cast<std::size_t>(bit)] & free; bits != 0;
             bits &= bits - 1) {
            classFacts[static_cast<std::size_t>(std::countr_zero(bits))].own |= 1u << bit;
        }
    }
    // The classes of other suits never take the trick: they only count for
    // every mark set holding their marks, so those of equal marks are summed
    // first and each sum is added to the sets once.
    const std::size_t markSets = std::size_t{1} << markCount;
    std::fill(offSuitByOwn.begin(), offSuitByOwn.begin() + static_cast<std::ptrdiff_t>(markSets),
              Sums{});
    std::uint32_t offSuitOwns = 0;
    for (std::uint64_t bits = free & ~ledBits; bits != 0; bits &= bits - 1) {
        const ClassFacts& facts = classFacts[static_cast<std::size_t>(std::countr_zero(bits))];
        offSuitByOwn[facts.own] += shares[facts.shareKey];
        offSuitOwns |= 1u << facts.own;
    }
    // The led classes in rank order: ranks that fit the bits are ordered
    // by them, any other set of ranks is sorted.
    std::size_t led = 0;
    std::uint64_t ledRankBits = 0;
    bool ranksInBits = true;
    for (std::uint64_t bits = free & ledBits; bits != 0; bits &= bits - 1) {
        const auto index = static_cast<std::size_t>(std::countr_zero(bits));
        ClassFacts& facts = classFacts[index];
        facts.share = shares[facts.shareKey];
        ledClasses[led++] = index;
        const auto rank = static_cast<unsigned>(facts.rank);
        if (rank >= 64u) {
            ranksInBits = false;
            continue;
        }
        const std::uint64_t rankBit = std::uint64_t{1} << rank;
        if ((ledRankBits & rankBit) != 0) {
            // Two led cards of one rank: the later would take the trick.
            return;
        }
        ledRankBits |= rankBit;
        classOfRank[rank] = static_cast<std::uint8_t>(index);
    }
    const auto ledBegin = ledClasses.begin();
    const auto ledEnd = ledClasses.begin() + static_cast<std::ptrdiff_t>(led);
    if (ranksInBits) {
        std::size_t at = 0;
        for (std::uint64_t bits = ledRankBits; bits != 0; bits &= bits - 1) {
            ledClasses[at++] = classOfRank[static_cast<std::size_t>(std::countr_zero(bits))];
        }
    } else {
        std::sort(ledBegin, ledEnd, [&](std::size_t a, std::size_t b) {
            return classFacts[a].rank < classFacts[b].rank;
        });
        if (std::adjacent_find(ledBegin, ledEnd, [&](std::size_t a, std::size_t b) {
                return classFacts[a].rank == classFacts[b].rank;
            }) != ledEnd) {
            return;
        }
    }
    table.ledRanks.resize(led);
    for (std::size_t i = 0; i < led; ++i) {
        table.ledRanks[i] = classFacts[ledClasses[i]].rank;
    }

    const std::size_t masks = std::size_t{1} << markCount;
    const std::size_t columns = seats + 1;
    // A candidate's best so far is the rank of a led card an earlier seat
    // may play: only the thresholds of those ranks are ever asked for.
    table.rowOf.assign(led + 1, -1);
    std::size_t rows = 0;
    // The asked ranks as bits, without a branch per card; threshold i holds
    // the ranks above the led rank i - 1 up to the led rank i.
    std::uint64_t asked = 0;
    bool askedOutside = !ranksInBits;
    const auto note = [&](const TrickWalk::Step& step) {
        const bool ofSuit = step.suit == table.suit;
        const auto rank = static_cast<unsigned>(step.rankValue);
        askedOutside = askedOutside || (ofSuit && rank >= 64u);
        asked |= ofSuit && rank < 64u ? std::uint64_t{1} << rank : 0;
    };
    note(walk.leadStep);
    for (std::size_t k = 0; k < table.entry; ++k) {
        for (const TrickWalk::Step& step : walk.steps[k]) {
            note(step);
        }
    }
    if (!askedOutside) {
        std::uint64_t below = 0;
        for (std::size_t i = 0; i <= led; ++i) {
            const std::uint64_t upTo =
                i < led ? ~std::uint64_t{0} >> (63 - table.ledRanks[i]) : ~std::uint64_t{0};
            if ((asked & upTo & ~below) != 0) {
                table.rowOf[i] = static_cast<int>(rows++);
            }
            below = upTo;
        }
    } else {
        const auto ask = [&](const TrickWalk::Step& step) {
            if (step.suit != table.suit) {
                return;
            }
            const auto threshold = static_cast<std::size_t>(
                std::lower_bound(table.ledRanks.begin(), table.ledRanks.end(), step.rankValue) -
                table.ledRanks.begin());
            if (table.rowOf[threshold] < 0) {
                table.rowOf[threshold] = static_cast<int>(rows++);
            }
        };
        ask(walk.leadStep);
        for (std::size_t k = 0; k < table.entry; ++k) {
            for (const TrickWalk::Step& step : walk.steps[k]) {
                ask(step);
            }
        }
    }
    table.tallies.assign(rows * masks * columns, Tally{});
    for (std::size_t marks = 0; marks < masks; ++marks) {
        sumsByMarks[marks] = Sums{};
        for (std::size_t k = 0; k < maxSeats; ++k) {
            taken[marks][k] = Tally{};
        }
    }
    // A class counts for every mark set that holds its own marks.
    const auto add = [&](const ClassFacts& facts) {
        for (std::size_t marks = facts.own; marks < masks; marks = (marks + 1) | facts.own) {
            sumsByMarks[marks] += facts.share;
        }
    };
    for (std::uint32_t owns = offSuitOwns; owns != 0; owns &= owns - 1) {
        const auto own = static_cast<std::size_t>(std::countr_zero(owns));
        for (std::size_t marks = own; marks < masks; marks = (marks + 1) | own) {
            sumsByMarks[marks] += offSuitByOwn[own];
        }
    }
    // Ascending: the earlier best stays when every later led card lies
    // below the threshold; a seat takes the trick with any led card from
    // the threshold up, which is all it takes with minus those below. Swept
    // for two seats or three, so every lane is read at a fixed place and no
    // seat past the table is worked on.
    const auto sweep = [&]<std::size_t S>() {
        static_assert(S == 2 || S == 3);
        // Every seat's card from the classes summed.
        const auto all = [](const Sums& s) {
            const long long n0 = s.n(0);
            const long long n1 = s.n(1);
            const long long w0 = s.w(0);
            const long long w1 = s.w(1);
            if constexpr (S == 2) {
                return Tally{n0 * n1 - s.n2(0), w0 * n1 + n0 * w1 - s.w2(0)};
            } else {
                const long long n2 = s.n(2);
                const long long w2 = s.w(2);
                return Tally{n0 * n1 * n2 - s.n2(0) * n2 - s.n2(1) * n1 - s.n2(2) * n0 + 2 * s.n3(),
                             w0 * n1 * n2 + n0 * w1 * n2 + n0 * n1 * w2 -
                                 (s.w2(0) * n2 + s.n2(0) * w2) - (s.w2(1) * n1 + s.n2(1) * w1) -
                                 (s.w2(2) * n0 + s.n2(2) * w0) + 2 * s.w3()};
            }
        };
        // Per seat, every other seat's card from the classes summed.
        const auto allBut = [](const Sums& s) {
            if constexpr (S == 2) {
                return std::array<Tally, S>{Tally{s.n(1), s.w(1)}, Tally{s.n(0), s.w(0)}};
            } else {
                return std::array<Tally, S>{PairOf<1, 2, 2>(s), PairOf<0, 2, 1>(s),
                                            PairOf<0, 1, 0>(s)};
            }
        };
        for (std::size_t i = 0; i <= led; ++i) {
            if (const int row = table.rowOf[i]; row >= 0) {
                for (std::size_t marks = 0; marks < masks; ++marks) {
                    Tally* at =
                        &table.tallies[(static_cast<std::size_t>(row) * masks + marks) * (S + 1)];
                    at[0] = all(sumsByMarks[marks]);
                    for (std::size_t k = 0; k < S; ++k) {
                        at[1 + k] = taken[marks][k];
                    }
                }
            }
            if (i == led) {
                break;
            }
            const ClassFacts& winning = classFacts[ledClasses[i]];
            // Per seat whether it holds the class (0 or 1) and its sixths,
            // as its share counts them: a seat without it adds nothing, with
            // no branch on which seats do.
            std::array<long long, S> holds{};
            std::array<long long, S> sixths{};
            for (std::size_t k = 0; k < S; ++k) {
                holds[k] = winning.share.n(k);
                sixths[k] = winning.share.w(k);
            }
            for (std::size_t marks = winning.own; marks < masks;
                 marks = (marks + 1) | winning.own) {
                const std::array<Tally, S> others = allBut(sumsByMarks[marks]);
                for (std::size_t k = 0; k < S; ++k) {
                    taken[marks][k].count += holds[k] * others[k].count;
                    taken[marks][k].sixths +=
                        holds[k] * (sixths[k] * others[k].count + others[k].sixths);
                }
            }
            add(winning);
        }
        for (std::size_t row = 0; row < rows; ++row) {
            for (std::size_t marks = 0; marks < masks; ++marks) {
                Tally* at = &table.tallies[(row * masks + marks) * (S + 1)];
                for (std::size_t k = 0; k < S; ++k) {
                    at[1 + k].count = taken[marks][k].count - at[1 + k].count;
                    at[1 + k].sixths = taken[marks][k].sixths - at[1 + k].sixths;
                }
            }
        }
        // From "no mark outside the set" to "exactly the set": per mark bit,
        // each set holding it takes out the same set without it.
        for (std::size_t row = 0; row < rows; ++row) {
            Tally* block = &table.tallies[row * masks * (S + 1)];
            for (std::size_t bit = 1; bit < masks; bit <<= 1) {
                for (std::size_t marks = bit; marks < masks; marks = (marks + 1) | bit) {
                    Tally* to = &block[marks * (S + 1)];
                    const Tally* from = &block[(marks ^ bit) * (S + 1)];
                    for (std::size_t k = 0; k < S + 1; ++k) {
                        to[k].count -= from[k].count;
                        to[k].sixths -= from[k].sixths;
                    }
                }
            }
        }
    };
    if (seats == 2) {
        sweep.template operator()<2>();
    } else if (seats == 3) {
        sweep.template operator()<3>();
    } else {
        return;
    }
    table.usable = true;
}

bool AISimulationSystem::ScoreLaterSeats(TrickWalk& walk, std::size_t entry, Card* scored,
                                         bool sharedOnly) const {
    // The seats after the deciding one only move the trick's outcome, and
    // the scorers read no more of it, so their completions are counted by
    // outcome. A card two seats may hold is never played twice on one
    // completion: every completion is counted, then those where two seats
    // play one card are taken out (and those where three do are given back
    // twice), all in whole numbers, so the counts and weights are exactly
    // the walk's. Candidates that leave the later seats the same cards share
    // one table counted in closed form; seats it cannot count (cards below
    // no points, chances of no whole sixths, many watched cards) are counted
    // for the candidate alone over their cards grouped by kind.
    AISimulationResult& result = walk.result;
    const TrickWalk::Outcome& from = walk.Current();
    const std::size_t seatCount = walk.entries->size() - entry;
    if (walk.depth == 0 || !walk.bitsValid || seatCount < 2 || seatCount > OutcomeCount::maxSeats ||
        from.suit == nullptr) {
        return false;
    }
    walk.Watch(scored);
    if (!walk.watchByBits) {
        return false;
    }
    OutcomeCount& count = *walk.counts;
    const std::uint32_t fromMarks = walk.MarksOf(from.held);
    const OutcomeCount::RankTable* table =
        from.points >= 0 ? count.RankTableFor(walk, entry, from.suit, from.held) : nullptr;
    // The table's outcomes for this candidate, or the states' below.
    auto& ranked = count.ranked;
    std::size_t rankedCount = 0;
    const OutcomeCount::Tally* row = nullptr;
    if (table != nullptr && !table->runsOut) {
        row = table->Row(static_cast<std::size_t>(
            std::lower_bound(table->ledRanks.begin(), table->ledRanks.end(), from.bestValue) -
            table->ledRanks.begin()));
        // A best no earlier card of the table's walk has: counted below.
        table = row != nullptr ? table : nullptr;
    }
    if (table != nullptr) {
        if (table->runsOut) {
            return true;
        }
        const bool fromCarries = from.points > 0;
        const std::size_t masks = std::size_t{1} << table->markCount;
        const std::size_t columns = table->seatCount + 1;
        // With points carried already, the later points change nothing: a
        // set without the points bit takes in its set with it.
        const std::size_t merged = fromCarries && table->pointsBit ? 1u : 0u;
        const std::size_t pointsMark = table->pointsBit ? 1u : 0u;
        for (std::size_t winner = 0; winner <= table->seatCount; ++winner) {
            const int winnerAt =
                winner == 0 ? from.winner : static_cast<int>(walk.depth + winner - 1);
            // Each set is written in turn and kept when it has completions,
            // with no branch on which have.
            const auto emit = [&](std::size_t marks, const OutcomeCount::Tally& tally) {
                TrickState& outcome = ranked[rankedCount];
                outcome.winner = winnerAt;
                outcome.points = fromCarries || (marks & pointsMark) != 0 ? 1 : 0;
                outcome.marks = fromMarks | table->marksOfSet[marks];
                outcome.count = tally.count;
                outcome.sixths = tally.sixths;
                rankedCount += tally.count > 0 ? 1u : 0u;
            };
            if (merged == 0) {
                for (std::size_t marks = 0; marks < masks; ++marks) {
                    emit(marks, row[marks * columns + winner]);
                }
                continue;
            }
            for (std::size_t marks = 0; marks < masks; marks += 2) {
                const OutcomeCount::Tally& without = row[marks * columns + winner];
                const OutcomeCount::Tally& with = row[(marks | 1u) * columns + winner];
                emit(marks,
                     OutcomeCount::Tally{without.count + with.count, without.sixths + with.sixths});
            }
        }
        if (rankedCount == 0) {
            return true;
        }
    }
    if (table == nullptr) {
        // Seats the table cannot count: a pass of their own for this
        // candidate, unless the caller has a cheaper one.
        if (sharedOnly) {
            return false;
        }
        const OutcomeCount::Later later =
            count.CountLater(walk, entry, from.suit, from.held,
                             TrickState{from.winner, from.bestValue, from.points, fromMarks, 1, 0});
        if (later != OutcomeCount::Later::Counted) {
            return later == OutcomeCount::Later::RunsOut;
        }
    }

    const std::span<const TrickState> outcomes =
        table != nullptr ? std::span<const TrickState>(ranked.data(), rankedCount)
                         : std::span<const TrickState>(count.outcomes.States());
    const bool any = std::any_of(outcomes.begin(), outcomes.end(),
                                 [](const TrickState& outcome) { return outcome.count > 0; });
    if (!any) {
        return true;
    }
    // Only the outcome and the watched cards are read: the watched cards an
    // outcome holds, and any other card, fill the trick.
    // The trick depends on the marks alone, and outcomes of equal marks
    // mostly follow each other: it is filled again only when they change.
    const std::size_t depth = walk.depth;
    bool filled = false;
    std::uint32_t filledMarks = 0;
    Card* const filler = table != nullptr ? table->filler : count.filler;
    const std::array<Card*, TrickWalk::maxWatched>& watchedCards =
        table != nullptr ? table->watchedCards : count.watchedCards;
    auto fillTrick = [&](std::uint32_t marks) {
        if (filled && filledMarks == marks) {
            return;
        }
        filled = true;
        filledMarks = marks;
        walk.trick.resize(depth + seatCount);
        std::size_t at = depth;
        for (std::uint32_t later = marks & ~fromMarks; later != 0; later &= later - 1) {
            walk.trick[at++] = watchedCards[static_cast<std::size_t>(std::countr_zero(later))];
        }
        // At most a seat or two: set one by one, not by the library's call.
        for (; at < depth + seatCount; ++at) {
            walk.trick[at] = filler;
        }
    };
    const auto size = static_cast<float>(depth + seatCount);
    AISimulationRewardValue& target = result.GetOrAddRewardValue(scored);
    AISimulationRewardValue sum = target;
    for (const TrickState& outcome : outcomes) {
        if (outcome.count <= 0) {
            continue;
        }
        fillTrick(outcome.marks);
        const float* known =
            result.KnownPlayScore(scored, walk.trick, outcome.winner, outcome.points);
        const float score =
            known != nullptr ? *known
                             : result.ScorePlay(scored, walk.trick, outcome.winner, outcome.points);
        const float weightSum = static_cast<float>(outcome.count) * from.weightSum +
                                static_cast<float>(outcome.sixths) / 6.0f;
        sum.AddValues(score * weightSum / size, static_cast<int>(outcome.count));
    }
    target = sum;
    walk.trick.resize(depth);
    return true;
}

bool AISimulationSystem::ScoreLastTwoCards(TrickWalk& walk, std::size_t entry, Card* scored) const {
    // The seat before the last: its cards that do not take the trick leave
    // the trick's winner and best card as they were, so those with the same
    // points (and the same watched card, if any) are one group, and the last
    // seat's cards are then grouped by outcome as on their own. A card both seats may hold is never
    // played twice on one completion, which the counts leave out card by card.
    AISimulationResult& result = walk.result;
    const std::vector<Card*>& firstCards = (*walk.entries)[entry].Cards;
    const std::vector<Card*>& lastCards = (*walk.entries)[entry + 1].Cards;
    const std::vector<TrickWalk::Step>& firstSteps = walk.steps[entry];
    const std::vector<TrickWalk::Step>& lastSteps = walk.steps[entry + 1];
    const TrickWalk::Outcome& from = walk.Current();
    if (walk.depth == 0 || !walk.bitsValid) {
        return false;
    }
    walk.Watch(scored);
    if (!walk.watchByBits) {
        return false;
    }
    const std::uint64_t watchMask = walk.watchMask;
    for (const std::vector<TrickWalk::Step>* list : {&firstSteps, &lastSteps}) {
        for (const TrickWalk::Step& step : *list) {
            if (step.sixths < 0) {
                return false;
            }
        }
    }
    auto wins = [](const TrickWalk::Outcome& state, const TrickWalk::Step& step) {
        return step.suit == state.suit && step.rankValue >= state.bestValue;
    };
    auto sixthsOf = [](const TrickWalk::Step& step) { return step.sixths; };
    // The first seat's card of each class; a class met twice in one list is
    // left to the walk card by card.
    std::array<std::int8_t, 64> firstOfClass;
    firstOfClass.fill(-1);
    for (std::size_t i = 0; i < firstCards.size(); ++i) {
        const std::uint64_t bit = firstSteps[i].bit;
        if (bit == 0 || firstCards.size() > 127) {
            return false;
        }
        std::int8_t& slot = firstOfClass[static_cast<std::size_t>(std::countr_zero(bit))];
        if (slot >= 0) {
            return false;
        }
        slot = static_cast<std::int8_t>(i);
    }

    // The first seat's cards that do not take the trick, by their points.
    struct Stay {
        int points = 0;
        std::uint64_t watched = 0;
        int count = 0;
        int sixths = 0;
        std::uint64_t bits = 0;
        std::size_t first = 0;
        std::size_t second = 0;
    };
    std::array<Stay, maxOutcomeGroups> stays{};
    std::size_t stayCount = 0;
    auto walkOnItsOwn = [&](std::size_t i) {
        walk.Push(firstCards[i], firstSteps[i]);
        walk.trick.push_back(nullptr);
        ScoreLastCards(walk, entry + 1, scored);
        walk.trick.pop_back();
        walk.Pop();
    };
    for (std::size_t i = 0; i < firstCards.size(); ++i) {
        const TrickWalk::Step& step = firstSteps[i];
        if (walk.PathHolds(firstCards[i], step)) {
            continue;
        }
        if (wins(from, step)) {
            // A new best card: its own walk.
            walkOnItsOwn(i);
            continue;
        }
        const std::uint64_t watched = step.bit & watchMask;
        std::size_t s = 0;
        while (s < stayCount && (stays[s].points != step.points || stays[s].watched != watched)) {
            ++s;
        }
        if (s == stayCount) {
            if (stayCount == maxOutcomeGroups) {
                // Never with the deck's point values; scored one by one.
                walkOnItsOwn(i);
                continue;
            }
            stays[stayCount++] = Stay{step.points, watched, 0, 0, 0, i, i};
        }
        if (stays[s].count == 1) {
            stays[s].second = i;
        }
        stays[s].count += 1;
        stays[s].sixths += sixthsOf(step);
        stays[s].bits |= step.bit;
    }
    if (stayCount == 0) {
        return true;
    }

    const auto size = static_cast<float>(walk.depth + 2);
    const int lastPosition = static_cast<int>(walk.depth + 1);
    walk.trick.push_back(nullptr);
    walk.trick.push_back(nullptr);
    for (std::size_t s = 0; s < stayCount; ++s) {
        const Stay& stay = stays[s];
        std::array<OutcomeGroup, maxOutcomeGroups> groups{};
        std::size_t groupCount = 0;
        bool grouped = true;
        for (std::size_t j = 0; j < lastCards.size() && grouped; ++j) {
            const TrickWalk::Step& step = lastSteps[j];
            if ((from.held & step.bit) != 0) {
                continue;
            }
            // The first seat's cards this one excludes: the same card.
            int count = stay.count;
            int firstSixths = stay.sixths;
            std::size_t partner = stay.first;
            if ((stay.bits & step.bit) != 0) {
                const auto same = static_cast<std::size_t>(
                    firstOfClass[static_cast<std::size_t>(std::countr_zero(step.bit))]);
                count -= 1;
                firstSixths -= sixthsOf(firstSteps[same]);
                if (count == 0) {
                    continue;
                }
                // A first card other than this one, for the scored trick.
                partner = same == stay.first ? stay.second : stay.first;
            }
            OutcomeGroup* group =
                GroupOf(groups, groupCount, wins(from, step),
                        from.points + stay.points + step.points > 0, step.bit & watchMask, j);
            if (group == nullptr) {
                grouped = false;
                break;
            }
            if (group->count == 0) {
                group->second = partner;
            }
            group->count += count;
            group->sixths += static_cast<long>(count) * sixthsOf(step) + firstSixths;
        }
        if (!grouped) {
            // Never with the deck's point values; every first card on its own.
            walk.trick.pop_back();
            walk.trick.pop_back();
            for (std::size_t i = 0; i < firstCards.size(); ++i) {
                const TrickWalk::Step& step = firstSteps[i];
                if (step.points == stay.points && (step.bit & watchMask) == stay.watched &&
                    !wins(from, step) && !walk.PathHolds(firstCards[i], step)) {
                    walkOnItsOwn(i);
                }
            }
            walk.trick.push_back(nullptr);
            walk.trick.push_back(nullptr);
            continue;
        }
        if (groupCount == 0) {
            continue;
        }
        AISimulationRewardValue& target = result.GetOrAddRewardValue(scored);
        AISimulationRewardValue sum = target;
        for (std::size_t g = 0; g < groupCount; ++g) {
            const OutcomeGroup& group = groups[g];
            const int winner = group.wins ? lastPosition : from.winner;
            const int points = from.points + stay.points + lastSteps[group.first].points;
            walk.trick[walk.depth] = firstCards[group.second];
            walk.trick[walk.depth + 1] = lastCards[group.first];
            const float* known = result.KnownPlayScore(scored, walk.trick, winner, points);
            const float score =
                known != nullptr ? *known : result.ScorePlay(scored, walk.trick, winner, points);
            const float weightSum = static_cast<float>(group.count) * from.weightSum +
                                    static_cast<float>(group.sixths) / 6.0f;
            sum.AddValues(score * weightSum / size, group.count);
        }
        target = sum;
    }
    walk.trick.pop_back();
    walk.trick.pop_back();
    return true;
}

AISimulationSystem::KnowledgeList AISimulationSystem::FilterByCardsPlayed(
    const AIGameView& game, const KnowledgeRepresentationModel& model, int leadPlayerID,
    bool knowledgeCheat) const {
    KnowledgeList lists;
    FillByCardsPlayed(game, model, leadPlayerID, knowledgeCheat, lists);
    return lists;
}

bool AISimulationSystem::FillByCardsPlayed(const AIGameView& game,
                                           const KnowledgeRepresentationModel& model,
                                           int leadPlayerID, bool knowledgeCheat,
                                           KnowledgeList& lists) {
    const int playerCount = std::max(game.PlayerCount(), 0);
    lists.resize(static_cast<std::size_t>(playerCount));
    bool leadPlayed = false;
    int seat = leadPlayerID;
    for (int position = 0; position < playerCount; ++position) {
        FilteredKnowledge& entry = lists[static_cast<std::size_t>(position)];
        entry.PlayerID = seat;
        entry.Cards.clear();
        game.AppendPlayedCards(seat, entry.Cards);
        if (!entry.Cards.empty()) {
            leadPlayed = leadPlayed || position == 0;
        } else if (knowledgeCheat) {
            game.AppendHandCards(seat, entry.Cards);
        } else {
            model.AppendCardsForPlayer(seat, entry.Cards);
        }
        seat = seat + 1 >= playerCount ? 0 : seat + 1;
    }
    return leadPlayed;
}

std::vector<Card*> AISimulationSystem::GetFilteredKnowledgeForLeadPlay(
    const AIGameView& game, const FilteredKnowledge& lead, bool isFirstTrick, bool isHeartsBroken) {
    std::vector<Card*> leads;
    FillFilteredKnowledgeForLeadPlay(game, lead, isFirstTrick, isHeartsBroken, leads);
    return leads;
}

void AISimulationSystem::FillFilteredKnowledgeForLeadPlay(const AIGameView& game,
                                                          const FilteredKnowledge& lead,
                                                          bool isFirstTrick, bool isHeartsBroken,
                                                          std::vector<Card*>& leads) {
    const HeartsRules& rules = game.Rules();
    if (rules.FollowsByTheBaseRule()) {
        leads.clear();
        rules.AppendBaseLeads(lead.Cards, isHeartsBroken, leads);
        return;
    }
    rules.GetValidChoices(lead.Cards, nullptr, isFirstTrick, isHeartsBroken, lead.PlayerID, leads);
}

AISimulationSystem::KnowledgeList AISimulationSystem::GetFilteredKnowledgeAfterLeadPlay(
    const AIGameView& game, const KnowledgeRepresentationModel& model, const KnowledgeList& lists,
    Card* leadCard, int playerID, bool isFirstTrick, bool isHeartsBroken, bool knowledgeCheat) {
    KnowledgeList narrowed;
    NarrowAfterLeadPlay(game, model, lists, leadCard, playerID, isFirstTrick, isHeartsBroken,
                        knowledgeCheat, narrowed);
    return narrowed;
}

bool AISimulationSystem::SureSuits::IsGuarenteedToHaveSuit(int playerID, const SuitData* suit) {
    std::size_t at = 0;
    while (at < count_ && suits_[at] != suit) {
        ++at;
    }
    if (static_cast<unsigned>(playerID) >= 64u || at == capacity) {
        return model_->IsGuarenteedToHaveSuit(playerID, suit);
    }
    if (at == count_) {
        suits_[count_++] = suit;
    }
    const std::uint64_t bit = std::uint64_t{1} << playerID;
    if ((asked_[at] & bit) == 0) {
        asked_[at] |= bit;
        sure_[at] |= model_->IsGuarenteedToHaveSuit(playerID, suit) ? bit : 0;
    }
    return (sure_[at] & bit) != 0;
}

std::uint64_t AISimulationSystem::NarrowAfterLeadPlay(const AIGameView& game,
                                                      const KnowledgeRepresentationModel& model,
                                                      const KnowledgeList& lists, Card* leadCard,
                                                      int playerID, bool isFirstTrick,
                                                      bool isHeartsBroken, bool knowledgeCheat,
                                                      KnowledgeList& narrowed, SureSuits* sure) {
    const HeartsRules& rules = game.Rules();
    const CardData& lead = ReasonedDataOf(*leadCard);
    const bool breaks = isHeartsBroken || rules.GetPointsForCard(lead) > 0;
    const bool plainRules = rules.FollowsByTheBaseRule();
    std::uint64_t changed = 0;
    const auto mark = [&changed](std::size_t i) { changed |= i < 64 ? std::uint64_t{1} << i : 0; };
    if (lists.size() > 64) {
        changed = ~std::uint64_t{0};
    }
    narrowed.resize(lists.size());
    // The cards of a narrowed entry are made here and kept only when they
    // differ: the leads of a decision narrow the same lists suit by suit.
    thread_local std::vector<Card*> made;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const FilteredKnowledge& entry = lists[i];
        FilteredKnowledge& out = narrowed[i];
        if (out.PlayerID != entry.PlayerID) {
            out.PlayerID = entry.PlayerID;
            mark(i);
        }
        // An opponent that may be void may play anything it may hold.
        const bool narrows =
            i > 0 && entry.Cards.size() > 1 &&
            (entry.PlayerID == playerID || knowledgeCheat ||
             (sure != nullptr ? sure->IsGuarenteedToHaveSuit(entry.PlayerID, lead.Suit())
                              : model.IsGuarenteedToHaveSuit(entry.PlayerID, lead.Suit())));
        if (!narrows) {
            if (out.Cards != entry.Cards) {
                out.Cards.assign(entry.Cards.begin(), entry.Cards.end());
                mark(i);
            }
            continue;
        }
        // As GetValidChoices filters.
        made.clear();
        if (plainRules) {
            rules.AppendBaseFollows(entry.Cards, lead.Suit(), isFirstTrick, made);
        } else {
            for (Card* card : entry.Cards) {
                if (rules.IsValidCardPlay(entry.Cards, card, leadCard, isFirstTrick, breaks,
                                          entry.PlayerID)) {
                    made.push_back(card);
                }
            }
        }
        if (made != out.Cards) {
            std::swap(made, out.Cards);
            mark(i);
        }
    }
    return changed;
}

std::vector<AISimulationSystem::ReducedCard*> AISimulationSystem::GetPlayerTotalCardPool(
    std::vector<ReducedCard>& pool, int playerID) {
    std::vector<ReducedCard*> cards;
    for (ReducedCard& card : pool) {
        if (std::find(card.players.begin(), card.players.end(), playerID) != card.players.end()) {
            cards.push_back(&card);
        }
    }
    return cards;
}

std::vector<AISimulationSystem::ReducedCard*> AISimulationSystem::GetPlayerGuarenteedCardPool(
    std::vector<ReducedCard>& pool, int playerID) {
    std::vector<ReducedCard*> cards;
    for (ReducedCard& card : pool) {
        if (card.players.size() == 1 && card.players.front() == playerID) {
            cards.push_back(&card);
        }
    }
    return cards;
}

void AISimulationSystem::ClearKnowledge(std::vector<ReducedCard>& pool, const KnowledgeList& lists,
                                        int handSize) {
    // As GetPlayerTotalCardPool would answer, counted in place: this runs
    // once for every card dealt out.
    auto mayHold = [](const ReducedCard& card, int playerID) {
        return std::find(card.players.begin(), card.players.end(), playerID) != card.players.end();
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (const FilteredKnowledge& list : lists) {
            const auto count = static_cast<int>(std::count_if(
                pool.begin(), pool.end(),
                [&](const ReducedCard& card) { return mayHold(card, list.PlayerID); }));
            if (count != 1 && count != handSize) {
                continue;
            }
            // Narrowing a card to this seat leaves it among the seat's cards.
            for (ReducedCard& card : pool) {
                if (mayHold(card, list.PlayerID) && card.players.size() > 1) {
                    card.players = {list.PlayerID};
                    changed = true;
                }
            }
        }
    }
}

std::vector<const AISimulationSystem::FilteredKnowledge*>
AISimulationSystem::GetNonReducedKnowledge(const KnowledgeList& lists, int handSize) {
    std::vector<const FilteredKnowledge*> open;
    for (const FilteredKnowledge& list : lists) {
        const auto count = static_cast<int>(list.Cards.size());
        if (count != 1 && count != handSize) {
            open.push_back(&list);
        }
    }
    return open;
}

namespace {

// The bits set in a word, summed in lanes: the build targets no popcount
// instruction, and the deal-out counts a seat's cards after every change,
// where the library's call costs more than the sums.
constexpr int CountBits(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}
static_assert(CountBits(0) == 0 && CountBits(~std::uint64_t{0}) == 64 && CountBits(0x8001) == 2);

// The deal-out with each seat's possible cards as one bit per card of the
// pool: counting a seat's cards and finding the shared ones are then a few
// word operations, where the deal-out asks them again after every card.
// mayHold: bit p of entry li for each pool card p list li holds.
constexpr std::size_t maxDealtEntries = 16;
template <class Pool>
void DealOutOnCardBits(const AISimulationSystem::KnowledgeList& lists, const Pool& pool,
                       int handSize, std::array<std::uint64_t, maxDealtEntries>& mayHold,
                       AISimulationSystem::KnowledgeList& reduced) {
    constexpr std::size_t maxEntries = maxDealtEntries;
    const std::size_t seats = lists.size();
    // The cards more than one seat may hold, kept up to date after every
    // change: the deal-out asks for them far more often than it changes them.
    auto sharedCards = [&]() {
        std::uint64_t once = 0;
        std::uint64_t twice = 0;
        for (std::size_t li = 0; li < seats; ++li) {
            twice |= once & mayHold[li];
            once |= mayHold[li];
        }
        return twice;
    };
    std::uint64_t shared = sharedCards();
    auto fillsHand = [&](std::size_t li) { return CountBits(mayHold[li] & ~shared) == handSize; };
    auto removeFromShared = [&](std::size_t li) {
        mayHold[li] &= ~shared;
        shared = sharedCards();
    };
    // Narrowing a card to one seat takes it from every other seat, and so
    // from the shared cards: the others' shared cards stay as they were.
    auto giveOnly = [&](std::size_t li, std::uint64_t cards) {
        for (std::size_t other = 0; other < seats; ++other) {
            if (other != li) {
                mayHold[other] &= ~cards;
            }
        }
        shared &= ~cards;
    };
    auto clearKnowledge = [&]() {
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t li = 0; li < seats; ++li) {
                // A seat without shared cards has nothing to give, whatever it counts.
                const std::uint64_t cards = mayHold[li] & shared;
                if (cards == 0) {
                    continue;
                }
                const int count = CountBits(mayHold[li]);
                if (count != 1 && count != handSize) {
                    continue;
                }
                giveOnly(li, cards);
                changed = true;
            }
        }
    };
    for (std::size_t li = 0; li < seats; ++li) {
        if (fillsHand(li)) {
            removeFromShared(li);
        }
    }
    clearKnowledge();

    // In pool order; a card leaves the shared ones but never joins them,
    // so the next is the lowest shared one past the last.
    for (std::uint64_t ahead = shared; (ahead &= shared) != 0; ahead &= ahead - 1) {
        const std::uint64_t card = ahead & (~ahead + 1);
        // Bytes: cleared on every shared card, so kept small.
        std::array<std::uint8_t, maxEntries> holders{};
        int count = 0;
        for (std::size_t li = 0; li < seats; ++li) {
            if ((mayHold[li] & card) != 0) {
                holders[static_cast<std::size_t>(count++)] = static_cast<std::uint8_t>(li);
            }
        }
        const std::size_t chosen =
            holders[static_cast<std::size_t>(platform::Random::Range(0, count))];
        giveOnly(chosen, card);
        if (fillsHand(chosen)) {
            removeFromShared(chosen);
        }
        clearKnowledge();
    }

    reduced.resize(seats);
    for (std::size_t li = 0; li < seats; ++li) {
        reduced[li].PlayerID = lists[li].PlayerID;
        reduced[li].Cards.clear();
        for (std::uint64_t bits = mayHold[li]; bits != 0; bits &= bits - 1) {
            reduced[li].Cards.push_back(
                pool[static_cast<std::size_t>(std::countr_zero(bits))].card);
        }
    }
}

}  // namespace

AISimulationSystem::KnowledgeList AISimulationSystem::ReduceFilteredKnowledge(
    const KnowledgeList& lists, int handSize) const {
    KnowledgeList reduced;
    if (!ReduceInto(lists, handSize, reduced)) {
        return lists;
    }
    return reduced;
}

bool AISimulationSystem::ReduceInto(const KnowledgeList& lists, int handSize,
                                    KnowledgeList& reduced) {
    // As GetNonReducedKnowledge finds, without listing them.
    if (std::none_of(lists.begin(), lists.end(), [handSize](const FilteredKnowledge& list) {
            const auto count = static_cast<int>(list.Cards.size());
            return count != 1 && count != handSize;
        })) {
        return false;
    }
    // The same deal-out as over ReducedCard lists (GetPlayerTotalCardPool,
    // GetPlayerGuarenteedCardPool, ClearKnowledge), with each card's possible
    // holders as a bit per entry of lists: the holders were added in list
    // order and keep it, so the k-th holder of a card is its k-th bit.
    constexpr std::size_t maxEntries = 16;
    if (lists.size() > maxEntries) {
        return false;
    }
    using Holders = std::uint16_t;
    struct PoolCard {
        Card* card = nullptr;
        Holders holders = 0;
    };
    // Kept from call to call: every lead with a long hand deals out again.
    thread_local std::vector<PoolCard> pool;
    pool.clear();
    // The pool's cards by their address, so each list's card finds its
    // record in a probe or two; past the table's reach they are searched.
    constexpr std::size_t slotCount = 256;
    std::array<std::int16_t, slotCount> slots;
    slots.fill(-1);
    auto find = [&](Card* card) -> PoolCard* {
        std::size_t at = static_cast<std::size_t>(
                             (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(card)) *
                              0x9E3779B97F4A7C15ull) >>
                             56) &
                         (slotCount - 1);
        while (slots[at] >= 0) {
            PoolCard& known = pool[static_cast<std::size_t>(slots[at])];
            if (known.card == card) {
                return &known;
            }
            at = (at + 1) & (slotCount - 1);
        }
        if (pool.size() < slotCount / 2) {
            slots[at] = static_cast<std::int16_t>(pool.size());
            return nullptr;
        }
        const auto it = std::find_if(pool.begin(), pool.end(),
                                     [card](const PoolCard& entry) { return entry.card == card; });
        return it == pool.end() ? nullptr : &*it;
    };
    // Each list's cards as bits of the pool as well, for the deal-out on
    // bits: a pool of up to 64 cards, which is every deck's.
    std::array<std::uint64_t, maxDealtEntries> mayHold{};
    for (std::size_t li = 0; li < lists.size(); ++li) {
        const auto bit = static_cast<Holders>(1u << li);
        for (Card* card : lists[li].Cards) {
            std::size_t p = pool.size();
            if (PoolCard* known = find(card)) {
                known->holders = static_cast<Holders>(known->holders | bit);
                p = static_cast<std::size_t>(known - pool.data());
            } else {
                pool.push_back({card, bit});
            }
            if (p < 64) {
                mayHold[li] |= std::uint64_t{1} << p;
            }
        }
    }
    if (pool.size() <= 64) {
        DealOutOnCardBits(lists, pool, handSize, mayHold, reduced);
        return true;
    }
    auto shared = [](Holders holders) { return (holders & (holders - 1)) != 0; };
    auto fillsHand = [&](Holders bit) {
        const auto sure = std::count_if(
            pool.begin(), pool.end(), [bit](const PoolCard& card) { return card.holders == bit; });
        return static_cast<int>(sure) == handSize;
    };
    auto removeFromShared = [&](Holders bit) {
        for (PoolCard& card : pool) {
            if (shared(card.holders)) {
                card.holders = static_cast<Holders>(card.holders & ~bit);
            }
        }
    };
    auto clearKnowledge = [&]() {
        bool changed = true;
        while (changed) {
            changed = false;
            for (std::size_t li = 0; li < lists.size(); ++li) {
                const auto bit = static_cast<Holders>(1u << li);
                const auto count = static_cast<int>(std::count_if(
                    pool.begin(), pool.end(),
                    [bit](const PoolCard& card) { return (card.holders & bit) != 0; }));
                if (count != 1 && count != handSize) {
                    continue;
                }
                for (PoolCard& card : pool) {
                    if ((card.holders & bit) != 0 && shared(card.holders)) {
                        card.holders = bit;
                        changed = true;
                    }
                }
            }
        }
    };
    for (std::size_t li = 0; li < lists.size(); ++li) {
        const auto bit = static_cast<Holders>(1u << li);
        if (fillsHand(bit)) {
            removeFromShared(bit);
        }
    }
    clearKnowledge();

    for (PoolCard& card : pool) {
        if (!shared(card.holders)) {
            continue;
        }
        const int count = CountBits(card.holders);
        int pick = platform::Random::Range(0, count);
        Holders chosen = card.holders;
        while (pick-- > 0) {
            chosen = static_cast<Holders>(chosen & (chosen - 1));
        }
        chosen = static_cast<Holders>(chosen & -chosen);
        card.holders = chosen;
        if (fillsHand(chosen)) {
            removeFromShared(chosen);
        }
        clearKnowledge();
    }

    reduced.resize(lists.size());
    for (std::size_t li = 0; li < lists.size(); ++li) {
        const auto bit = static_cast<Holders>(1u << li);
        reduced[li].PlayerID = lists[li].PlayerID;
        reduced[li].Cards.clear();
        for (const PoolCard& card : pool) {
            if ((card.holders & bit) != 0) {
                reduced[li].Cards.push_back(card.card);
            }
        }
    }
    return true;
}

bool AISimulationSystem::AllHandsAtSize(const KnowledgeList& lists, int size) {
    return std::all_of(lists.begin(), lists.end(), [size](const FilteredKnowledge& list) {
        return static_cast<int>(list.Cards.size()) == size;
    });
}

const AISimulationSystem::FilteredKnowledge* AISimulationSystem::GetKnowledgeForPlayer(
    const KnowledgeList& lists, int playerID) {
    for (const FilteredKnowledge& list : lists) {
        if (list.PlayerID == playerID) {
            return &list;
        }
    }
    return nullptr;
}

// ---- AIReasoningSystem -------------------------------------------------------

AIReasoningSystem::AIReasoningSystem(std::string variant, int id,
                                     std::shared_ptr<const AIReasoningModifiers> modifiers,
                                     AISimulationSystem simulationSystem,
                                     AIStrategy avoidPointsStrategy,
                                     AIStrategy preventShootTheMoonStrategy,
                                     AIStrategy shootTheMoonStrategy)
    : variant_(std::move(variant)),
      id_(id),
      simulationSystem_(simulationSystem),
      modifiers_(modifiers ? std::move(modifiers) : std::make_shared<AIReasoningModifiers>()),
      avoidPointsStrategy_(std::move(avoidPointsStrategy)),
      preventShootTheMoonStrategy_(std::move(preventShootTheMoonStrategy)),
      shootTheMoonStrategy_(std::move(shootTheMoonStrategy)) {}

AIStrategy& AIReasoningSystem::StrategyOf(AIStrategyType type) {
    switch (type) {
        case AIStrategyType::PreventShootTheMoon:
            return preventShootTheMoonStrategy_;
        case AIStrategyType::ShootTheMoon:
            return shootTheMoonStrategy_;
        case AIStrategyType::AvoidPoints:
        default:
            return avoidPointsStrategy_;
    }
}

void AIReasoningSystem::SetCurrentStrategy(AIStrategyType type) {
    currentStrategy_ = &StrategyOf(type);
}

float AIReasoningSystem::GetHighRankValue(const AIGameView& game,
                                          const std::vector<Card*>& cards) const {
    const HeartsRules& rules = game.Rules();
    int sum = 0;
    for (const Card* card : cards) {
        sum += rules.GetRankValue(ReasonedDataOf(*card).Rank());
    }
    const float t = platform::InverseLerp(static_cast<float>(rules.MinRankValueForHand()),
                                          static_cast<float>(rules.MaxRankValueForHand()),
                                          static_cast<float>(sum));
    return platform::Lerp(modifiers_->HighRankValueMin, modifiers_->HighRankValueMax, t);
}

float AIReasoningSystem::GetHighRankLink(const AIGameView& game,
                                         const std::vector<Card*>& cards) const {
    std::vector<const SuitData*> suits;
    for (const Card* card : cards) {
        const SuitData* suit = ReasonedDataOf(*card).Suit();
        if (std::find(suits.begin(), suits.end(), suit) == suits.end()) {
            suits.push_back(suit);
        }
    }
    if (suits.size() <= 1) {
        return modifiers_->HighRankLinkMin;
    }
    const HeartsRules& rules = game.Rules();
    int sum = 0;
    for (const SuitData* suit : suits) {
        sum += rules.GetRankLinkFromHighest(suit, cards, modifiers_->HighRankLinkMaxGapCount,
                                            modifiers_->HighRankLinkMaxGapLength);
    }
    const float t = platform::InverseLerp(0.0f, static_cast<float>(game.CardsPerPlayer()),
                                          static_cast<float>(sum));
    return platform::Lerp(modifiers_->HighRankLinkMin, modifiers_->HighRankLinkMax, t);
}

std::optional<int> AIReasoningSystem::IsOpponentCloseToShootingTheMoon(const AIGameView& game,
                                                                       float min, float max,
                                                                       float threshold) {
    if (!game.IsShootTheMoonPossible()) {
        return std::nullopt;
    }
    const HeartsRules& rules = game.Rules();
    const auto pointCards = static_cast<float>(rules.GetNumberOfPointCards());
    for (int seat = 0; seat < game.PlayerCount(); ++seat) {
        const auto won = static_cast<float>(game.WonPointCards(seat));
        const float closeness =
            platform::Lerp(min, max, platform::InverseLerp(0.0f, pointCards, won));
        if (threshold <= closeness) {
            return seat;
        }
    }
    return std::nullopt;
}

void AIReasoningSystem::CheckStrategyForPass(const AIGameView& game,
                                             const KnowledgeRepresentationModel& model,
                                             int playerID) {
    currentStrategy_ = &avoidPointsStrategy_;
    const std::vector<Card*> cards = model.GetCardsForPlayer(playerID);
    if (GetHighRankValue(game, cards) >= modifiers_->HighRankValueThreshold ||
        GetHighRankLink(game, cards) >= modifiers_->HighRankLinkThreshold) {
        currentStrategy_ = &shootTheMoonStrategy_;
    }
}

void AIReasoningSystem::CheckStrategyForPlay(const AIGameView& game,
                                             const KnowledgeRepresentationModel& /*model*/,
                                             int playerID) {
    const AIStrategyType type = currentStrategy_->StrategyType();
    switch (type) {
        case AIStrategyType::PreventShootTheMoon:
        case AIStrategyType::ShootTheMoon:
            if (!game.IsShootTheMoonPossible()) {
                currentStrategy_ = &avoidPointsStrategy_;
            }
            return;
        case AIStrategyType::AvoidPoints:
            break;
        default:
            DebugLogger::LogError("Invalid strategy type: " +
                                  std::to_string(static_cast<int>(type)));
            break;
    }
    const auto closest = IsOpponentCloseToShootingTheMoon(game, modifiers_->ShootTheMoonMin,
                                                          modifiers_->ShootTheMoonMax,
                                                          modifiers_->ShootTheMoonThreshold);
    if (closest) {
        currentStrategy_ =
            *closest == playerID ? &shootTheMoonStrategy_ : &preventShootTheMoonStrategy_;
    }
}

void AIReasoningSystem::ResetResult(const AIGameView& game,
                                    const KnowledgeRepresentationModel& model, int leadPlayerID,
                                    int playerID) {
    lastSimResult_.Reset(&game.Rules(), leadPlayerID, playerID, game.PlayerTotalPoints(), &model,
                         currentStrategy_);
}

AISimulationResult& AIReasoningSystem::GenerateRewardValuesForPass(
    const AIGameView& game, const KnowledgeRepresentationModel& model, int leadPlayerID,
    int playerID) {
    ResetResult(game, model, leadPlayerID, playerID);
    simulationSystem_.SimulatePass(lastSimResult_, game, model, leadPlayerID, playerID);
    lastSimResult_.SetAverageValues();
    return lastSimResult_;
}

AISimulationResult& AIReasoningSystem::GenerateRewardValuesForPlay(
    const AIGameView& game, const KnowledgeRepresentationModel& model, int leadPlayerID,
    int playerID) {
    ResetResult(game, model, leadPlayerID, playerID);
    simulationSystem_.SimulateTrick(lastSimResult_, game, model, leadPlayerID, playerID,
                                    modifiers_->EagleEye);
    lastSimResult_.SetAverageValues();
    return lastSimResult_;
}

void AIReasoningSystem::CheckStrategyForPass(const HeartsGame& game,
                                             const KnowledgeRepresentationModel& model,
                                             int playerID) {
    CheckStrategyForPass(HeartsGameView(game), model, playerID);
}

void AIReasoningSystem::CheckStrategyForPlay(const HeartsGame& game,
                                             const KnowledgeRepresentationModel& model,
                                             int playerID) {
    CheckStrategyForPlay(HeartsGameView(game), model, playerID);
}

AISimulationResult& AIReasoningSystem::GenerateRewardValuesForPass(
    const HeartsGame& game, const KnowledgeRepresentationModel& model, int leadPlayerID,
    int playerID) {
    return GenerateRewardValuesForPass(HeartsGameView(game), model, leadPlayerID, playerID);
}

AISimulationResult& AIReasoningSystem::GenerateRewardValuesForPlay(
    const HeartsGame& game, const KnowledgeRepresentationModel& model, int leadPlayerID,
    int playerID) {
    return GenerateRewardValuesForPlay(HeartsGameView(game), model, leadPlayerID, playerID);
}

}  // namespace hearts
