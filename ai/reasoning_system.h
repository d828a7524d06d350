#pragma once
// A computer seat's judgement: which strategy is in force (avoid points,
// stop a moon shot, shoot the moon) and the scores of the candidate cards,
// from the current strategy's scorers over every completion of the current
// trick. It never looks past the current trick, so a decision stays small
// enough to run inside the frame that asks for it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/strategy_modifier.h"
#include "platform/io/json.h"

namespace hearts {

class AIGameView;
class Card;
class HeartsGame;
class HeartsRules;
class KnowledgeRepresentationModel;
class SuitData;

// The strategy-choice values of one modifier set.
struct AIReasoningModifiers {
    // A play simulation sees the opponents' real hands.
    bool EagleEye = false;
    float HighRankValueMin = 0.0f;
    float HighRankValueMax = 0.0f;
    float HighRankValueThreshold = 0.0f;
    float HighRankLinkMin = 0.0f;
    float HighRankLinkMax = 0.0f;
    float HighRankLinkThreshold = 0.0f;
    int HighRankLinkMaxGapCount = 0;
    int HighRankLinkMaxGapLength = 0;
    float ShootTheMoonMin = 0.0f;
    float ShootTheMoonMax = 0.0f;
    float ShootTheMoonThreshold = 0.0f;

    std::shared_ptr<AIReasoningModifiers> Copy() const {
        return std::make_shared<AIReasoningModifiers>(*this);
    }
    void Serialize(platform::json::Archive& ar);
};

// Scores candidate cards over the completions of the current trick.
class AISimulationSystem {
public:
    // Above this many cards in hand a leading seat deals the unknown cards
    // out once instead of enumerating every holder of every card.
    static constexpr int reduceKnowledgeThreshold = 6;

    struct FilteredKnowledge {
        int PlayerID = -1;
        std::vector<Card*> Cards;
    };
    struct ReducedCard {
        Card* card = nullptr;
        std::vector<int> players;
    };
    using KnowledgeList = std::vector<FilteredKnowledge>;

    AISimulationResult& SimulatePass(AISimulationResult& result, const AIGameView& game,
                                     const KnowledgeRepresentationModel& model, int leadPlayerID,
                                     int playerID) const;
    AISimulationResult& SimulateTrick(AISimulationResult& result, const AIGameView& game,
                                      const KnowledgeRepresentationModel& model, int leadPlayerID,
                                      int playerID, bool knowledgeCheat) const;

    // One entry per seat in playing order from the lead.
    KnowledgeList FilterByCardsPlayed(const AIGameView& game,
                                      const KnowledgeRepresentationModel& model, int leadPlayerID,
                                      bool knowledgeCheat) const;
    // One random deal of the cards more than one seat may hold; the model is
    // not touched.
    KnowledgeList ReduceFilteredKnowledge(const KnowledgeList& lists, int handSize) const;
    static std::vector<Card*> GetFilteredKnowledgeForLeadPlay(const AIGameView& game,
                                                              const FilteredKnowledge& lead,
                                                              bool isFirstTrick,
                                                              bool isHeartsBroken);
    // The same into leads, reusing its storage.
    static void FillFilteredKnowledgeForLeadPlay(const AIGameView& game,
                                                 const FilteredKnowledge& lead, bool isFirstTrick,
                                                 bool isHeartsBroken, std::vector<Card*>& leads);
    static KnowledgeList GetFilteredKnowledgeAfterLeadPlay(
        const AIGameView& game, const KnowledgeRepresentationModel& model,
        const KnowledgeList& lists, Card* leadCard, int playerID, bool isFirstTrick,
        bool isHeartsBroken, bool knowledgeCheat);

    // Whether the model is sure a seat holds a suit, asked of the model once
    // per seat and suit: every lead of a decision asks again for the seats
    // after it.
    class SureSuits {
    public:
        explicit SureSuits(const KnowledgeRepresentationModel& model) : model_(&model) {}
        bool IsGuarenteedToHaveSuit(int playerID, const SuitData* suit);

