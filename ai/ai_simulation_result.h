#pragma once
// What one scoring call of a computer seat found: the candidates, the totals
// of the table, the seat order of the simulated trick and one accumulator per
// candidate card. Scorers read it while it is being filled; the card picker
// reads the sorted accumulators once it is complete; the debug screens read
// the tree of every simulated path.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hearts {

class Card;
class HeartsRules;
class KnowledgeRepresentationModel;
class AIStrategy;
class AIStrategyModifier;
class RankData;
class SuitData;

// One candidate card's accumulated score over the completions it was scored on.
class AISimulationRewardValue {
public:
    AISimulationRewardValue() = default;
    explicit AISimulationRewardValue(Card* card) : card_(card) {}

    void AddValue(float value) {
        totalValue_ += value;
        ++count_;
    }
    // The sum of count completions, added at once.
    void AddValues(float sum, int count) {
        totalValue_ += sum;
        count_ += count;
    }
    // Dividing by the count of completions, not by their weights, is how the
    // tuning values were balanced.
    void SetAverageValue() { averageValue_ = CurrentAverage(); }
    // The average SetAverageValue would set now.
    float CurrentAverage() const {
        return count_ == 0 ? totalValue_ : totalValue_ / static_cast<float>(count_);
    }

    Card* GetCard() const { return card_; }
    float TotalValue() const { return totalValue_; }
    int Count() const { return count_; }
    float AverageValue() const { return averageValue_; }

private:
    Card* card_ = nullptr;
    float totalValue_ = 0.0f;
    int count_ = 0;
    float averageValue_ = 0.0f;
};

// One card on one simulated path. Nodes are owned by their tree; the links
// between them are plain observers. A node links to its first and last child
// and to its next sibling, so adding a child never allocates.
class AISimulationTreeNode {
public:
    // The children of a node, in the order they were added.
    class ChildList {
    public:
        class iterator {
        public:
            using value_type = AISimulationTreeNode*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            explicit iterator(AISimulationTreeNode* node) : node_(node) {}
            AISimulationTreeNode* operator*() const { return node_; }
            iterator& operator++() {
                node_ = node_->nextSibling_;
                return *this;
            }
            iterator operator++(int) {
                iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const iterator&) const = default;

        private:
            AISimulationTreeNode* node_ = nullptr;
        };

        explicit ChildList(const AISimulationTreeNode& parent) : parent_(&parent) {}
        iterator begin() const { return iterator(parent_->firstChild_); }
        iterator end() const { return iterator(); }
        std::size_t size() const { return parent_->childCount_; }
        bool empty() const { return parent_->childCount_ == 0; }
        AISimulationTreeNode* front() const { return parent_->firstChild_; }
        AISimulationTreeNode* back() const { return parent_->lastChild_; }
        // Walks the siblings: for the debug screens and tests, not hot paths.
        AISimulationTreeNode* operator[](std::size_t index) const {
            AISimulationTreeNode* node = parent_->firstChild_;
            for (; index > 0 && node != nullptr; --index) {
                node = node->nextSibling_;
            }
            return node;
        }

    private:
        const AISimulationTreeNode* parent_;
    };

    AISimulationTreeNode() = default;
    AISimulationTreeNode(AISimulationTreeNode* parent, Card* card) : parent_(parent), card_(card) {}

    AISimulationTreeNode* Parent() const { return parent_; }
    Card* GetCard() const { return card_; }
    ChildList Children() const { return ChildList(*this); }
    AISimulationTreeNode* FindChild(const std::string& cardID) const;

    // The cards from this node's first ancestor below the root down to this
    // node, in playing order.
    std::vector<Card*> GetAllCardsToRoot() const;
    // The same into cards, whose storage is reused.
    void CollectCardsToRoot(std::vector<Card*>& cards) const {
        cards.clear();
        for (const AISimulationTreeNode* node = this; node != nullptr && node->parent_ != nullptr;
             node = node->parent_) {
            cards.push_back(node->card_);
        }
        std::reverse(cards.begin(), cards.end());
    }
    // Whether this node or an ancestor below the root carries the same card.
    bool BranchContainsCard(const Card* card) const;

private:
    friend class AISimulationTree;
    void Reset(AISimulationTreeNode* parent, Card* card) {
        parent_ = parent;
        card_ = card;
        firstChild_ = nullptr;
        lastChild_ = nullptr;
        nextSibling_ = nullptr;
        childCount_ = 0;
    }

