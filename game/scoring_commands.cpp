/*
 * Carries a trick's cards and points through the end of a round in four commands. The first counts
 * the trick and gathers its cards at the winner's collect spot, the second moves them to the won
 * pile and settles a moon shot, the third turns round points into game points, and the last
 * returns the cards to the deck. Each first run records what undo and redo need, so neither has to
 * work out the points again. A redo snaps the cards into place and does not repeat the trick-end,
 * round-end or game-end notices.
 */
#include "game/scoring_commands.h"

#include <utility>

#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/command_registry.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_info.h"
#include "platform/io/log.h"
#include "table/card_container.h"
#include "table/transition_factory.h"

namespace hearts {
namespace {

using command_table::CardsOf;
using command_table::Seat;
using command_table::SeatCountOf;
using command_table::Snap;
using command_table::Transition;

constexpr int MaxRoundPoints = HeartsRules::ShootTheMoonScore;
constexpr std::size_t DeckSize =
    static_cast<std::size_t>(SeatCount * HeartsDataModel::MaxCardsPerPlayer);

// The recorded value for a seat; records are checked to hold one per seat.
int At(const std::vector<int>& values, int seat) {
    // A seat without a recorded value yields 0, so adding or subtracting the result leaves its
    // score as it was.
    return seat >= 0 && seat < static_cast<int>(values.size())
               ? values[static_cast<std::size_t>(seat)]
               : 0;
}

void SetLastGameCompleted(bool completed) {
    if (auto* manager = GameInstanceManager::Instance()) {
        manager->SetLastGameCompleted(completed);
    }
}

}  // namespace

// ---- TrickEndCommand ----

TrickEndCommand::TrickEndCommand(int trickWinner, float delay)
    : Command(delay), trickWinner_(trickWinner) {}

void TrickEndCommand::Do(HeartsGame& game, bool redo) {
    const int seats = SeatCountOf(game);
    const auto winner = Seat(game, trickWinner_);
    // The list the winner's collect spot takes in, made once a game.
    std::vector<Card*> trickCards =
        winner.collect != nullptr ? winner.collect->SpareList() : std::vector<Card*>{};
    if (redo) {
        // The cards are found by their recorded ids, not by looking in the play areas, and the
        // recorded points are used without asking the rules again.
        trickCards = CardsOf(game, plays_);
        for (const auto& info : game.PlayerInfos()) {
            // Goes through the setter so that listeners get a reset with the new total and not an
            // update, which the fly-out and the board would count as another trick.
            info->SetCurrentRoundScore(info->CurrentRoundScore() + At(points_, info->ID()));
        }
    } else {
        // One slot per seat, in seat order, while trickCards runs from the winner onwards. A seat
        // with no card on the table keeps an empty string.
        plays_.assign(static_cast<std::size_t>(seats), std::string());
        trickCards.reserve(static_cast<std::size_t>(seats));
        // Starting with the winner's card, as the trick-end listeners expect.
        for (int i = 0; i < seats; ++i) {
            // With winner 2 and four seats this visits 2, 3, 0, 1.
            const int seat = (i + trickWinner_) % seats;
            const CardContainer* play = Seat(game, seat).play;
            if (play == nullptr || play->Cards().empty()) {
                continue;
            }
            plays_[static_cast<std::size_t>(seat)] = play->Cards().front()->CardID();
            const auto& played = play->Cards();
            trickCards.insert(trickCards.end(), played.begin(), played.end());
        }
        // Only the winner's pile holds cards.
        const int pileOwner =
            IsValidSeatID(trickWinner_) && trickWinner_ < seats ? trickWinner_ : -1;
        if (game.Rules() != nullptr) {
            game.Rules()->GetPointsForWonTrick(trickCards, pileOwner,
                                               static_cast<std::size_t>(seats), points_);
        } else {
            // Without rules the trick is worth nothing, but the list still holds an entry for each
            // seat.
            points_.assign(static_cast<std::size_t>(seats), 0);
        }
        // Must be read before the winner becomes the current player below; Undo puts this value
        // back.
        previousCurrentPlayerIndex_ = game.CurrentPlayerIndex();
        // Every seat, 0 included: the fly-out and the board count these calls.
        for (const auto& info : game.PlayerInfos()) {
            info->AddToCurrentRoundScore(At(points_, info->ID()));
        }
        // The record copies the lists; nobody to tell, nothing to copy.
        if (NotificationManager::TrickEndEvent().ObserverCount() > 0) {
            // Built while trickCards is still filled, because the list is moved into the collect
            // spot further down.
            const TrickEndEventArgs args(trickWinner_, points_, trickCards);
            NotificationManager::PostEventNotification(&NotificationManager::TrickEndEvent(), this,
                                                       &args);
        }
    }
    if (winner.collect != nullptr) {
        // Each card leaves the play area it is in.
        winner.collect->AddCards(
            nullptr, std::move(trickCards),
            redo ? Snap(game) : Transition(game, &TransitionFactory::GetTrickCollectTransition));
    }
    // Happens even when the winner has no collect spot, so the turn and the trick count advance
    // whether or not cards could move.
    game.SetCurrentPlayerIndex(trickWinner_);
    // Never reset between rounds: the tutorial scripts count tricks over the game.
    game.SetCurrentTrick(game.CurrentTrick() + 1);
}

void TrickEndCommand::Undo(HeartsGame& game) {
    game.SetCurrentTrick(game.CurrentTrick() - 1);
    game.SetCurrentPlayerIndex(previousCurrentPlayerIndex_);
    for (const auto& info : game.PlayerInfos()) {
        const int seat = info->ID();
        // Subtracts only this trick's share, so points from earlier tricks stay: a score of 9 with
        // 4 from this trick goes back to 5.
        info->SetCurrentRoundScore(info->CurrentRoundScore() - At(points_, seat));
        // A seat without a recorded play still gives its points back above; only its card move is
        // skipped.
        if (seat < 0 || seat >= static_cast<int>(plays_.size())) {
            continue;
        }
        const auto table = Seat(game, seat);
        Card* card = game.CardByID(plays_[static_cast<std::size_t>(seat)]);
        if (table.play != nullptr && card != nullptr) {
            table.play->AddCard(nullptr, card, Snap(game));
        }
    }
}

void TrickEndCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("TrickWinner", trickWinner_);
    ar("Plays", plays_);
    ar("Points", points_);
    ar("PreviousCurrentPlayerIndex", previousCurrentPlayerIndex_);
    // The sizes are those of the lists just loaded, so this has to come after the fields are read,
    // and it has no purpose when writing.
    if (ar.IsReading()) {
        record_checks::RequireIntactList(ar, "Plays", plays_.size());
        record_checks::RequireIntactList(ar, "Points", points_.size());
    }
}

