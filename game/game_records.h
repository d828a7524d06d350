#pragma once
// The payloads of the trick-end, round-end and game-end bus events, and the
// history records of one finished game kept by the recent-games record.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/json.h"

namespace hearts {

class Card;

struct TrickEndEventArgs {
    TrickEndEventArgs(int trickWinner, std::vector<int> trickPoints, std::vector<Card*> trickCards)
        : TrickWinner(trickWinner),
          TrickPoints(std::move(trickPoints)),
          TrickCards(std::move(trickCards)) {}

    int TrickWinner = -1;
    // Each seat's points from this trick, by seat id.
    std::vector<int> TrickPoints;
    // The trick's four cards, in seat order starting with the winner's.
    std::vector<Card*> TrickCards;
};

struct RoundEndEventArgs {
    RoundEndEventArgs(std::vector<int> roundPoints, std::vector<int> gamePoints)
        : RoundPoints(std::move(roundPoints)), GamePoints(std::move(gamePoints)) {}

    std::vector<int> RoundPoints;
    // Each seat's game score after the round.
    std::vector<int> GamePoints;
};

struct GameEndEventArgs {
    // A quit from the pause menu forfeits.
    static constexpr int ForfeitPlacement = -1;

    GameEndEventArgs(std::vector<int> roundPoints, std::vector<int> gamePoints, int placement)
        : RoundPoints(std::move(roundPoints)),
          GamePoints(std::move(gamePoints)),
          Placement(placement) {}

    std::vector<int> RoundPoints;
    std::vector<int> GamePoints;
    // The human's placement, 0 for first; ForfeitPlacement for a quit.
    int Placement = 0;
};

struct MoonShootingData {
    static constexpr std::string_view TypeName = "MoonShootingData";

    int Round = -1;
    int Winner = -1;

    void Serialize(platform::json::Archive& ar) {
        ar("Round", Round);
        ar("Winner", Winner);
    }
};

struct RoundData {
    static constexpr std::string_view TypeName = "RoundData";

    std::vector<int> RoundScores;

    void Serialize(platform::json::Archive& ar) { ar("RoundScores", RoundScores); }
};

struct GameData {
    static constexpr std::string_view TypeName = "GameData";

    std::vector<int> GameScores;
    int GameEndScore = 0;
    int Placement = 0;
    int RoundsTaken = 0;
    std::vector<hearts::MoonShootingData> MoonShootingData;
    float TimeTakenInMinutes = 0.0f;
    std::string TimeFinished;
    std::vector<RoundData> Rounds;

    void Serialize(platform::json::Archive& ar) {
        ar("GameScores", GameScores);
        ar("GameEndScore", GameEndScore);
        ar("Placement", Placement);
        ar("RoundsTaken", RoundsTaken);
        ar("MoonShootingData", MoonShootingData);
        ar("TimeTakenInMinutes", TimeTakenInMinutes);
        ar("TimeFinished", TimeFinished);
        ar("Rounds", Rounds);
    }
};

}  // namespace hearts