    AISimulationTreeNode* parent_ = nullptr;
    Card* card_ = nullptr;
    AISimulationTreeNode* firstChild_ = nullptr;
    AISimulationTreeNode* lastChild_ = nullptr;
    AISimulationTreeNode* nextSibling_ = nullptr;
    std::size_t childCount_ = 0;
};

// Owns every node of one simulation. Nodes live in fixed blocks, so their
// addresses stay stable, and a cleared tree keeps its blocks: a decision adds
// tens of thousands of nodes within one frame, and the next decision reuses
// them without allocating.
class AISimulationTree {
public:
    AISimulationTree();
    AISimulationTree(const AISimulationTree&) = delete;
    AISimulationTree& operator=(const AISimulationTree&) = delete;
    AISimulationTree(AISimulationTree&& other) noexcept;
    AISimulationTree& operator=(AISimulationTree&& other) noexcept;

    AISimulationTreeNode& Root() { return blocks_.front()[0]; }
    const AISimulationTreeNode& Root() const { return blocks_.front()[0]; }
    // Creates the node under parent and answers it.
    AISimulationTreeNode& AddChild(AISimulationTreeNode& parent, Card* card) {
        if (next_ == blockEnd_) {
            NextBlock();
        }
        AISimulationTreeNode& child = *next_++;
        ++count_;
        child.Reset(&parent, card);
        if (parent.lastChild_ != nullptr) {
            parent.lastChild_->nextSibling_ = &child;
        } else {
            parent.firstChild_ = &child;
        }
        parent.lastChild_ = &child;
        ++parent.childCount_;
        return child;
    }
    // Room for count more children of parent: the links need none, so this
    // only keeps the callers' intent readable.
    void ReserveChildren(AISimulationTreeNode& parent, std::size_t count);
    std::size_t NodeCount() const { return count_; }
    // Back to the root alone.
    void Clear();

private:
    static constexpr std::size_t blockSize = 1024;

    // Moves on to the next block, allocating it the first time.
    void NextBlock();

    std::vector<std::unique_ptr<AISimulationTreeNode[]>> blocks_;
    std::size_t count_ = 0;
    // The block being filled and its next free node.
    std::size_t block_ = 0;
    AISimulationTreeNode* next_ = nullptr;
    AISimulationTreeNode* blockEnd_ = nullptr;
};

// The play answers a strategy's scorers gave for one simulated card, by the
// winning position, whether the trick carries points and which of the
// watched cards it holds, kept for the scorers that read no more of the
// trick than those: a candidate's completions share a handful of outcomes,
// and asking every scorer on every completion cost most of a decision.
// Filled and read by AIStrategy; the result forgets it whenever a cache call
// or new choices may change answers.
class PlayAnswerMemo {
public:
    // A card some scorer looks for in the trick, by its rank and suit.
    struct WatchedCard {
        const RankData* rank = nullptr;
        const SuitData* suit = nullptr;
    };

    PlayAnswerMemo() = default;
    // The lists it reads may be its own, which a copy would share.
    PlayAnswerMemo(const PlayAnswerMemo&) = delete;
    PlayAnswerMemo& operator=(const PlayAnswerMemo&) = delete;
    PlayAnswerMemo(PlayAnswerMemo&&) = default;
    PlayAnswerMemo& operator=(PlayAnswerMemo&&) = default;

    void Forget() {
        strategy_ = nullptr;
        card_ = nullptr;
        rules_ = nullptr;
        for (const Outcome& outcome : outcomes_) {
            if (const int slot = SlotOf(outcome.winnerPosition, outcome.carries, outcome.marks);
                slot >= 0) {
                slots_[static_cast<std::size_t>(slot)] = 0;
            }
        }
        outcomes_.clear();
        answers_.clear();
        askedAlways_ = {};
        askedOnce_ = {};
        watched_ = {};
        readsTrick_ = {};
        readNoTrick_ = {};
        split_ = false;
        noTrickSum_ = 0.0f;
    }