bool TrickEndCommand::IsValidRecord(std::string& error) const {
    if (!record_checks::Seat(trickWinner_, false, "TrickWinner", error)) {
        return false;
    }
    if (!HasExecuted()) {
        // The first run records everything below.
        return true;
    }
    // Undo finds a seat's card by its position in this list, so there must be exactly one entry
    // per seat.
    if (plays_.size() != static_cast<std::size_t>(SeatCount)) {
        error = "Plays: " + std::to_string(plays_.size()) + " entries, not " +
                std::to_string(SeatCount);
        return false;
    }
    return record_checks::CardIDList(plays_, "Plays", error) &&
           record_checks::PerSeatInts(points_, 0, MaxRoundPoints, "Points", error) &&
           record_checks::Seat(previousCurrentPlayerIndex_, false, "PreviousCurrentPlayerIndex",
                               error);
}

// ---- TrickCollectCommand ----

TrickCollectCommand::TrickCollectCommand(int trickWinner, float delay)
    : Command(delay), trickWinner_(trickWinner) {}

void TrickCollectCommand::Do(HeartsGame& game, bool redo) {
    const auto winner = Seat(game, trickWinner_);
    // Without both spots the command does nothing at all: no cards are recorded and the moon is
    // not checked either.
    if (winner.collect == nullptr || winner.tricks == nullptr) {
        return;
    }
    // The pile's own list, filled: the collect spot changes as they move.
    std::vector<Card*> cards = winner.tricks->SpareList();
    cards.assign(winner.collect->Cards().begin(), winner.collect->Cards().end());
    std::shared_ptr<CardTransition> transition;
    if (redo) {
        transition = Snap(game);
        // Writes the final scores directly. This agrees with the first run, where the moon score
        // was added to seats standing at 0, since the winner had taken all the points of the
        // round.
        if (wasMoonShotThisTrick_) {
            game.SetHasMoonBeenShot(true);
            for (const auto& info : game.PlayerInfos()) {
                info->SetCurrentRoundScore(info->ID() == trickWinner_ ? 0 : MaxRoundPoints);
            }
        }
    } else {
        cards_ = command_table::IDsOf(cards);
        transition = Transition(game, &TransitionFactory::GetTrickWonTransition);
        // Cleared before the check, so the flag is true only when this very trick completes the
        // moon.
        wasMoonShotThisTrick_ = false;
        // The game's flag keeps a round from scoring the moon twice.
        if (!game.HasMoonBeenShot() && game.AnyPlayerAtShootTheMoonScore()) {
            // The check reads round scores that must already include this trick's points, so
            // TrickEndCommand has to run before this command for the same trick.
            wasMoonShotThisTrick_ = true;
            game.SetHasMoonBeenShot(true);
            for (const auto& info : game.PlayerInfos()) {
                if (info->ID() == trickWinner_) {
                    // Saved before the score is overwritten with 0, because Undo cannot derive it
                    // from anything else in the record.
                    shootTheMoonWinnerPrevScore_ = info->CurrentRoundScore();
                    info->SetCurrentRoundScore(0);
                } else {
                    // Added and not set, so listeners receive the amount as an update, while the
                    // winner's change to 0 reaches them as a reset.
                    info->AddToCurrentRoundScore(HeartsRules::GetShootTheMoonScore());
                }
            }
            if (GameEvents* events = game.Events();
                events != nullptr && events->OnShootTheMoon.HasListeners()) {
                events->OnShootTheMoon.Invoke(trickWinner_, game.CurrentRound());
            }
        }
    }
    winner.tricks->AddCards(winner.collect, std::move(cards), std::move(transition));
}

