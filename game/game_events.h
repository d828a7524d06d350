#pragma once
// The running game's hub: its moments, the UI checks that carry the game's
// ShouldShow...UI answers, and the screens' continue answers. One hub lives
// for the whole run of the app and is handed to every game, so every listener
// holds its Subscription only as long as it lives itself. Raisers test
// HasListeners() first.
#include "game/game_types.h"
#include "platform/core/event.h"

namespace hearts {

class HeartsGame;
class PassCommand;
class PlayCardCommand;

class GameEvents {
public:
    GameEvents() = default;
    GameEvents(const GameEvents&) = delete;
    GameEvents& operator=(const GameEvents&) = delete;

    platform::Event<HeartsGame&> OnGameInitialized;
    // Seat id.
    platform::Event<int> OnHeartsBroken;
    // Seat id, amount added, new total.
    platform::Event<int, int, int> OnPlayerGameScoreUpdated;
    platform::Event<int, int, int> OnPlayerRoundScoreUpdated;
    // Seat id, new round score.
    platform::Event<int, int> OnPlayerRoundScoreReset;
    platform::Event<> OnPlayStart;
    // Pass UI, Golden Hand UI, pause UI.
    platform::Event<bool, bool, bool> OnPassStateCheck;
    // HUD, pause UI.
    platform::Event<bool, bool> OnHUDCheck;
    // Play UI, seat id to play.
    platform::Event<bool, int> OnPlayStateCheck;
    platform::Event<bool> OnRoundOverCheck;
    platform::Event<bool> OnGameOverCheck;
    platform::Event<bool> OnTutorialStartCheck;
    // Round start UI, round number.
    platform::Event<bool, int> OnRoundStartCheck;
    platform::Event<> OnRoundStartContinue;
    platform::Event<> OnRoundEndContinue;
    platform::Event<const SeatCardIDs&> OnCardsDealt;
    platform::Event<const PassCommand&> OnCardsPassed;
    // The play, and whether it broke hearts.
    platform::Event<const PlayCardCommand&, bool> OnCardPlayed;
    // Seat id of the shooter, round number.
    platform::Event<int, int> OnShootTheMoon;
    platform::Event<> OnGoldenHandWasUsed;
    platform::Event<const TutorialMessageData&> OnTutorialMessage;
    platform::Event<> OnContinueNonPassingRound;
    platform::Event<> OnPlayerSwitchToPlay;
};

}  // namespace hearts
