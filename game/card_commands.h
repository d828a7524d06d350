#pragma once
// The commands that move cards between the seats while a round is dealt,
// passed and played. A first run animates and raises the game's moments; a
// redo snaps the recorded outcome back without asking the rules again; every
// undo snaps. The game checks a seat's pass and play against the rules before
// it accepts the command, so Do trusts its content; IsValidRecord guards the
// same content when it comes from a save file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/command.h"
#include "game/game_types.h"
#include "platform/io/json.h"

namespace hearts {

class Card;
class CardContainer;
class CardTransition;
class Hand;
class HeartsGame;
class PlayerController;
class PlayerInfo;
class TransitionFactory;

// How the game commands reach the table. A seat, container or card that is
// missing is logged and skipped, never dereferenced.
namespace command_table {

struct SeatTable {
    PlayerInfo* info = nullptr;
    PlayerController* controller = nullptr;
    Hand* hand = nullptr;
    CardContainer* play = nullptr;
    CardContainer* collect = nullptr;
    CardContainer* tricks = nullptr;

    bool IsHuman() const;
};

// The seat's record, controller and pawn containers; logs what is missing.
SeatTable Seat(const HeartsGame& game, int seat);
// The table's seats: the game's seat records, four before they exist.
int SeatCountOf(const HeartsGame& game);
// Null (logged) without a table.
CardContainer* DeckContainer(const HeartsGame& game);
// The game's cards for `ids`, in that order; unknown ids are logged and left out.
std::vector<Card*> CardsOf(const HeartsGame& game, const std::vector<std::string>& ids);
std::vector<std::string> IDsOf(const std::vector<Card*>& cards);

using TransitionGetter = std::shared_ptr<CardTransition> (TransitionFactory::*)() const;
// The factory's transition, or a snap when the game has no factory.
std::shared_ptr<CardTransition> Transition(const HeartsGame& game, TransitionGetter getter);
std::shared_ptr<CardTransition> Snap(const HeartsGame& game);

// Moves every card of `from` into `to`.
void MoveAll(CardContainer& from, CardContainer& to, std::shared_ptr<CardTransition> transition);
// Every seat's knowledge model, in seat order, steps back over its last update.
void UndoHandKnowledge(const HeartsGame& game);

}  // namespace command_table

// The cards the deal state handed out, by seat id, in the order dealt.
class DealCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "DealCommand";

    DealCommand() = default;
    explicit DealCommand(SeatCardIDs playerHands, float delay = 0.0f);

    const SeatCardIDs& PlayerHands() const { return playerHands_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    SeatCardIDs playerHands_;
};

// One seat's pass. A seat builds it with ToPlayerID -1; the game sets the
// receiver from the pass direction when it accepts the pass.
class PassCardCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PassCardCommand";

    PassCardCommand() = default;
    PassCardCommand(int fromPlayerID, int toPlayerID, std::vector<std::string> cardIDs,
                    float delay = 0.0f);

    int FromPlayerID() const { return fromPlayerID_; }
    int ToPlayerID() const { return toPlayerID_; }
    void SetToPlayerID(int toPlayerID) { toPlayerID_ = toPlayerID; }
    const std::vector<std::string>& CardIDs() const { return cardIDs_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    int fromPlayerID_ = -1;
    int toPlayerID_ = -1;
    std::vector<std::string> cardIDs_;
};

// The accepted passes of a round, in the order they arrived; empty in a
// round without passing.
class PassCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PassCommand";

    PassCommand() = default;
    explicit PassCommand(std::vector<std::shared_ptr<PassCardCommand>> passCardCommands,
                         float delay = 0.0f);

    const std::vector<std::shared_ptr<PassCardCommand>>& PassCardCommands() const {
        return passCardCommands_;
    }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::vector<std::shared_ptr<PassCardCommand>> passCardCommands_;
};

// Carries out the passes and hands the lead to the holder of the starting
// card, as it stands after the pass.
class PassToTrickCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PassToTrickCommand";

    PassToTrickCommand() = default;
    explicit PassToTrickCommand(std::shared_ptr<PassCommand> passCommand, float delay = 0.0f);

    const std::shared_ptr<PassCommand>& GetPassCommand() const { return passCommand_; }
    int PreviousCurrentPlayerIndex() const { return previousCurrentPlayerIndex_; }
    int NewCurrentPlayerIndex() const { return newCurrentPlayerIndex_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::shared_ptr<PassCommand> passCommand_;
    int previousCurrentPlayerIndex_ = -1;
    int newCurrentPlayerIndex_ = -1;
};

// One card from a seat's hand to its play area.
class PlayCardCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PlayCardCommand";

    PlayCardCommand() = default;
    PlayCardCommand(int playerID, std::string cardID, float delay = 0.0f);

    int PlayerID() const { return playerID_; }
    const std::string& CardID() const { return cardID_; }
    // This play broke hearts. Stays set through undo, so a redo breaks them
    // again without asking the rules.
    bool WasHeartsBrokenThisTrick() const { return wasHeartsBrokenThisTrick_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    int playerID_ = -1;
    std::string cardID_;
    bool wasHeartsBrokenThisTrick_ = false;
};

// Passes the turn to the next seat, then plays the accepted card, so the
// listeners of the play already see the next seat as the current one.
class PlayEndCommand : public Command<HeartsGame> {
public:
    static constexpr std::string_view TypeName = "PlayEndCommand";

    PlayEndCommand() = default;
    explicit PlayEndCommand(std::shared_ptr<PlayCardCommand> playCardCommand, float delay = 0.0f);

    const std::shared_ptr<PlayCardCommand>& GetPlayCardCommand() const { return playCardCommand_; }
    int PreviousCurrentPlayerIndex() const { return previousCurrentPlayerIndex_; }
    int CurrentPlayerIndex() const { return currentPlayerIndex_; }

    void Do(HeartsGame& game, bool redo) override;
    void Undo(HeartsGame& game) override;
    void Serialize(platform::json::Archive& ar) override;
    bool IsValidRecord(std::string& error) const override;

private:
    std::shared_ptr<PlayCardCommand> playCardCommand_;
    int previousCurrentPlayerIndex_ = -1;
    int currentPlayerIndex_ = -1;
};

}  // namespace hearts
