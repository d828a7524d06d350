/*
 * Checks, applies and reverses the two queued power-ups. A Golden Hand is tested as a whole before
 * any card moves; then the hands go back into the deck and are dealt out again from recorded id
 * lists, the cards-dealt event is raised, and passing starts over. Undo takes the same path with
 * the earlier hands. Blocking points only lowers the human's game score by the recorded amount,
 * and undo raises it again.
 */
#include "game/powerup_commands.h"

#include <set>
#include <utility>

#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/command_registry.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "platform/io/log.h"
#include "table/card_container.h"
#include "table/golden_hand_container.h"
#include "table/level_info.h"

namespace hearts {
namespace {

using command_table::CardsOf;
using command_table::DeckContainer;
using command_table::MoveAll;
using command_table::Seat;
using command_table::Snap;

// An id that maps to a null card counts as missing, so an accepted id leads to a real card.
bool InDeck(const std::map<std::string, Card*>& deck, const std::string& id) {
    const auto it = deck.find(id);
    return it != deck.end() && it->second != nullptr;
}

// Every seat picks its pass anew for the hand it now holds.
void RestartPassing(HeartsGame& game) {
    // Cleared before the early return, so old passes go even in a round without passing, and
    // before the loop, so a pass that a seat delivers while switching is not wiped.
    game.PassCardCommands().clear();
    if (!game.PassThisRound()) {
        return;
    }
    for (const auto& info : game.PlayerInfos()) {
        if (PlayerController* controller = info->GetPlayerController()) {
            controller->SwitchToPass();
        }
    }
}

void RaiseCardsDealt(HeartsGame& game, const SeatCardIDs& hands) {
    if (GameEvents* events = game.Events();
        events != nullptr && events->OnCardsDealt.HasListeners()) {
        events->OnCardsDealt.Invoke(hands);
    }
}

}  // namespace

// Tests the count first, then each id for membership and repetition, and describes the first fault
// it meets in words ready for the log.
std::optional<std::string> CheckGoldenHandIDs(const std::vector<std::string>& goldenIDs,
                                              const std::map<std::string, Card*>& deck) {
    if (goldenIDs.size() != static_cast<std::size_t>(GoldenHandSize)) {
        return std::to_string(goldenIDs.size()) + " golden cards, not " +
               std::to_string(GoldenHandSize);
    }
    std::set<std::string> seen;
    for (const auto& id : goldenIDs) {
        if (!InDeck(deck, id)) {
            return "\"" + id + "\" is not a card of the deck";
        }
        // The second member of insert's result is false when the id was already in the set.
        if (!seen.insert(id).second) {
            return "golden card \"" + id + "\" twice";
        }
    }
    return std::nullopt;
}

std::optional<std::string> CheckGoldenHandDeal(const SeatCardIDs& hands,
                                               const std::map<std::string, Card*>& deck) {
    const auto human = hands.find(HeartsGame::HumanPlayerIndex);
    if (human == hands.end()) {
        return std::string("no hand for the human seat");
    }
    if (auto fault = CheckGoldenHandIDs(human->second, deck)) {
        return fault;
    }
    // One set spans all the seats, so a card given to both seat 0 and seat 2 is caught when seat 2
    // is read.
    std::set<std::string> dealt;
    for (int seat = 0; seat < SeatCount; ++seat) {
        const auto hand = hands.find(seat);
        // A missing seat counts as 0 cards and fails the size test below, so the end iterator is
        // not dereferenced in the loop after it.
        const std::size_t count = hand == hands.end() ? 0 : hand->second.size();
        if (count != static_cast<std::size_t>(GoldenHandSize)) {
            return "seat " + std::to_string(seat) + " would hold " + std::to_string(count) +
                   " cards";
        }
        for (const auto& id : hand->second) {
            if (!InDeck(deck, id)) {
                return "\"" + id + "\" is not a card of the deck";
            }
            if (!dealt.insert(id).second) {
                return "card \"" + id + "\" dealt twice";
            }
        }
    }
    // Seats 0 to 3 have all been found by now, so any other size means an additional key, such as
    // 4 or -1.
    if (hands.size() != static_cast<std::size_t>(SeatCount)) {
        return std::string("a hand for a seat the table does not have");
    }
    return std::nullopt;
}

// ---- GoldenHandCommand ----

GoldenHandCommand::GoldenHandCommand(SeatCardIDs playerHandsBefore, SeatCardIDs playerHandsAfter,
                                     float delay)
    : Command(delay),
      playerHandsBefore_(std::move(playerHandsBefore)),
      playerHandsAfter_(std::move(playerHandsAfter)) {}

bool GoldenHandCommand::IsRefused(const HeartsGame& game) const {
    // Deterministic from the record, so a refused command stays refused on
    // redo, on replay and on undo.
    return CheckGoldenHandDeal(playerHandsAfter_, game.Deck()).has_value();
}

void GoldenHandCommand::Do(HeartsGame& game, bool redo) {
    // Tested before the first move, so a bad deal is dropped whole and not half applied.
    if (auto fault = CheckGoldenHandDeal(playerHandsAfter_, game.Deck())) {
        platform::Log::Error("GoldenHandCommand: refused: " + *fault);
        return;
    }
    CardContainer* deck = DeckContainer(game);
    const auto human = Seat(game, HeartsGame::HumanPlayerIndex);
    if (deck == nullptr || human.hand == nullptr) {
        return;
    }
    // On a first run the HUD has just moved the human's hand into the fan;
    // a replay rebuilds the golden hand directly in the hand.
    CardContainer* source = human.hand;
    if (!redo) {
        const LevelInfo* level = game.GetLevelInfo();
        if (level != nullptr && level->GetGoldenHandContainer() != nullptr) {
            source = level->GetGoldenHandContainer();
        } else {
            platform::Log::Error("GoldenHandCommand: the table has no Golden Hand container");
        }
    }
    // The hands are emptied into the deck before anything is dealt, because the new deal may give
    // one seat a card another seat holds, and the dealing loop takes its cards from the deck.
    MoveAll(*source, *deck, Snap(game));
    for (const auto& info : game.PlayerInfos()) {
        if (PlayerController* controller = info->GetPlayerController()) {
            controller->SwitchToIdle();
        }
        // The human's cards have already left through source, which may be the fan and not the
        // hand.
        if (info->ID() == HeartsGame::HumanPlayerIndex) {
            continue;
        }
        if (const auto table = Seat(game, info->ID()); table.hand != nullptr) {
            MoveAll(*table.hand, *deck, Snap(game));
        }
    }
    // The human's new cards land in the container the old ones came from: the fan on a first run,
    // the hand on a redo. The other seats are dealt straight into their hands.
    for (const auto& [seat, ids] : playerHandsAfter_) {
        CardContainer* target =
            seat == HeartsGame::HumanPlayerIndex ? source : Seat(game, seat).hand;
        if (target != nullptr) {
            target->AddCards(deck, CardsOf(game, ids), Snap(game));
        }
    }
    // Raised before passing restarts, so that seats choosing a pass work from the new hands.
    RaiseCardsDealt(game, playerHandsAfter_);
    // Passes chosen for the old hands are void.
    RestartPassing(game);
    // A redo rebuilds a use that was already announced, so only the first run raises this event.
    if (!redo) {
        if (GameEvents* events = game.Events();
            events != nullptr && events->OnGoldenHandWasUsed.HasListeners()) {
            events->OnGoldenHandWasUsed.Invoke();
        }
    }
}

void GoldenHandCommand::Undo(HeartsGame& game) {
    if (IsRefused(game)) {
        // Its Do changed nothing.
        return;
    }
    CardContainer* deck = DeckContainer(game);
    if (deck == nullptr) {
        return;
    }
    // No seat is skipped here, unlike in Do: the human's cards are also taken from the hand, since
    // the fan plays a part only in a first run.
    for (const auto& info : game.PlayerInfos()) {
        if (PlayerController* controller = info->GetPlayerController()) {
            controller->SwitchToIdle();
        }
        if (const auto table = Seat(game, info->ID()); table.hand != nullptr) {
            MoveAll(*table.hand, *deck, Snap(game));
        }
    }
    // IsRefused tests only the later deal, so the earlier one is followed as recorded; a seat it
    // does not list gets no cards back.
    for (const auto& [seat, ids] : playerHandsBefore_) {
        if (const auto table = Seat(game, seat); table.hand != nullptr) {
            table.hand->AddCards(deck, CardsOf(game, ids), Snap(game));
        }
    }
    // The computer seats choose their pass from their knowledge of the hand,
    // so it must hold the restored hands before they are asked to pass.
    RaiseCardsDealt(game, playerHandsBefore_);
    RestartPassing(game);
}

void GoldenHandCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PlayerHandsBefore", playerHandsBefore_);
    ar("PlayerHandsAfter", playerHandsAfter_);
}