    // The score of an outcome when it is known and no scorer of the
    // strategy asks more of a completion than its outcome; null otherwise.
    const float* KnownScore(const AIStrategy* strategy, const Card* card, const HeartsRules* rules,
                            const std::vector<Card*>& trick, int winnerPosition, int points) const {
        if (strategy_ != strategy || card_ != card || rules_ != rules || !askedAlways_.empty()) {
            return nullptr;
        }
        const Outcome* outcome = Find(winnerPosition, points > 0, MarksOf(trick));
        return outcome != nullptr ? &outcome->score : nullptr;
    }
    // Whether the memo was prepared for this strategy, card and rules.
    bool Serves(const AIStrategy* strategy, const Card* card, const HeartsRules* rules) const {
        return strategy_ == strategy && card_ == card && rules_ == rules;
    }
    // Whether every scorer answers from the outcome alone.
    bool OutcomeOnly() const { return askedAlways_.empty(); }
    // The cards whose presence in the trick the scorers read for the
    // prepared card; bit i of a trick's marks stands for entry i.
    std::span<const WatchedCard> Watched() const { return watched_; }
    std::uint32_t MarksOf(const std::vector<Card*>& trick) const {
        return watched_.empty() ? 0u : FindMarks(trick);
    }

private:
    friend class AIStrategy;
    struct Outcome {
        int winnerPosition = -1;
        bool carries = false;
        std::uint32_t marks = 0;
        float score = 0.0f;
    };
    // Outcomes by winning position (-1 to 6), points carried or not and up
    // to four watched cards, so the lookup made for every completion is one
    // read; any other outcome is searched for.
    static constexpr int slotWinners = 8;
    static constexpr std::uint32_t slotMarks = 16;
    static int SlotOf(int winnerPosition, bool carries, std::uint32_t marks) {
        return winnerPosition >= -1 && winnerPosition < slotWinners - 1 && marks < slotMarks
                   ? ((static_cast<int>(marks) * slotWinners + winnerPosition + 1) * 2 +
                      (carries ? 1 : 0))
                   : -1;
    }
    const Outcome* Find(int winnerPosition, bool carries, std::uint32_t marks) const {
        if (const int slot = SlotOf(winnerPosition, carries, marks); slot >= 0) {
            const std::uint16_t at = slots_[static_cast<std::size_t>(slot)];
            return at == 0 ? nullptr : &outcomes_[at - 1u];
        }
        for (const Outcome& outcome : outcomes_) {
            if (outcome.winnerPosition == winnerPosition && outcome.carries == carries &&
                outcome.marks == marks) {
                return &outcome;
            }
        }
        return nullptr;
    }
    void Add(const Outcome& outcome) {
        outcomes_.push_back(outcome);
        // At most one outcome per slot, so the slotted ones number far below
        // the index's range.
        if (const int slot = SlotOf(outcome.winnerPosition, outcome.carries, outcome.marks);
            slot >= 0) {
            slots_[static_cast<std::size_t>(slot)] = static_cast<std::uint16_t>(outcomes_.size());
        }
    }
    std::uint32_t FindMarks(const std::vector<Card*>& trick) const;

    struct Asked {
        AIStrategyModifier* modifier = nullptr;
        float weight = 0.0f;
    };
    // What a card's preparation finds, which follows from the scorers' answer
    // shapes alone: the strategy keeps one for each set of shapes it meets,
    // and the memo reads the one that serves its card.
    struct Prepared {
        // The scorers asked on every completion, in order.
        std::vector<std::size_t> askedAlways;
        // Per scorer, whether its answer for the first outcome serves them all.
        std::vector<std::uint8_t> askedOnce;
        std::vector<WatchedCard> watched;
        // While every scorer answers from the outcome: the scorers that read
        // the trick and those that read none, in order.
        std::vector<Asked> readsTrick;
        std::vector<Asked> readNoTrick;