void TrickCollectCommand::Undo(HeartsGame& game) {
    // Only the command that scored the moon takes it back; undoing any other trick leaves the flag
    // and the scores alone.
    if (wasMoonShotThisTrick_) {
        game.SetHasMoonBeenShot(false);
        for (const auto& info : game.PlayerInfos()) {
            info->SetCurrentRoundScore(info->ID() == trickWinner_ ? shootTheMoonWinnerPrevScore_
                                                                  : 0);
        }
    }
    // The cards return only as far as the collect spot. Undoing the TrickEndCommand before this
    // one then puts each of them back in its seat's play area.
    const auto winner = Seat(game, trickWinner_);
    if (winner.collect != nullptr) {
        winner.collect->AddCards(nullptr, CardsOf(game, cards_), Snap(game));
    }
}

void TrickCollectCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("Cards", cards_);
    ar("TrickWinner", trickWinner_);
    ar("ShootTheMoonWinnerPrevScore", shootTheMoonWinnerPrevScore_);
    ar("WasMoonShotThisTrick", wasMoonShotThisTrick_);
    if (ar.IsReading()) {
        record_checks::RequireIntactList(ar, "Cards", cards_.size());
    }
}

bool TrickCollectCommand::IsValidRecord(std::string& error) const {
    if (!record_checks::Seat(trickWinner_, false, "TrickWinner", error) ||
        !record_checks::CardIDList(cards_, "Cards", error)) {
        return false;
    }
    // One card per seat is the most a trick can hold; fewer are accepted, since Do records
    // whatever lay at the collect spot.
    if (cards_.size() > static_cast<std::size_t>(SeatCount)) {
        error = "Cards: " + std::to_string(cards_.size()) + " cards in one trick";
        return false;
    }
    // The saved score is used only to undo a moon shot, so without one its value does not matter
    // and is not tested.
    if (wasMoonShotThisTrick_ &&
        (shootTheMoonWinnerPrevScore_ < 0 || shootTheMoonWinnerPrevScore_ > MaxRoundPoints)) {
        error = "ShootTheMoonWinnerPrevScore: " + std::to_string(shootTheMoonWinnerPrevScore_) +
                " is out of range";
        return false;
    }
    return true;
}

// ---- RoundEndCommand ----

void RoundEndCommand::Do(HeartsGame& game, bool redo) {
    // Must be read before the loop below sets the round scores to 0. A redo relies on the recorded
    // list.
    if (!redo) {
        pointsForRound_ = game.GetPlayerRoundPoints();
    }
    for (const auto& info : game.PlayerInfos()) {
        // A seat with 7 round points and a game score of 40 ends at 47, with its round score back
        // at 0.
        info->AddToCurrentGameScore(At(pointsForRound_, info->ID()));
        info->SetCurrentRoundScore(0);
    }
    game.IncrementPassDirection();
    // Read after the loop, so both the totals and the human's placement include the round just
    // ended.
    const std::vector<int> gamePoints = game.GetPlayerGamePoints();
    const int placement = HeartsGame::GetPlacement(HeartsGame::HumanPlayerIndex, gamePoints);
    GameEvents* events = game.Events();
    if (redo) {
        // Restores the recorded outcome without asking the game again.
        SetLastGameCompleted(didGameEnd_);
    } else {
        // Decided once and recorded, then exactly one of the two notices is posted: game end with
        // the placement, or round end without it.
        didGameEnd_ = game.IsGameOver();
        if (didGameEnd_) {
            SetLastGameCompleted(true);
            const GameEndEventArgs args(pointsForRound_, gamePoints, placement);
            NotificationManager::PostEventNotification(&NotificationManager::GameEndEvent(), this,
                                                       &args);
        } else {
            const RoundEndEventArgs args(pointsForRound_, gamePoints);
            NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(), this,
                                                       &args);
        }
        // Clears any tutorial message still shown.
        if (events != nullptr && events->OnTutorialMessage.HasListeners()) {
            events->OnTutorialMessage.Invoke(TutorialMessageData{});
        }
    }
    // Posted for every round end, on a redo too, and it carries the placement even when the game
    // goes on.
    const GameEndEventArgs scores(pointsForRound_, gamePoints, placement);
    NotificationManager::PostEventNotification(&NotificationManager::GameEndScoresSetEvent(), this,
                                               &scores);
    // The notices above work without a hub; the screen checks below need one.
    if (events == nullptr) {
        return;
    }
    // Each check is raised with its answer, true or false, so listeners also hear when their
    // screen should not be shown. The redo flag goes along because it can affect the answer.
    if (events->OnHUDCheck.HasListeners()) {
        events->OnHUDCheck.Invoke(game.ShouldShowHUDUI(redo), game.ShouldShowPauseUI(redo));
    }
    if (events->OnRoundOverCheck.HasListeners()) {
        events->OnRoundOverCheck.Invoke(game.ShouldShowRoundOverUI(redo));
    }
    if (events->OnGameOverCheck.HasListeners()) {
        events->OnGameOverCheck.Invoke(game.ShouldShowGameOverUI(redo));
    }
}

