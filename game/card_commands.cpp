/*
 * Each command stores seat numbers and card ids rather than pointers, and on every Do or Undo
 * looks up the live containers and cards through the command_table helpers. A move is always a
 * request to the receiving container, which takes the cards from the source. Commands nest:
 * PassToTrickCommand owns a PassCommand, which owns the PassCardCommands, and PlayEndCommand owns
 * a PlayCardCommand; the outer one forwards Do, Undo and the record check and adds the change of
 * current player. What a first Do decides is kept in fields that redo, Undo and the save file
 * reuse. Commands must be undone in the reverse of the order they ran, because Undo works on the
 * table as it finds it.
 */
#include "game/card_commands.h"

#include <set>
#include <utility>

#include "ai/knowledge.h"
#include "game/card.h"
#include "game/card_containers.h"
#include "game/command_registry.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "platform/io/log.h"
#include "table/card_container.h"
#include "table/card_transition.h"
#include "table/level_info.h"
#include "table/transition_factory.h"

namespace hearts {

using platform::Log;

// ---- table access ----

namespace command_table {

// A seat without a record counts as not human, so such a seat gets the transitions used for
// computer players.
bool SeatTable::IsHuman() const {
    return info != nullptr && info->IsHuman();
}

// Fills the table from two independent sources, the game's seat record and the level's pawn, so
// either half can be null while the other is set. Callers must test the pointers they use.
SeatTable Seat(const HeartsGame& game, int seat) {
    SeatTable table;
    table.info = game.GetPlayerInfoByID(seat);
    if (table.info != nullptr) {
        table.controller = table.info->GetPlayerController();
    }
    // The pawns are the table's, by seat id; the game checks passes and plays
    // against the same containers.
    const LevelInfo* level = game.GetLevelInfo();
    const PlayerPawn* pawn = nullptr;
    // The order matters: the id is checked before it is compared with the pawn count and cast to
    // an unsigned index, so -1 never becomes a huge subscript. A level with fewer pawns than seats
    // leaves the pawn null.
    if (level != nullptr && IsValidSeatID(seat) &&
        seat < static_cast<int>(level->Players().size())) {
        pawn = level->Players()[static_cast<std::size_t>(seat)];
    }
    if (pawn != nullptr) {
        table.hand = pawn->HandContainer();
        table.play = pawn->PlayContainer();
        table.collect = pawn->CollectContainer();
        table.tricks = pawn->TricksContainer();
    }
    // An incomplete pawn is only logged. The table still goes back with whatever was found, so a
    // command that needs just the hand can carry on.
    if (table.hand == nullptr || table.play == nullptr || table.collect == nullptr ||
        table.tricks == nullptr) {
        Log::Error("Game command: seat " + std::to_string(seat) + " has no complete pawn");
    }
    return table;
}

// Callers use the result as a divisor, so it must not be zero; the fallback covers the time when
// the list of seat records is empty.
int SeatCountOf(const HeartsGame& game) {
    return game.PlayerInfos().empty() ? SeatCount : static_cast<int>(game.PlayerInfos().size());
}

CardContainer* DeckContainer(const HeartsGame& game) {
    const LevelInfo* level = game.GetLevelInfo();
    CardContainer* deck = level != nullptr ? level->DeckContainer() : nullptr;
    if (deck == nullptr) {
        Log::Error("Game command: the table has no deck");
    }
    return deck;
}

// The result holds no nulls but can be shorter than the id list, so an index into one must not be
// used for the other. With three ids of which the second is unknown, the third id's card sits at
// index 1.
std::vector<Card*> CardsOf(const HeartsGame& game, const std::vector<std::string>& ids) {
    std::vector<Card*> cards;
    cards.reserve(ids.size());
    for (const auto& id : ids) {
        if (Card* card = game.CardByID(id)) {
            cards.push_back(card);
        } else {
            Log::Error("Game command: no card \"" + id + "\" in the game");
        }
    }
    return cards;
}

// Every pointer is dereferenced untested, so the list must hold no nulls. Lists made by CardsOf
// meet that.
std::vector<std::string> IDsOf(const std::vector<Card*>& cards) {
    std::vector<std::string> ids;
    ids.reserve(cards.size());
    for (const Card* card : cards) {
        ids.push_back(card->CardID());
    }
    return ids;
}

std::shared_ptr<CardTransition> Transition(const HeartsGame& game, TransitionGetter getter) {
    if (const TransitionFactory* factory = game.GetTransitionFactory()) {
        // The getter is a pointer to a const member function of the factory, which lets callers
        // name the animation they want while the check for a missing factory stays here.
        return (factory->*getter)();
    }
    return std::make_shared<SnapTransition>();
}

std::shared_ptr<CardTransition> Snap(const HeartsGame& game) {
    return Transition(game, &TransitionFactory::GetSnapTransition);
}

void MoveAll(CardContainer& from, CardContainer& to, std::shared_ptr<CardTransition> transition) {
    // A copy: the source changes while the cards move.
    std::vector<Card*> cards = from.Cards();
    to.AddCards(&from, std::move(cards), std::move(transition));
}

// One call is one step back per seat, so a command's Undo must reach it exactly once. PassCommand
// calls it after all its passes, and PassCardCommand leaves it out, otherwise a round with four
// passes would step back four times too many. Seats without a record, controller or model are
// skipped.
void UndoHandKnowledge(const HeartsGame& game) {
    for (const auto& info : game.PlayerInfos()) {
        const PlayerController* controller = info ? info->GetPlayerController() : nullptr;
        if (controller != nullptr && controller->KRModel()) {
            controller->KRModel()->UndoHandKnowledge();
        }
    }
}

}  // namespace command_table

namespace {

using command_table::CardsOf;
using command_table::DeckContainer;
using command_table::Seat;
using command_table::SeatCountOf;
using command_table::Snap;
using command_table::Transition;

}  // namespace

// ---- DealCommand ----

DealCommand::DealCommand(SeatCardIDs playerHands, float delay)
    : Command(delay), playerHands_(std::move(playerHands)) {}

// Each seat's cards move in their own AddCards call, and the event follows once after the loop, so
// its listeners find the hands already filled. The ids fix who gets what, so a redo gives the same
// hands however the deck is ordered by then.
void DealCommand::Do(HeartsGame& game, bool redo) {
    CardContainer* deck = DeckContainer(game);
    for (const auto& [seat, ids] : playerHands_) {
        const auto table = Seat(game, seat);
        if (table.hand == nullptr) {
            continue;
        }
        std::shared_ptr<CardTransition> transition;
        if (redo) {
            transition = Snap(game);
        } else if (table.IsHuman()) {
            // The human sees the cards turn face up as they arrive.
            transition = Transition(game, &TransitionFactory::GetDealTransitionFlip);
        } else {
            transition = Transition(game, &TransitionFactory::GetDealTransitionNoFlip);
        }
        table.hand->AddCards(deck, CardsOf(game, ids), std::move(transition));
    }
    // Also on redo: the knowledge models note the hands again after a load.
    if (GameEvents* events = game.Events();
        events != nullptr && events->OnCardsDealt.HasListeners()) {
        events->OnCardsDealt.Invoke(playerHands_);
    }
}

// Empties each listed hand completely instead of picking out the recorded ids. Later passes and
// plays must therefore be undone first: a card still in a play area would be left there and not
// return to the deck.
void DealCommand::Undo(HeartsGame& game) {
    CardContainer* deck = DeckContainer(game);
    // Leaving here keeps hands and knowledge in step, since neither has been touched yet.
    if (deck == nullptr) {
        return;
    }
    for (const auto& entry : playerHands_) {
        const auto table = Seat(game, entry.first);
        if (table.hand != nullptr) {
            // The deck shuffles whatever it takes in.
            command_table::MoveAll(*table.hand, *deck, Snap(game));
        }
    }
    deck->ResetCardPositions();
    command_table::UndoHandKnowledge(game);
}

// The same calls serve for writing and reading, and the base fields go first. The key strings are
// part of the save format, so changing one breaks the link to records already written.
void DealCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PlayerHands", playerHands_);
}