    private:
        // Per suit met, the seats asked and those sure, a bit per seat: a
        // lookup is a short scan of the suits and a bit test. Seats past the
        // bits and suits past the slots are asked of the model each time.
        static constexpr std::size_t capacity = 8;
        const KnowledgeRepresentationModel* model_;
        std::array<const SuitData*, capacity> suits_{};
        std::array<std::uint64_t, capacity> asked_{};
        std::array<std::uint64_t, capacity> sure_{};
        std::size_t count_ = 0;
    };

    // The same into narrowed, reusing its storage; sure, when given, answers
    // for the model. Answers the entries (bit i for entry i, every bit past
    // the 64th) that hold other cards or another seat than narrowed held.
    static std::uint64_t NarrowAfterLeadPlay(const AIGameView& game,
                                             const KnowledgeRepresentationModel& model,
                                             const KnowledgeList& lists, Card* leadCard,
                                             int playerID, bool isFirstTrick, bool isHeartsBroken,
                                             bool knowledgeCheat, KnowledgeList& narrowed,
                                             SureSuits* sure = nullptr);

    static std::vector<ReducedCard*> GetPlayerTotalCardPool(std::vector<ReducedCard>& pool,
                                                            int playerID);
    static std::vector<ReducedCard*> GetPlayerGuarenteedCardPool(std::vector<ReducedCard>& pool,
                                                                 int playerID);
    static void ClearKnowledge(std::vector<ReducedCard>& pool, const KnowledgeList& lists,
                               int handSize);
    // The entries that hold neither a single card nor a full hand.
    static std::vector<const FilteredKnowledge*> GetNonReducedKnowledge(const KnowledgeList& lists,
                                                                        int handSize);
    static bool AllHandsAtSize(const KnowledgeList& lists, int size);
    static const FilteredKnowledge* GetKnowledgeForPlayer(const KnowledgeList& lists, int playerID);

private:
    // FilterByCardsPlayed into lists, reusing their storage; true when the
    // lead seat has played its card already.
    static bool FillByCardsPlayed(const AIGameView& game, const KnowledgeRepresentationModel& model,
                                  int leadPlayerID, bool knowledgeCheat, KnowledgeList& lists);
    // ReduceFilteredKnowledge into reduced, reusing its storage; false, with
    // reduced untouched, when the lists are returned unchanged.
    static bool ReduceInto(const KnowledgeList& lists, int handSize, KnowledgeList& reduced);

    struct TrickWalk;
    struct OutcomeCount;
    // The buffers of a play simulation, kept from decision to decision so
    // that a decision allocates next to nothing; a copy of the system starts
    // without any. Decisions never interleave, so one set serves them all.
    struct Scratch;
    struct ScratchDeleter {
        void operator()(Scratch* scratch) const;
    };
    class ScratchSlot {
    public:
        ScratchSlot() = default;
        ScratchSlot(const ScratchSlot& /*other*/) {}
        ScratchSlot& operator=(const ScratchSlot& /*other*/) { return *this; }
        ScratchSlot(ScratchSlot&&) noexcept = default;
        ScratchSlot& operator=(ScratchSlot&&) noexcept = default;
        ~ScratchSlot() = default;
        Scratch& Get();

    private:
        std::unique_ptr<Scratch, ScratchDeleter> scratch_;
    };
    mutable ScratchSlot scratch_;

    void Simulate(TrickWalk& walk, std::size_t entry, AISimulationTreeNode& node,
                  Card* simulatedCard) const;
    // The last seat's cards when the deciding seat played before it and no
    // tree is recorded.
    void ScoreLastCards(TrickWalk& walk, std::size_t entry, Card* scored) const;
    // The cards of every seat from entry on, all after the deciding seat,
    // counted by the trick's outcome when the scorers read only that; false,
    // with nothing scored, when they cannot be counted so, or, when
    // sharedOnly, when the count cannot be shared with other candidates.
    bool ScoreLaterSeats(TrickWalk& walk, std::size_t entry, Card* scored,
                         bool sharedOnly = false) const;
    // The last two seats' cards the same way.
    bool ScoreLastTwoCards(TrickWalk& walk, std::size_t entry, Card* scored) const;
};

class AIReasoningSystem {
public:
    AIReasoningSystem(std::string variant, int id,
                      std::shared_ptr<const AIReasoningModifiers> modifiers,
                      AISimulationSystem simulationSystem, AIStrategy avoidPointsStrategy,
                      AIStrategy preventShootTheMoonStrategy, AIStrategy shootTheMoonStrategy);
    AIReasoningSystem(const AIReasoningSystem&) = delete;
    AIReasoningSystem& operator=(const AIReasoningSystem&) = delete;

