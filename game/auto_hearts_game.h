#pragma once
// The AI-only simulation: four computer seats play whole games as fast as
// the frame loop allows, to compare two AI tunings (seat 0 on "rev1", the
// others on "live"). Every action runs at once, nothing is saved, and the
// screens' answers are given by the game itself. Results accumulate over the
// games of one run of the app.
#include <array>
#include <memory>
#include <vector>

#include "game/hearts_game.h"
#include "platform/core/event.h"

namespace hearts {

class AIData;
struct GameEndEventArgs;
struct RoundEndEventArgs;

class AutoGameResults {
public:
    using Seats = std::array<int, SeatCount>;

    const Seats& Scores() const { return scores_; }
    void SetScores(const Seats& v) { scores_ = v; }
    const Seats& TotalScores() const { return totalScores_; }
    void SetTotalScores(const Seats& v) { totalScores_ = v; }
    const Seats& AverageScore() const { return averageScore_; }
    void SetAverageScore(const Seats& v) { averageScore_ = v; }
    // By placement of seat 0, 0 best.
    const Seats& TotalPlacements() const { return totalPlacements_; }
    void SetTotalPlacements(const Seats& v) { totalPlacements_ = v; }
    const Seats& TotalPlacementsPercentages() const { return totalPlacementsPercentages_; }
    void SetTotalPlacementsPercentages(const Seats& v) { totalPlacementsPercentages_ = v; }

private:
    Seats scores_{};
    Seats totalScores_{};
    Seats averageScore_{};
    Seats totalPlacements_{};
    Seats totalPlacementsPercentages_{};
};

class AutoHeartsGame : public HeartsGame {
public:
    static constexpr int totalGamesToSim = 1000;
    static constexpr const char* SeatZeroVariant = "rev1";
    static constexpr const char* OtherSeatsVariant = "live";
    static constexpr int SimulatedAIID = 1;

    AutoHeartsGame() = default;
    ~AutoHeartsGame() override;

    // Class-wide: they accumulate over the simulated games of one run.
    static int GameCount() { return gameCount_; }
    static AutoGameResults& Results();
    // For tests: forget every simulated game.
    static void ResetStatistics();

    // Throws std::runtime_error("SIM FINISHED") once the run has begun
    // totalGamesToSim games; the game is then not built.
    void Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                    std::vector<Card*> cards, std::shared_ptr<TransitionFactory> transitionFactory,
                    std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents) override;
    void Uninitialize() override;

    // Runs every action at once, whatever it is asked.
    void AddAction(std::function<void()> action, bool runImmediately, float delay) override;
    bool RunsActionsAtOnce() const override { return true; }
    // Updates the states again within the frame for as long as an update
    // moves the game on (see the definition).
    void Update(float deltaTime) override;
    // A bound on those updates, so a game that never comes to rest still
    // gives the frame back.
    static constexpr int MaxStateUpdatesPerFrame = 4096;
    // Fewer updates a frame (at least one, as every game has), for a caller
    // that must see the game between steps, e.g. to end it mid-trick.
    void SetStateUpdatesPerFrame(int updates) { stateUpdatesPerFrame_ = updates < 1 ? 1 : updates; }
    void SaveCommands() override {}
    // No HUD offers the Golden Hand here, so nobody would ever confirm a
    // round without passing: the simulation goes straight on.
    bool HoldRoundNeedsConfirmation() const override { return false; }

    bool ShouldShowPassUI(bool redo) override;
    bool ShouldShowHUDUI(bool redo) override;
    bool ShouldShowPauseUI(bool redo) override;
    bool ShouldShowPlayUI(bool redo) override;
    bool ShouldShowRoundOverUI(bool redo) override;
    bool ShouldShowGameOverUI(bool redo) override;
    bool ShouldShowTutorialStartUI(bool redo) override;
    bool ShouldShowRoundStartUI(bool redo) override;
    bool ShouldShowGoldenHandUI(bool redo) override;

    // In place of the round banner, the round-end board and the game-end screen.
    void OnRoundStart(bool shouldShowRoundStartUI, int round);
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    void OnGameEnd(const void* sender, const GameEndEventArgs& args);

    // Whether this game's end has been recorded.
    bool IsFinished() const { return finished_; }

    // Adds one finished game to the results, `gameCount` games having begun;
    // seat 0's placement indexes the placement counts.
    static void RecordResult(int gameCount, int placement, const std::vector<int>& gamePoints);

private:
    // Each seat's AI of the last simulated game, offered to the next one;
    // `Data` is the record they were built from, only compared.
    struct KeptSeat {
        const AIData* Data = nullptr;
        std::shared_ptr<AIReasoningSystem> Reasoning;
        std::shared_ptr<AIRewardSystem> Reward;
    };
    using KeptSeats = std::array<KeptSeat, SeatCount>;
    static KeptSeats& Kept();

    void BuildSeats();

    static inline int gameCount_ = 0;
    bool finished_ = false;
    int stateUpdatesPerFrame_ = MaxStateUpdatesPerFrame;
    platform::Subscription roundStart_;
    platform::Subscription roundEndObserver_;
    platform::Subscription gameEndObserver_;
};

}  // namespace hearts