bool DealCommand::IsValidRecord(std::string& error) const {
    return record_checks::SeatCardIDMap(playerHands_, HeartsDataModel::MaxCardsPerPlayer,
                                        "PlayerHands", error);
}

// ---- PassCardCommand ----

PassCardCommand::PassCardCommand(int fromPlayerID, int toPlayerID, std::vector<std::string> cardIDs,
                                 float delay)
    : Command(delay),
      fromPlayerID_(fromPlayerID),
      toPlayerID_(toPlayerID),
      cardIDs_(std::move(cardIDs)) {}

// Cards are found by id, not by place in the hand. So when seat 0 passes to seat 1 and seat 1 then
// passes to seat 2, the second pass still takes the cards seat 1 chose, not the ones it just
// received.
void PassCardCommand::Do(HeartsGame& game, bool redo) {
    const auto giver = Seat(game, fromPlayerID_);
    const auto receiver = Seat(game, toPlayerID_);
    if (giver.hand == nullptr || receiver.hand == nullptr) {
        return;
    }
    receiver.hand->ResetCardPositions();
    std::shared_ptr<CardTransition> transition;
    // The tests run in order of priority: a redo snaps whoever is involved, and a human giver gets
    // the sending animation even if the receiver is human too.
    if (redo) {
        transition = Snap(game);
    } else if (giver.IsHuman()) {
        transition = Transition(game, &TransitionFactory::GetSendPassTransition);
    } else if (receiver.IsHuman()) {
        transition = Transition(game, &TransitionFactory::GetReceivePassTransition);
    } else {
        // Nobody watches a pass between two computer seats.
        transition = Snap(game);
    }
    receiver.hand->AddCards(giver.hand, CardsOf(game, cardIDs_), std::move(transition));
}

