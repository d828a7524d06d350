#pragma once
// What one scoring call of a computer seat found: the candidates, the totals
// of the table, the seat order of the simulated trick and one accumulator per
// candidate card. Scorers read it while it is being filled; the card picker
// reads the sorted accumulators once it is complete; the debug screens read
// the tree of every simulated path.
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace hearts {

class Card;
class HeartsRules;
class KnowledgeRepresentationModel;
class AIStrategy;

// One candidate card's accumulated score over the completions it was scored on.
class AISimulationRewardValue {
public:
    explicit AISimulationRewardValue(Card* card) : card_(card) {}

    void AddValue(float value) {
        totalValue_ += value;
        ++count_;
    }
    // Dividing by the count of completions, not by their weights, is how the
    // tuning values were balanced.
    void SetAverageValue() {
        averageValue_ = count_ == 0 ? totalValue_ : totalValue_ / static_cast<float>(count_);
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
// between them are plain observers.
class AISimulationTreeNode {
public:
    AISimulationTreeNode() = default;
    AISimulationTreeNode(AISimulationTreeNode* parent, Card* card) : parent_(parent), card_(card) {}

    AISimulationTreeNode* Parent() const { return parent_; }
    Card* GetCard() const { return card_; }
    // In the order the children were added.
    const std::vector<AISimulationTreeNode*>& Children() const { return children_; }
    AISimulationTreeNode* FindChild(const std::string& cardID) const;

    // The cards from this node's first ancestor below the root down to this
    // node, in playing order.
    std::vector<Card*> GetAllCardsToRoot() const;
    // Whether this node or an ancestor below the root carries the same card.
    bool BranchContainsCard(const Card* card) const;

private:
    friend class AISimulationTree;
    AISimulationTreeNode* parent_ = nullptr;
    Card* card_ = nullptr;
    std::vector<AISimulationTreeNode*> children_;
};

// Owns every node of one simulation; a deque keeps node addresses stable.
class AISimulationTree {
public:
    AISimulationTree() { nodes_.emplace_back(); }
    AISimulationTree(const AISimulationTree&) = delete;
    AISimulationTree& operator=(const AISimulationTree&) = delete;
    AISimulationTree(AISimulationTree&&) = default;
    AISimulationTree& operator=(AISimulationTree&&) = default;

    AISimulationTreeNode& Root() { return nodes_.front(); }
    const AISimulationTreeNode& Root() const { return nodes_.front(); }
    // Creates the node under parent and answers it.
    AISimulationTreeNode& AddChild(AISimulationTreeNode& parent, Card* card);
    std::size_t NodeCount() const { return nodes_.size(); }

private:
    std::deque<AISimulationTreeNode> nodes_;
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

    // ---- what scorers read ----
    int LeadPlayerID() const { return leadPlayerID_; }
    int PlayerIDToSim() const { return playerIDToSim_; }
    const std::vector<Card*>& CurrentChoices() const { return currentChoices_; }
    // Per seat: game score plus the current round's score.
    const std::vector<int>& CurrentPoints() const { return currentPoints_; }
    const std::map<int, int>& PlayerIDForTrickIndex() const { return playerIDForTrickIndex_; }
    const std::map<int, int>& TrickIndexForPlayerID() const { return trickIndexForPlayerID_; }
    // The seat at a trick position, -1 when the position is not mapped.
    int PlayerForTrickIndex(int trickIndex) const;
    const HeartsRules* Rules() const { return rules_; }
    const KnowledgeRepresentationModel* KRModel() const { return krModel_; }
    AIStrategy* Strategy() const { return strategy_; }

    // ---- filled by the simulation ----
    void SetCurrentChoices(std::vector<Card*> choices) { currentChoices_ = std::move(choices); }
    // Positions from the lead seat, wrapping after the last seat. A lead of -1
    // (before the first trick) maps position 0 to -1 and counts on from there.
    void SetPlayerAndTrickIDs(int leadPlayerID, int playerCount);

    AISimulationTreeNode& GetRootNode() { return tree_.Root(); }
    const AISimulationTreeNode& GetRootNode() const { return tree_.Root(); }
    AISimulationTree& Tree() { return tree_; }
    const AISimulationTree& Tree() const { return tree_; }
    AISimulationTreeNode& AddRootNode(Card* card) { return tree_.AddChild(tree_.Root(), card); }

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
    // Average over the positions of the trick: 1 up to the deciding seat,
    // then the chance that the seat at each later position holds its card.
    float GetWeightForTrick(const std::vector<Card*>& trick, int playerID) const;

    // The winning position and the points of a trick, remembered for the
    // completion being scored: every scorer of the strategy asks the same,
    // and a decision scores tens of thousands of completions. Any other
    // trick is computed afresh.
    int ScoredTrickWinnerPosition(const HeartsRules& rules, const std::vector<Card*>& trick) const;
    int ScoredTrickPoints(const HeartsRules& rules, const std::vector<Card*>& trick) const;

    // One accumulator per scored candidate, in the order first scored.
    const std::vector<AISimulationRewardValue>& RewardValues() const { return rewardValues_; }
    AISimulationRewardValue* FindRewardValue(const Card* card);
    AISimulationRewardValue& GetOrAddRewardValue(Card* card);
    // Sets every accumulator's average; the debug screens read them.
    void SetAverageValues();
    // Copies of the accumulators with their averages, lowest average first.
    // Equal averages come out in no promised order.
    std::vector<AISimulationRewardValue> GetSortedRewardValues() const;
    static bool CompareRewardValues(const AISimulationRewardValue& x,
                                    const AISimulationRewardValue& y);

private:
    // The chance of each seat holding a card, read once per card and decision.
    const std::vector<float>& ChancesOf(const Card* card) const;
    void BeginScoring(const std::vector<Card*>& trick) const;

    int leadPlayerID_ = -1;
    int playerIDToSim_ = -1;
    std::vector<Card*> currentChoices_;
    std::vector<int> currentPoints_;
    AISimulationTree tree_;
    const KnowledgeRepresentationModel* krModel_ = nullptr;
    AIStrategy* strategy_ = nullptr;
    const HeartsRules* rules_ = nullptr;
    std::vector<AISimulationRewardValue> rewardValues_;
    std::map<int, int> playerIDForTrickIndex_;
    std::map<int, int> trickIndexForPlayerID_;

    mutable std::unordered_map<const Card*, std::vector<float>> chances_;
    mutable const std::vector<Card*>* scoredTrick_ = nullptr;
    mutable int scoredWinner_ = 0;
    mutable int scoredPoints_ = 0;
    mutable bool scoredWinnerKnown_ = false;
    mutable bool scoredPointsKnown_ = false;
};

}  // namespace hearts