bool GoldenHandCommand::IsValidRecord(std::string& error) const {
    // Only the shape is checked here: a Golden Hand the game refused is saved
    // like any command, and its Do refuses it again on replay.
    return record_checks::SeatCardIDMap(playerHandsBefore_,
                                        static_cast<std::size_t>(GoldenHandSize),
                                        "PlayerHandsBefore", error) &&
           record_checks::SeatCardIDMap(playerHandsAfter_, static_cast<std::size_t>(GoldenHandSize),
                                        "PlayerHandsAfter", error);
}

// ---- BlockPointsCommand ----

void BlockPointsCommand::Do(HeartsGame& game, bool redo) {
    (void)redo;
    // With a game score of 40 and 7 points blocked the score becomes 33, and listeners receive -7
    // as the amount. The round score is left alone.
    if (PlayerInfo* human = game.GetPlayerInfoByID(HeartsGame::HumanPlayerIndex)) {
        human->AddToCurrentGameScore(-pointsBlocked_);
    }
}

void BlockPointsCommand::Undo(HeartsGame& game) {
    // Adds back exactly what Do took, so 33 returns to 40 in the example there.
    if (PlayerInfo* human = game.GetPlayerInfoByID(HeartsGame::HumanPlayerIndex)) {
        human->AddToCurrentGameScore(pointsBlocked_);
    }
}

void BlockPointsCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PointsBlocked", pointsBlocked_);
}

// A negative amount would raise the score in Do instead of lowering it, and more than the moon
// score cannot come from one round. Zero is accepted and changes nothing.
bool BlockPointsCommand::IsValidRecord(std::string& error) const {
    // The human's points of one round.
    if (pointsBlocked_ < 0 || pointsBlocked_ > HeartsRules::ShootTheMoonScore) {
        error = "PointsBlocked: " + std::to_string(pointsBlocked_) + " is out of range";
        return false;
    }
    return true;
}

}  // namespace hearts