// Takes the same ids back out of the receiver's hand, so they must still be there: any later play
// of a passed card has to be undone first.
void PassCardCommand::Undo(HeartsGame& game) {
    const auto giver = Seat(game, fromPlayerID_);
    const auto receiver = Seat(game, toPlayerID_);
    if (giver.hand == nullptr) {
        return;
    }
    giver.hand->AddCards(receiver.hand, CardsOf(game, cardIDs_), Snap(game));
    giver.hand->ResetCardPositions();
}

void PassCardCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("FromPlayerID", fromPlayerID_);
    ar("ToPlayerID", toPlayerID_);
    ar("CardIDs", cardIDs_);
}

// Stricter than what a seat first builds: the receiver must be filled in by now, because -1 is
// refused here.
bool PassCardCommand::IsValidRecord(std::string& error) const {
    if (!record_checks::Seat(fromPlayerID_, false, "FromPlayerID", error) ||
        !record_checks::Seat(toPlayerID_, false, "ToPlayerID", error)) {
        return false;
    }
    if (fromPlayerID_ == toPlayerID_) {
        error = "a pass from seat " + std::to_string(fromPlayerID_) + " to itself";
        return false;
    }
    return record_checks::CardIDList(cardIDs_, "CardIDs", error);
}

// ---- PassCommand ----

PassCommand::PassCommand(std::vector<std::shared_ptr<PassCardCommand>> passCardCommands,
                         float delay)
    : Command(delay), passCardCommands_(std::move(passCardCommands)) {
    // Do and Undo call through every entry without a test, so nulls are dropped on the way in. A
    // list read from a save does not pass through here, which is why IsValidRecord looks for nulls
    // again.
    std::erase(passCardCommands_, nullptr);
}

// Raises one event for the whole exchange, after the last pass, so listeners do not see a
// half-finished state. An empty list moves nothing but still raises it.
void PassCommand::Do(HeartsGame& game, bool redo) {
    for (const auto& pass : passCardCommands_) {
        pass->Do(game, redo);
    }
    if (GameEvents* events = game.Events();
        events != nullptr && events->OnCardsPassed.HasListeners()) {
        events->OnCardsPassed.Invoke(*this);
    }
}

void PassCommand::Undo(HeartsGame& game) {
    // In the order they were done: the passes touch different cards.
    for (const auto& pass : passCardCommands_) {
        pass->Undo(game);
    }
    command_table::UndoHandKnowledge(game);
}

void PassCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PassCardCommands", passCardCommands_);
    // Runs only on reading, after the archive has filled the list, because the resulting size is
    // what gets checked.
    if (ar.IsReading()) {
        record_checks::RequireIntactList(ar, "PassCardCommands", passCardCommands_.size());
    }
}