        void Clear() {
            askedAlways.clear();
            askedOnce.clear();
            watched.clear();
            readsTrick.clear();
            readNoTrick.clear();
        }
    };
    // Reads lists, which must stay where they are while it is read: a
    // vector's elements stay in place when the memo moves.
    void Read(const Prepared& lists) {
        askedAlways_ = lists.askedAlways;
        askedOnce_ = lists.askedOnce;
        watched_ = lists.watched;
        readsTrick_ = lists.readsTrick;
        readNoTrick_ = lists.readNoTrick;
    }

    const AIStrategy* strategy_ = nullptr;
    const Card* card_ = nullptr;
    const HeartsRules* rules_ = nullptr;
    // The lists being read, from own_ or from the strategy.
    std::span<const std::size_t> askedAlways_;
    std::span<const std::uint8_t> askedOnce_;
    std::span<const WatchedCard> watched_;
    std::span<const Asked> readsTrick_;
    std::span<const Asked> readNoTrick_;
    // Filled when the strategy keeps no more lists.
    Prepared own_;
    std::vector<Outcome> outcomes_;
    // One answer per scorer for each outcome, in the order of outcomes_.
    std::vector<float> answers_;
    // Set on the first outcome scored while every scorer answers from the
    // outcome, with the weighted sum of the answers of those that read none.
    bool split_ = false;
    float noTrickSum_ = 0.0f;
    // Per slot, the index into outcomes_ plus one; 0 for none yet.
    std::array<std::uint16_t, static_cast<std::size_t>(slotWinners) * slotMarks * 2> slots_{};
};

class AISimulationResult {
public:
    AISimulationResult() = default;
    // rules, model and strategy are observed, not owned: they outlive the result.
    AISimulationResult(const HeartsRules* rules, int leadPlayerID, int playerIDToSim,
                       std::vector<int> currentPoints, const KnowledgeRepresentationModel* krModel,
                       AIStrategy* strategy);
    AISimulationResult(AISimulationResult&&) = default;
    AISimulationResult& operator=(AISimulationResult&&) = default;

    // The same as assigning a newly built result, but the storage of the
    // tree and of the accumulators is kept for this simulation.
    void Reset(const HeartsRules* rules, int leadPlayerID, int playerIDToSim,
               std::vector<int> currentPoints, const KnowledgeRepresentationModel* krModel,
               AIStrategy* strategy);

    // ---- what scorers read ----
    int LeadPlayerID() const { return leadPlayerID_; }
    int PlayerIDToSim() const { return playerIDToSim_; }
    const std::vector<Card*>& CurrentChoices() const { return currentChoices_; }
    // Changes whenever the choices may have changed and never comes back,
    // across every result: scorers shared by many seats keep what they found
    // for one set of choices under it. Every candidate of a decision is
    // scored among the same choices.
    std::uint64_t ChoicesStamp() const { return choicesStamp_.value; }
    // Per seat: game score plus the current round's score.
    const std::vector<int>& CurrentPoints() const { return currentPoints_; }
    const std::map<int, int>& PlayerIDForTrickIndex() const {
        BuildTrickMaps();
        return playerIDForTrickIndex_;
    }
    const std::map<int, int>& TrickIndexForPlayerID() const {
        BuildTrickMaps();
        return trickIndexForPlayerID_;
    }
    // The seat at a trick position, -1 when the position is not mapped.
    int PlayerForTrickIndex(int trickIndex) const {
        return trickIndex >= 0 && trickIndex < static_cast<int>(playerForPosition_.size())
                   ? playerForPosition_[static_cast<std::size_t>(trickIndex)]
                   : -1;
    }
    const HeartsRules* Rules() const { return rules_; }
    const KnowledgeRepresentationModel* KRModel() const { return krModel_; }
    AIStrategy* Strategy() const { return strategy_; }

    // ---- filled by the simulation ----
    void SetCurrentChoices(std::vector<Card*> choices) {
        if (choices != currentChoices_) {
            currentChoices_ = std::move(choices);
            choicesStamp_.Renew();
        }
        playAnswers_.Forget();
    }
    // Positions from the lead seat, wrapping after the last seat. A lead of -1
    // (before the first trick) maps position 0 to -1 and counts on from there.
    void SetPlayerAndTrickIDs(int leadPlayerID, int playerCount);

