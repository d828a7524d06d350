#pragma once
// The game the player plays: one human seat and computer seats, the six flow
// states, the replay of a saved game, and the gates that tell the screens
// what to show.
#include <memory>
#include <vector>

#include "game/hearts_game.h"
#include "platform/core/event.h"

namespace hearts {

struct RoundEndEventArgs;

class LocalHeartsGame : public HeartsGame {
public:
    static constexpr int StartRound = 1;
    static constexpr int TutorialShowHUDTrick = 4;
    static constexpr int TutorialShowHUDPlayerIndex = 0;

    LocalHeartsGame() = default;
    ~LocalHeartsGame() override;

    void Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                    std::vector<Card*> cards, std::shared_ptr<TransitionFactory> transitionFactory,
                    std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents) override;
    void Uninitialize() override;

    bool ShouldShowPassUI(bool redo) override;
    bool ShouldShowHUDUI(bool redo) override;
    bool ShouldShowPauseUI(bool redo) override;
    bool ShouldShowPlayUI(bool redo) override;
    bool ShouldShowRoundOverUI(bool redo) override;
    bool ShouldShowGameOverUI(bool redo) override;
    bool ShouldShowTutorialStartUI(bool redo) override;
    bool ShouldShowRoundStartUI(bool redo) override;
    bool ShouldShowGoldenHandUI(bool redo) override;

    bool GoldenHandWasUsedThisRound() const { return goldenHandWasUsedThisRound_; }
    void OnGoldenHandWasUsed();
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);

    // Forward each seat's score changes to the hub.
    void OnGameScoreUpdated(int playerID, int addAmount, int total);
    void OnRoundScoreUpdated(int playerID, int addAmount, int total);
    void OnRoundScoreReset(int playerID, int roundScore);

private:
    void BuildSeats();
    // Rebuilds a saved game silently, then tells the screens where it stands.
    void ReplaySavedGame();

    bool goldenHandWasUsedThisRound_ = false;
    platform::Subscription goldenHandUsed_;
    platform::Subscription roundEndObserver_;
    platform::SubscriptionSet seatScoreSubscriptions_;
    bool localInitialized_ = false;
};

}  // namespace hearts