    void CheckStrategyForPass(const HeartsGame& game, const KnowledgeRepresentationModel& model,
                              int playerID);
    void CheckStrategyForPlay(const HeartsGame& game, const KnowledgeRepresentationModel& model,
                              int playerID);
    AISimulationResult& GenerateRewardValuesForPass(const HeartsGame& game,
                                                    const KnowledgeRepresentationModel& model,
                                                    int leadPlayerID, int playerID);
    AISimulationResult& GenerateRewardValuesForPlay(const HeartsGame& game,
                                                    const KnowledgeRepresentationModel& model,
                                                    int leadPlayerID, int playerID);

    // The same over any view of the table.
    void CheckStrategyForPass(const AIGameView& game, const KnowledgeRepresentationModel& model,
                              int playerID);
    void CheckStrategyForPlay(const AIGameView& game, const KnowledgeRepresentationModel& model,
                              int playerID);
    AISimulationResult& GenerateRewardValuesForPass(const AIGameView& game,
                                                    const KnowledgeRepresentationModel& model,
                                                    int leadPlayerID, int playerID);
    AISimulationResult& GenerateRewardValuesForPlay(const AIGameView& game,
                                                    const KnowledgeRepresentationModel& model,
                                                    int leadPlayerID, int playerID);

    float GetHighRankValue(const AIGameView& game, const std::vector<Card*>& cards) const;
    float GetHighRankLink(const AIGameView& game, const std::vector<Card*>& cards) const;
    // The first seat, in seat order, whose share of the point cards reaches
    // the threshold; none while the moon can no longer be shot.
    static std::optional<int> IsOpponentCloseToShootingTheMoon(const AIGameView& game, float min,
                                                               float max, float threshold);

    const std::string& Variant() const { return variant_; }
    int ID() const { return id_; }
    const AISimulationResult& LastSimResult() const { return lastSimResult_; }
    // For the debug screens and tests: the next play simulations record
    // every path they walk.
    void SetRecordSimulationTree(bool record) { lastSimResult_.SetRecordPlayTree(record); }
    const AIReasoningModifiers& Modifiers() const { return *modifiers_; }
    const AIStrategy& CurrentStrategy() const { return *currentStrategy_; }
    const AIStrategy& AvoidPointsStrategy() const { return avoidPointsStrategy_; }
    const AIStrategy& PreventShootTheMoonStrategy() const { return preventShootTheMoonStrategy_; }
    const AIStrategy& ShootTheMoonStrategy() const { return shootTheMoonStrategy_; }
    // For debugging and tests: forces the strategy in force.
    void SetCurrentStrategy(AIStrategyType type);
    // A kept system's start in a new game, as a new one starts: the first
    // strategy and an empty last result, which otherwise would still show
    // (and point into) the last game's final decision.
    void StartOver() {
        SetCurrentStrategy(AIStrategyType::AvoidPoints);
        lastSimResult_ = AISimulationResult{};
    }

private:
    AIStrategy& StrategyOf(AIStrategyType type);
    // Starts lastSimResult_ over for a decision, keeping its storage.
    void ResetResult(const AIGameView& game, const KnowledgeRepresentationModel& model,
                     int leadPlayerID, int playerID);

    std::string variant_;
    int id_ = -1;
    AISimulationSystem simulationSystem_;
    AISimulationResult lastSimResult_;
    std::shared_ptr<const AIReasoningModifiers> modifiers_;
    AIStrategy avoidPointsStrategy_;
    AIStrategy preventShootTheMoonStrategy_;
    AIStrategy shootTheMoonStrategy_;
    AIStrategy* currentStrategy_ = &avoidPointsStrategy_;
};

}  // namespace hearts