    AISimulationTreeNode& GetRootNode() { return tree_.Root(); }
    const AISimulationTreeNode& GetRootNode() const { return tree_.Root(); }
    AISimulationTree& Tree() { return tree_; }
    const AISimulationTree& Tree() const { return tree_; }
    AISimulationTreeNode& AddRootNode(Card* card) { return tree_.AddChild(tree_.Root(), card); }
    // Only the debug screens read a play's paths, and building them cost
    // about as much as scoring them, so a play simulation records them only
    // when asked; the pass and a lone lead, one node per card, always do. Kept
    // across Reset.
    void SetRecordPlayTree(bool record) { recordPlayTree_ = record; }
    bool RecordsPlayTree() const { return recordPlayTree_; }
    // The node for card under node on a play's path: a new child while the
    // tree is recorded, otherwise node itself, which no scorer reads.
    AISimulationTreeNode& AddPlayNode(AISimulationTreeNode& node, Card* card) {
        return recordPlayTree_ ? tree_.AddChild(node, card) : node;
    }

    void CacheDataForPass(const std::vector<Card*>& choices);
    void CacheDataForTrick(Card* card, const std::vector<Card*>& choices);
    // The pass score of card, on the path that ends at leaf, weight 1.
    void AddFinalTreeNodeForPass(Card* card, const AISimulationTreeNode& leaf);
    // The play score of card on the trick, times the trick's weight.
    void AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& leaf,
                                 const std::vector<Card*>& trick);
    // The same with the trick's weight already summed along its path.
    void AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& leaf,
                                 const std::vector<Card*>& trick, float weight);
    // The same with the trick's winning position and points, as the rules
    // would answer them, already followed along its path.
    void AddFinalTreeNodeForPlay(Card* card, const AISimulationTreeNode& leaf,
                                 const std::vector<Card*>& trick, float weight, int winnerPosition,
                                 int points);
    // The play score of card on the trick with its winning position and
    // points, before its weight; nothing is accumulated.
    float ScorePlay(Card* card, const std::vector<Card*>& trick, int winnerPosition, int points);
    // The same when the scorers' answers for this outcome are already
    // known, which spares the bookkeeping of a scoring call; null otherwise.
    const float* KnownPlayScore(const Card* card, const std::vector<Card*>& trick,
                                int winnerPosition, int points) const {
        return playAnswers_.KnownScore(strategy_, card, rules_, trick, winnerPosition, points);
    }
    // Whether every scorer of the strategy answers for card from the
    // trick's winning position, whether it carries points and which of the
    // watched cards it holds, so completions alike in those may be scored
    // once. Asked once per candidate.
    bool OutcomeDecidesPlayScore(const Card* card);
    // The cards the scorers look for in the trick when scoring card, once
    // OutcomeDecidesPlayScore was asked for it; empty otherwise.
    std::span<const PlayAnswerMemo::WatchedCard> PlayWatchedCards(const Card* card) const {
        return playAnswers_.Serves(strategy_, card, rules_)
                   ? playAnswers_.Watched()
                   : std::span<const PlayAnswerMemo::WatchedCard>();
    }
    // Average over the positions of the trick: 1 up to the deciding seat,
    // then the chance that the seat at each later position holds its card.
    float GetWeightForTrick(const std::vector<Card*>& trick, int playerID) const;

    // The winning position and the points of a trick, remembered for the
    // completion being scored: every scorer of the strategy asks the same,
    // and a decision scores tens of thousands of completions. Any other
    // trick is computed afresh.
    int ScoredTrickWinnerPosition(const HeartsRules& rules, const std::vector<Card*>& trick) const {
        if (scoredWinnerKnown_ && !trick.empty() && IsScoredTrick(rules, trick)) {
            return scoredWinner_;
        }
        return FindTrickWinnerPosition(rules, trick);
    }
    int ScoredTrickPoints(const HeartsRules& rules, const std::vector<Card*>& trick) const {
        if (scoredPointsKnown_ && IsScoredTrick(rules, trick)) {
            return scoredPoints_;
        }
        return FindTrickPoints(rules, trick);
    }

    // One accumulator per scored candidate, in the order first scored.
    const std::vector<AISimulationRewardValue>& RewardValues() const { return rewardValues_; }
    AISimulationRewardValue* FindRewardValue(const Card* card);
    AISimulationRewardValue& GetOrAddRewardValue(Card* card) {
        // Completions of one candidate come one after another; each card has
        // one accumulator, so the last one used answers most calls.
        if (lastRewardValue_ < rewardValues_.size() &&
            rewardValues_[lastRewardValue_].GetCard() == card) {
            return rewardValues_[lastRewardValue_];
        }
        return FindOrAddRewardValue(card);
    }
    // Sets every accumulator's average; the debug screens read them.
    void SetAverageValues();
    // Copies of the accumulators with their averages, lowest average first.
    // Equal averages come out in no promised order.
    std::vector<AISimulationRewardValue> GetSortedRewardValues() const;
    static bool CompareRewardValues(const AISimulationRewardValue& x,
                                    const AISimulationRewardValue& y);

