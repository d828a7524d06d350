#pragma once
// What the tutorial's screens share: the running game, the human's hand,
// and the guide's texts with the game's end score filled in.
#include <string>

namespace hearts {

class Hand;
class HeartsGame;

namespace tutorial {

inline constexpr const char* gamePointsFormat = "_GAME_END_SCORE_";
inline constexpr int humanSeat = 0;

// The running game, or none.
HeartsGame* RunningGame();
// The human seat's hand on the table, or none while no table is loaded.
Hand* HumanHand();

}  // namespace tutorial

// Every "_GAME_END_SCORE_" becomes the running game's end score; without a
// game or its set-up the text comes back unchanged.
std::string FormatTutorialMessage(const std::string& text);

}  // namespace hearts
