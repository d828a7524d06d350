#pragma once
// One seat's record, owned by the running game: its id, whether the human
// sits there, the controller that decides its passes and plays, and its round
// and game scores. Every score change is announced with the seat id, so the
// game can forward all four seats to its hub through one set of handlers.
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace hearts {

class PlayerController;

class PlayerInfo {
public:
    // Seat id, amount added, new round score.
    platform::Event<int, int, int> OnRoundScoreUpdated;
    // Seat id, new round score.
    platform::Event<int, int> OnRoundScoreReset;
    // Seat id, amount added, new game score.
    platform::Event<int, int, int> OnGameScoreUpdated;

    PlayerInfo() = default;
    PlayerInfo(int id, PlayerController* playerController, bool isHuman);
    PlayerInfo(const PlayerInfo&) = delete;
    PlayerInfo& operator=(const PlayerInfo&) = delete;

    int ID() const { return id_; }
    // The controller lives with the table scene; null once it is gone.
    PlayerController* GetPlayerController() const { return playerController_.Get(); }
    bool IsHuman() const { return isHuman_; }
    int CurrentRoundScore() const { return currentRoundScore_; }
    int CurrentGameScore() const { return currentGameScore_; }

    // Raises OnRoundScoreUpdated even for 0: every trick end adds to every
    // seat, and the fly-out and the board count those calls.
    void AddToCurrentRoundScore(int amount);
    void SetCurrentRoundScore(int score);
    // The only way the game score moves: the start score, each round's
    // points, and the Points Blocker's negative amount.
    void AddToCurrentGameScore(int amount);

private:
    int id_ = -1;
    platform::WeakRef<PlayerController> playerController_;
    bool isHuman_ = false;
    int currentRoundScore_ = 0;
    int currentGameScore_ = 0;
};

}  // namespace hearts