private:
    // A moved-from result keeps no choices, so it takes a stamp of its own.
    struct Stamp {
        static std::uint64_t Next() {
            static std::uint64_t last = 0;
            return ++last;
        }
        Stamp() = default;
        Stamp(Stamp&& other) noexcept : value(std::exchange(other.value, Next())) {}
        Stamp& operator=(Stamp&& other) noexcept {
            value = std::exchange(other.value, Next());
            return *this;
        }
        void Renew() { value = Next(); }
        std::uint64_t value = Next();
    };
    // Copies choices unless they are the choices already held.
    void AssignChoices(const std::vector<Card*>& choices) {
        if (choices != currentChoices_) {
            currentChoices_.assign(choices.begin(), choices.end());
            choicesStamp_.Renew();
        }
    }
    void ClearChoices() {
        currentChoices_.clear();
        choicesStamp_.Renew();
    }

    // The maps of the positions, made from playerForPosition_ when first
    // asked for: only the debug screens and tests read them, and a decision
    // would otherwise allocate their nodes every time.
    void BuildTrickMaps() const;
    // The position of a seat, -1 when it has none.
    int TrickIndexOfPlayer(int playerID) const;
    void BeginScoring(const std::vector<Card*>& trick) const;
    AISimulationRewardValue& FindOrAddRewardValue(Card* card);
    int FindTrickWinnerPosition(const HeartsRules& rules, const std::vector<Card*>& trick) const;
    int FindTrickPoints(const HeartsRules& rules, const std::vector<Card*>& trick) const;
    bool IsScoredTrick(const HeartsRules& rules, const std::vector<Card*>& trick) const {
        return &trick == scoredTrick_ && &rules == rules_;
    }

    int leadPlayerID_ = -1;
    int playerIDToSim_ = -1;
    std::vector<Card*> currentChoices_;
    Stamp choicesStamp_;
    std::vector<int> currentPoints_;
    AISimulationTree tree_;
    bool recordPlayTree_ = false;
    const KnowledgeRepresentationModel* krModel_ = nullptr;
    AIStrategy* strategy_ = nullptr;
    const HeartsRules* rules_ = nullptr;
    std::vector<AISimulationRewardValue> rewardValues_;
    std::size_t lastRewardValue_ = 0;
    mutable std::map<int, int> playerIDForTrickIndex_;
    mutable std::map<int, int> trickIndexForPlayerID_;
    mutable bool trickMapsBuilt_ = false;
    // The seat at each position, for the scorers' lookups.
    std::vector<int> playerForPosition_;

    PlayAnswerMemo playAnswers_;
    // The path a pass card is scored on, kept for the next card.
    std::vector<Card*> passTrick_;
    mutable const std::vector<Card*>* scoredTrick_ = nullptr;
    mutable int scoredWinner_ = 0;
    mutable int scoredPoints_ = 0;
    mutable bool scoredWinnerKnown_ = false;
    mutable bool scoredPointsKnown_ = false;
};

}  // namespace hearts