bool PassCommand::IsValidRecord(std::string& error) const {
    // An empty list is valid and falls through to true; more passes than there are seats are
    // refused.
    if (passCardCommands_.size() > static_cast<std::size_t>(SeatCount)) {
        error = "PassCardCommands: " + std::to_string(passCardCommands_.size()) + " passes";
        return false;
    }
    // Shared by all the passes, so a repeat is caught across seats as well as within one. If
    // passes 0 and 1 both name the same card, the insert for pass 1 fails and the error names
    // index 1. Undo relies on this, since it does not reverse the order of the passes.
    std::set<std::string> passed;
    for (std::size_t i = 0; i < passCardCommands_.size(); ++i) {
        const auto& pass = passCardCommands_[i];
        const auto where = "PassCardCommands " + std::to_string(i) + ": ";
        std::string reason;
        if (!pass) {
            error = where + "null";
            return false;
        }
        if (!pass->IsValidRecord(reason)) {
            error = where + reason;
            return false;
        }
        for (const auto& id : pass->CardIDs()) {
            if (!passed.insert(id).second) {
                error = where + "card \"" + id + "\" passed twice";
                return false;
            }
        }
    }
    return true;
}

// ---- PassToTrickCommand ----

PassToTrickCommand::PassToTrickCommand(std::shared_ptr<PassCommand> passCommand, float delay)
    : Command(delay), passCommand_(std::move(passCommand)) {}

// The current player changes last, so listeners of the pass event still see the player from before
// the exchange. On redo both indices come from the first run and the game is not asked again.
void PassToTrickCommand::Do(HeartsGame& game, bool redo) {
    if (!redo) {
        previousCurrentPlayerIndex_ = game.CurrentPlayerIndex();
    }
    if (passCommand_) {
        passCommand_->Do(game, redo);
    }
    if (!redo) {
        // Asked after the pass: the starting card may have changed hands.
        newCurrentPlayerIndex_ = game.GetRoundStartPlayerID();
    }
    game.SetCurrentPlayerIndex(newCurrentPlayerIndex_);
}

void PassToTrickCommand::Undo(HeartsGame& game) {
    game.SetCurrentPlayerIndex(previousCurrentPlayerIndex_);
    if (passCommand_) {
        passCommand_->Undo(game);
    }
}

void PassToTrickCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PassCommand", passCommand_);
    ar("PreviousCurrentPlayerIndex", previousCurrentPlayerIndex_);
    ar("NewCurrentPlayerIndex", newCurrentPlayerIndex_);
}

bool PassToTrickCommand::IsValidRecord(std::string& error) const {
    if (!passCommand_) {
        error = "PassCommand: missing";
        return false;
    }
    // Each level puts its own name in front of the inner reason, so a null second pass reads
    // "PassCommand: PassCardCommands 1: null".
    std::string reason;
    if (!passCommand_->IsValidRecord(reason)) {
        error = "PassCommand: " + reason;
        return false;
    }
    // Before the first lead of a game nobody is to play yet.
    return record_checks::Seat(previousCurrentPlayerIndex_, true, "PreviousCurrentPlayerIndex",
                               error) &&
           record_checks::Seat(newCurrentPlayerIndex_, !HasExecuted(), "NewCurrentPlayerIndex",
                               error);
}

// ---- PlayCardCommand ----

PlayCardCommand::PlayCardCommand(int playerID, std::string cardID, float delay)
    : Command(delay), playerID_(playerID), cardID_(std::move(cardID)) {}

// Everything is looked up before anything changes, so a failed lookup leaves the cards, the hearts
// flag and the listeners untouched.
void PlayCardCommand::Do(HeartsGame& game, bool redo) {
    const auto table = Seat(game, playerID_);
    Card* card = game.CardByID(cardID_);
    if (table.hand == nullptr || table.play == nullptr || card == nullptr) {
        Log::Error("PlayCardCommand: cannot play \"" + cardID_ + "\" for seat " +
                   std::to_string(playerID_));
        return;
    }
    if (redo) {
        table.play->AddCard(table.hand, card, Snap(game));
        // The flag comes from the first run or the save. When it is false the game's state is left
        // alone, because an earlier play may already have broken hearts. A redo does not raise
        // OnHeartsBroken, but OnCardPlayed below is raised either way and carries the flag.
        if (wasHeartsBrokenThisTrick_) {
            game.SetIsHeartsBroken(true);
        }
    } else {
        table.play->AddCard(table.hand, card,
                            table.IsHuman()
                                ? Transition(game, &TransitionFactory::GetLocalPlayTransition)
                                : Transition(game, &TransitionFactory::GetOpponentPlayTransition));
        // A first run decides afresh; any point card breaks them, not only hearts.
        wasHeartsBrokenThisTrick_ = false;
        const HeartsRules* rules = game.Rules();
        // Only the play that changes the state gets the flag. If two point cards are played in
        // turn, the first is marked and the second is not, so undoing the second leaves hearts
        // broken and undoing the first mends them.
        if (!game.IsHeartsBroken() && rules != nullptr && card->GetCardData() &&
            rules->GetPointsForCard(*card->GetCardData()) > 0) {
            wasHeartsBrokenThisTrick_ = true;
            game.SetIsHeartsBroken(true);
            if (GameEvents* events = game.Events();
                events != nullptr && events->OnHeartsBroken.HasListeners()) {
                events->OnHeartsBroken.Invoke(playerID_);
            }
        }
    }
    table.hand->ResetCardPositions();
    if (GameEvents* events = game.Events();
        events != nullptr && events->OnCardPlayed.HasListeners()) {
        events->OnCardPlayed.Invoke(*this, wasHeartsBrokenThisTrick_);
    }
}

