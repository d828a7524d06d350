#pragma once
// The power-ups that change the game through the command queue, so they are
// saved, replayed and undone like any move. Whether a power-up may be used,
// and its purchase, belong to the screens that queue these commands.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/command.h"
#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

class Card;
class HeartsGame;

inline constexpr int GoldenHandSize = 13;

// Why `goldenIDs` cannot be a Golden Hand of `deck` (13 distinct card ids of
// the deck), or nullopt when they can. The Golden Hand data is outside input,
// so the game asks this before it redeals anything.
std::optional<std::string> CheckGoldenHandIDs(const std::vector<std::string>& goldenIDs,
                                              const std::map<std::string, Card*>& deck);

// Why `hands` cannot be the deal after a Golden Hand: seat 0 must hold a
// Golden Hand, every card id must be of `deck` and dealt once, and only seats
// 0 to 3 may appear. Nullopt when they can.
std::optional<std::string> CheckGoldenHandDeal(const SeatCardIDs& hands,
                                               const std::map<std::string, Card*>& deck);

// Replaces the human's freshly dealt hand with a Golden Hand and redeals the
// other seats, voiding the passes already chosen. A deal that fails
// CheckGoldenHandDeal is refused with an error and changes nothing.
class GoldenHandCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "GoldenHandCommand";

    GoldenHandCommand() = default;
    GoldenHandCommand(SeatCardIDs playerHandsBefore, SeatCardIDs playerHandsAfter,
                      float delay = 0.0f);

    const SeatCardIDs& PlayerHandsBefore() const { return playerHandsBefore_; }
    const SeatCardIDs& PlayerHandsAfter() const { return playerHandsAfter_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    bool IsRefused(const HeartsGame& game) const;

    SeatCardIDs playerHandsBefore_;
    SeatCardIDs playerHandsAfter_;
};

// Takes the human's points of the round just ended off the human's game
// score. The round's announcements, placement and game-end decision stand.
class BlockPointsCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "BlockPointsCommand";

    BlockPointsCommand() = default;
    explicit BlockPointsCommand(int pointsBlocked, float delay = 0.0f)
        : Command(delay), pointsBlocked_(pointsBlocked) {}

    int PointsBlocked() const { return pointsBlocked_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    int pointsBlocked_ = 0;
};

}  // namespace hearts
