#pragma once
// The commands that close tricks and rounds and keep the score. Scores live on
// the seats; which of the seat's score operations a step uses decides which
// callback the screens see (added amounts animate, set scores do not).
#include <string>
#include <string_view>
#include <vector>

#include "game/command.h"
#include "game/game_records.h"
#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

class HeartsGame;

// Scores a finished trick, announces it on the bus and gathers its four cards
// at the winner's collect spot; the winner leads next.
class TrickEndCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "TrickEndCommand";

    TrickEndCommand() = default;
    explicit TrickEndCommand(int trickWinner, float delay = 0.0f);

    int TrickWinner() const { return trickWinner_; }
    // The card id each seat played, by seat id.
    const std::vector<std::string>& Plays() const { return plays_; }
    // Each seat's points from the trick, by seat id.
    const std::vector<int>& Points() const { return points_; }
    int PreviousCurrentPlayerIndex() const { return previousCurrentPlayerIndex_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    int trickWinner_ = -1;
    std::vector<std::string> plays_;
    std::vector<int> points_;
    int previousCurrentPlayerIndex_ = -1;
};

// Puts the gathered trick on the winner's won-tricks pile and scores a moon
// shot at the trick that completes it, once per round.
class TrickCollectCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "TrickCollectCommand";

    TrickCollectCommand() = default;
    explicit TrickCollectCommand(int trickWinner, float delay = 0.0f);

    const std::vector<std::string>& Cards() const { return cards_; }
    int TrickWinner() const { return trickWinner_; }
    int ShootTheMoonWinnerPrevScore() const { return shootTheMoonWinnerPrevScore_; }
    bool WasMoonShotThisTrick() const { return wasMoonShotThisTrick_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::vector<std::string> cards_;
    int trickWinner_ = -1;
    int shootTheMoonWinnerPrevScore_ = -1;
    bool wasMoonShotThisTrick_ = false;
};

// Folds the round scores into the game scores, turns the pass direction and
// announces the round's end, or the game's when it is over.
class RoundEndCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "RoundEndCommand";

    RoundEndCommand() = default;
    explicit RoundEndCommand(float delay) : Command(delay) {}

    const std::vector<int>& PointsForRound() const { return pointsForRound_; }
    bool DidGameEnd() const { return didGameEnd_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::vector<int> pointsForRound_;
    bool didGameEnd_ = false;
};

// Gathers all 52 cards into the deck, which shuffles them, for the next deal.
class ResetDeckCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "ResetDeckCommand";

    ResetDeckCommand() = default;
    explicit ResetDeckCommand(float delay) : Command(delay) {}

    // The ids on each seat's won-tricks pile, by seat id, in pile order.
    const SeatCardIDs& PlayedCards() const { return playedCards_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    SeatCardIDs playedCards_;
};

}  // namespace hearts
