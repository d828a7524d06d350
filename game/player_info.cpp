/*
 * Keeps a seat's two running scores and raises the matching event after each change, so a listener
 * that reads the record back already sees the new total.
 */
#include "game/player_info.h"

#include "game/player_controller.h"

namespace hearts {

PlayerInfo::PlayerInfo(int id, PlayerController* playerController, bool isHuman)
    : id_(id), playerController_(playerController), isHuman_(isHuman) {}

void PlayerInfo::AddToCurrentRoundScore(int amount) {
    currentRoundScore_ += amount;
    OnRoundScoreUpdated.Invoke(id_, amount, currentRoundScore_);
}

// Replaces the total instead of adding to it, so the event carries no amount.
void PlayerInfo::SetCurrentRoundScore(int score) {
    currentRoundScore_ = score;
    OnRoundScoreReset.Invoke(id_, currentRoundScore_);
}

void PlayerInfo::AddToCurrentGameScore(int amount) {
    currentGameScore_ += amount;
    OnGameScoreUpdated.Invoke(id_, amount, currentGameScore_);
}

}  // namespace hearts