// The hearts state and the knowledge models step back before the seat and card are looked up, so
// both happen even if the card cannot be returned.
void PlayCardCommand::Undo(HeartsGame& game) {
    if (wasHeartsBrokenThisTrick_) {
        game.SetIsHeartsBroken(false);
    }
    command_table::UndoHandKnowledge(game);
    const auto table = Seat(game, playerID_);
    Card* card = game.CardByID(cardID_);
    if (table.hand == nullptr || card == nullptr) {
        return;
    }
    table.hand->AddCard(table.play, card, Snap(game));
    table.hand->ResetCardPositions();
}

void PlayCardCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PlayerID", playerID_);
    ar("CardID", cardID_);
    ar("WasHeartsBrokenThisTrick", wasHeartsBrokenThisTrick_);
}

bool PlayCardCommand::IsValidRecord(std::string& error) const {
    if (!record_checks::Seat(playerID_, false, "PlayerID", error)) {
        return false;
    }
    // Checks only the form of the id. Whether the game holds such a card is found out in Do, which
    // logs and returns if it does not.
    if (!IsStandardCardID(cardID_)) {
        error = "CardID: \"" + cardID_ + "\" is not a card id";
        return false;
    }
    return true;
}

// ---- PlayEndCommand ----

PlayEndCommand::PlayEndCommand(std::shared_ptr<PlayCardCommand> playCardCommand, float delay)
    : Command(delay), playCardCommand_(std::move(playCardCommand)) {}

void PlayEndCommand::Do(HeartsGame& game, bool redo) {
    if (!redo) {
        previousCurrentPlayerIndex_ = game.CurrentPlayerIndex();
        const int seats = SeatCountOf(game);
        // Wraps round the table, and adding the seat count before the second remainder keeps the
        // result from going negative. With four seats, 3 gives 4 % 4 = 0, and the unset -1 gives 0
        // as well; -2 gives -1 % 4 = -1, then 3.
        currentPlayerIndex_ = ((previousCurrentPlayerIndex_ + 1) % seats + seats) % seats;
    }
    game.SetCurrentPlayerIndex(currentPlayerIndex_);
    if (playCardCommand_) {
        playCardCommand_->Do(game, redo);
    }
}

// Mirrors Do in reverse: the card goes back first, then the turn.
void PlayEndCommand::Undo(HeartsGame& game) {
    if (playCardCommand_) {
        playCardCommand_->Undo(game);
    }
    game.SetCurrentPlayerIndex(previousCurrentPlayerIndex_);
}

void PlayEndCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PlayCardCommand", playCardCommand_);
    ar("PreviousCurrentPlayerIndex", previousCurrentPlayerIndex_);
    ar("CurrentPlayerIndex", currentPlayerIndex_);
}

bool PlayEndCommand::IsValidRecord(std::string& error) const {
    if (!playCardCommand_) {
        error = "PlayCardCommand: missing";
        return false;
    }
    std::string reason;
    if (!playCardCommand_->IsValidRecord(reason)) {
        error = "PlayCardCommand: " + reason;
        return false;
    }
    // Both indices start at -1 and are set by the first Do. A command saved before it ran may
    // still have them unset, but an executed one may not, since Undo and redo hand them straight
    // to the game.
    const bool unset = !HasExecuted();
    return record_checks::Seat(previousCurrentPlayerIndex_, unset, "PreviousCurrentPlayerIndex",
                               error) &&
           record_checks::Seat(currentPlayerIndex_, unset, "CurrentPlayerIndex", error);
}

}  // namespace hearts