void RoundEndCommand::Undo(HeartsGame& game) {
    // Do sets the flag when the game ended, so it is cleared only in that case.
    if (didGameEnd_) {
        SetLastGameCompleted(false);
    }
    game.DecrementPassDirection();
    for (const auto& info : game.PlayerInfos()) {
        // The recorded points move from the game score back to the round score: 47 and 0 become 40
        // and 7 again.
        const int points = At(pointsForRound_, info->ID());
        info->AddToCurrentGameScore(-points);
        info->SetCurrentRoundScore(points);
    }
    // Raised only after the scores and the pass direction are back, so the answers are worked out
    // from the restored state.
    if (GameEvents* events = game.Events()) {
        if (events->OnHUDCheck.HasListeners()) {
            events->OnHUDCheck.Invoke(game.ShouldShowHUDUI(false), game.ShouldShowPauseUI(false));
        }
        if (events->OnRoundOverCheck.HasListeners()) {
            events->OnRoundOverCheck.Invoke(game.ShouldShowRoundOverUI(false));
        }
        if (events->OnGameOverCheck.HasListeners()) {
            events->OnGameOverCheck.Invoke(game.ShouldShowGameOverUI(false));
        }
    }
}

void RoundEndCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PointsForRound", pointsForRound_);
    ar("DidGameEnd", didGameEnd_);
    if (ar.IsReading()) {
        record_checks::RequireIntactList(ar, "PointsForRound", pointsForRound_.size());
    }
}

bool RoundEndCommand::IsValidRecord(std::string& error) const {
    // A command saved before it ran has no points yet; its first run will fill them in.
    if (!HasExecuted()) {
        return true;
    }
    return record_checks::PerSeatInts(pointsForRound_, 0, MaxRoundPoints, "PointsForRound", error);
}

// ---- ResetDeckCommand ----

void ResetDeckCommand::Do(HeartsGame& game, bool redo) {
    // The piles are recorded while they still hold their cards, since the ids are all Undo has to
    // rebuild them from.
    if (!redo) {
        playedCards_.clear();
        for (int seat = 0; seat < SeatCountOf(game); ++seat) {
            const auto table = Seat(game, seat);
            // A seat without a pile gets an empty list, so the record still has an entry for it.
            playedCards_[seat] = table.tricks != nullptr
                                     ? command_table::IDsOf(table.tricks->Cards())
                                     : std::vector<std::string>{};
        }
    }
    for (const auto& entry : playedCards_) {
        if (const auto table = Seat(game, entry.first); table.tricks != nullptr) {
            table.tricks->ResetCardPositions();
        }
    }
    // Takes in every card the game lists, not only the recorded piles, so one left elsewhere on
    // the table comes back as well.
    if (CardContainer* deck = command_table::DeckContainer(game)) {
        // The deck shuffles what it takes in, so the next deal reads a new order.
        deck->AddCards(nullptr, game.Cards(), Snap(game));
    }
    game.SetHasDealt(false);
}

void ResetDeckCommand::Undo(HeartsGame& game) {
    game.SetHasDealt(true);
    // Only the won piles are rebuilt; a card recorded in none of them stays where it is. The
    // deck's shuffled order does not matter, because cards are looked up by id.
    for (const auto& [seat, ids] : playedCards_) {
        if (const auto table = Seat(game, seat); table.tricks != nullptr) {
            table.tricks->AddCards(nullptr, CardsOf(game, ids), Snap(game));
        }
    }
}

void ResetDeckCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PlayedCards", playedCards_);
}

bool ResetDeckCommand::IsValidRecord(std::string& error) const {
    // A pile may hold every card of the deck.
    return record_checks::SeatCardIDMap(playedCards_, DeckSize, "PlayedCards", error);
}

}  // namespace hearts
