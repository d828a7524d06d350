/*
 * Drives a Hearts game as a stack of states, where each state reads the game's data and queues
 * command groups instead of changing the game directly. The game state pushes a round, the round
 * pushes the deal and then one trick after another, and a trick asks for one play at a time. Most
 * decisions sit in OnEnabled, which works out the next step from hands, play areas and round
 * number, so the same method serves a first entry and a return from a popped state. Passing and
 * playing instead wait in OnUpdate until the game's command lists hold what they need. Because
 * groups are queued, flags such as roundQueued_, sentPassCommand_ and played_ stop a second send
 * before the first has run.
 */
#include "game/hearts_states.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "game/card.h"
#include "game/card_commands.h"
#include "game/card_containers.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/player_info.h"
#include "game/player_pawn.h"
#include "game/scoring_commands.h"
#include "services/analytics_manager.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {
namespace {

using CommandPtr = std::shared_ptr<Command<HeartsGame>>;

// The message is dropped, not kept for later, when there is no event hub or nobody listens.
void RaiseTutorialMessage(HeartsGame& game, const TutorialMessageData& message) {
    if (auto* events = game.Events();
        events != nullptr && events->OnTutorialMessage.HasListeners()) {
        events->OnTutorialMessage.Invoke(message);
    }
}

// Every game but the first answers 2, so callers must already know that this is a tutorial game.
int TutorialGameNumber(const HeartsGame& game) {
    return game.IsFirstGame() ? 1 : 2;
}

// Answers null when the level, the seat or its pawn is missing; IsTrickOver reads null as a seat
// that has not played.
const CardContainer* SeatPlayAreaOf(const HeartsGame& game, std::size_t seat) {
    const LevelInfo* levelInfo = game.GetLevelInfo();
    if (levelInfo == nullptr || seat >= levelInfo->Players().size() ||
        levelInfo->Players()[seat] == nullptr) {
        return nullptr;
    }
    return levelInfo->Players()[seat]->PlayContainer();
}

}  // namespace

// ---- GameHeartsState ----

platform::Event<>& GameHeartsState::OnTutorialIntroAnimationEnd() {
    // One event for the whole process, created on the first call, so whoever raises it needs no
    // pointer to the state.
    static platform::Event<> event;
    return event;
}

void GameHeartsState::OnEnter() {
    // The handler captures this, so the subscription is held in tutorialIntroEnd_ and dropped in
    // OnExit; otherwise a later event could call into a state that has left the stack.
    tutorialIntroEnd_ = OnTutorialIntroAnimationEnd().Add([this]() {
        // Only the wait for the intro starts a round from here; a late or
        // repeated popup event must not start a second one.
        if (!roundQueued_ && game_.IsGameActiveState() &&
            game_.CurrentRound() == TutorialStartRound) {
            StartNewRound();
        }
    });
}

void GameHeartsState::OnExit() {
    tutorialIntroEnd_.Reset();
}

void GameHeartsState::OnEnabled() {
    roundQueued_ = false;
    if (game_.IsEnded()) {
        return;
    }
    // Tested before a round can be queued, so a finished game pops its own state instead of
    // starting another round.
    if (game_.IsGameOver()) {
        game_.AddCommandGroup(
            std::vector<CommandPtr>{std::make_shared<PopStateCommand>(eHeartsGameStates::Game)});
        return;
    }
    // No round is queued on this path: the handler added in OnEnter starts it once the intro has
    // ended. roundQueued_ stays false meanwhile, which is what lets that handler through.
    if (game_.IsFirstGame() && game_.CurrentRound() == TutorialStartRound) {
        game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<TutorialStartCommand>()});
        return;
    }
    StartNewRound();
}

void GameHeartsState::StartNewRound() {
    // Raised before the group is queued, so an intro event that arrives while the commands still
    // wait finds the round already taken.
    roundQueued_ = true;
    game_.AddCommandGroup(
        std::vector<CommandPtr>{std::make_shared<AdvanceToRoundCommand>(),
                                std::make_shared<PushStateCommand>(eHeartsGameStates::Round)});
}

// ---- RoundHeartsState ----

void RoundHeartsState::OnEnter() {
    // Both the deal and the end of the round hang on these two answers; OnEnabled only queues the
    // start or end command and then waits for them.
    if (auto* events = game_.Events()) {
        roundStartContinue_ =
            events->OnRoundStartContinue.Add(this, &RoundHeartsState::OnContinueToDeal);
        roundEndContinue_ =
            events->OnRoundEndContinue.Add(this, &RoundHeartsState::OnRoundEndContinue);
    }
}

void RoundHeartsState::OnExit() {
    roundStartContinue_.Reset();
    roundEndContinue_.Reset();
}

void RoundHeartsState::OnEnabled() {
    if (game_.IsEnded()) {
        return;
    }
    // Empty hands mean two things, and HasDealt tells them apart: before the deal the round has
    // yet to start, after it every card has been played and the round ends. Cards still in hand
    // lead to another trick below.
    if (game_.AreHandsEmpty()) {
        if (!game_.HasDealt()) {
            game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<RoundStartCommand>()});
        } else {
            game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<RoundEndCommand>(0.0f)});
        }
        return;
    }
    game_.AddCommandGroup(
        std::vector<CommandPtr>{std::make_shared<PushStateCommand>(eHeartsGameStates::Trick)});
}

void RoundHeartsState::OnContinueToDeal() {
    // The banner's answer counts only while the round waits for its deal; a
    // stray one would push a deal over a running trick.
    if (!game_.IsRoundActiveState() || game_.HasDealt() || !game_.AreHandsEmpty()) {
        return;
    }
    game_.AddCommandGroup(
        std::vector<CommandPtr>{std::make_shared<DealStartCommand>(),
                                std::make_shared<PushStateCommand>(eHeartsGameStates::Deal)});
}

void RoundHeartsState::OnRoundEndContinue() {
    // The mirror of the check in OnContinueToDeal: here the deal must have happened, so an answer
    // given before the deal or in the middle of the hands is ignored.
    if (!game_.IsRoundActiveState() || !game_.HasDealt() || !game_.AreHandsEmpty()) {
        return;
    }
    // The pop comes last, handing control back to the game state, which then picks between a new
    // round and the end of the game.
    game_.AddCommandGroup(
        std::vector<CommandPtr>{std::make_shared<ResetDeckCommand>(0.0f),
                                std::make_shared<PopStateCommand>(eHeartsGameStates::Round)});
}

// ---- DealHeartsState ----

void DealHeartsState::OnEnabled() {
    if (game_.IsEnded()) {
        return;
    }
    // ChooseHands runs now, while the group is being built, so the hands follow the deck order of
    // this moment and not that of the moment the command runs.
    game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<DealCommand>(ChooseHands()),
                                                  std::make_shared<AdvanceToPassCommand>()});
}

// Fixed hands go to the start round of the first and second games (sets 1 and 2) and to the final
// example round of the second game (set 3). Every other round is dealt from the deck.
SeatCardIDs DealHeartsState::ChooseHands() const {
    const int round = game_.CurrentRound();
    if (round == TutorialStartRound && game_.IsFirstGame()) {
        return TutorialHandSet(1);
    }
    if (round == TutorialStartRound && game_.IsSecondGame()) {
        return TutorialHandSet(2);
    }
    if (round != TutorialFinalExampleRound) {
        return GetPlayerHands();
    }
    if (game_.IsSecondGame()) {
        return TutorialHandSet(3);
    }
    return GetPlayerHands();
}

// Deals the deck out one card at a time around the seats, in the order it lies; nothing is
// shuffled here, so that must have happened before.
SeatCardIDs DealHeartsState::GetPlayerHands() const {
    SeatCardIDs hands;
    std::vector<int> seats;
    for (const auto& info : game_.PlayerInfos()) {
        // Creates the seat's entry even if no card follows, so without a level or deck the result
        // still names each seat, with an empty hand.
        hands[info->ID()];
        seats.push_back(info->ID());
    }
    const LevelInfo* levelInfo = game_.GetLevelInfo();
    if (seats.empty() || levelInfo == nullptr || levelInfo->DeckContainer() == nullptr) {
        return hands;
    }
    const auto& deck = levelInfo->DeckContainer()->Cards();
    // Division rounded up, used only to reserve space: 52 cards for 4 seats give 55 / 4 = 13, and
    // 50 cards give 53 / 4 = 13 as well, though two seats then get 12.
    const std::size_t perSeat = (deck.size() + seats.size() - 1) / seats.size();
    for (auto& [seat, ids] : hands) {
        ids.reserve(perSeat);
    }
    std::size_t next = 0;
    for (const Card* card : deck) {
        // next is a position in seats, not a seat id, so ids need not be consecutive. With 4
        // seats, cards 0, 4 and 8 go to the first seat listed.
        hands[seats[next]].push_back(card->CardID());
        next = (next + 1) % seats.size();
    }
    return hands;
}

// Each set splits a full 52-card deck into 13 cards for seats 0 to 3, without duplicates. To
// change a hand, swap cards between seats, or a card will be missing or doubled. The tutorial
// messages are tied to trick and seat numbers, so check them against the new hands too.
const SeatCardIDs& DealHeartsState::TutorialHandSet(int set) {
    static const SeatCardIDs setOne = {
        {0, {"KC", "JD", "10S", "4C", "AH", "QH", "7D", "5S", "4H", "2S", "3H", "2H", "3S"}},
        {1, {"2C", "AD", "8S", "QC", "JC", "7C", "QD", "7S", "10H", "9H", "8D", "8H", "2D"}},
        {2, {"AC", "KD", "JS", "6C", "5C", "KH", "10D", "QS", "5H", "AS", "5D", "4S", "7H"}},
        {3, {"8C", "9D", "9S", "3C", "10C", "9C", "6D", "6S", "JH", "KS", "4D", "6H", "3D"}}};
    static const SeatCardIDs setTwo = {
        {0, {"AS", "7S", "6S", "4S", "3S", "KD", "6D", "2D", "KH", "8H", "4H", "3H", "2H"}},
        {1, {"QS", "10S", "9S", "2S", "JD", "9D", "QC", "9C", "8C", "6C", "AH", "QH", "JH"}},
        {2, {"KS", "QD", "8D", "7D", "3D", "KC", "JC", "7C", "5C", "4C", "2C", "9H", "6H"}},
        {3, {"JS", "8S", "5S", "AD", "10D", "5D", "4D", "AC", "10C", "3C", "10H", "7H", "5H"}}};
    static const SeatCardIDs setThree = {
        {0, {"AH", "10H", "10S", "8S", "6S", "2S", "QD", "9D", "3D", "2D", "JC", "7C", "3C"}},
        {1, {"2H", "9H", "4H", "4S", "9S", "7S", "5S", "KD", "8D", "4D", "6C", "KC", "QC"}},
        {2, {"KH", "8H", "7H", "6H", "5H", "3H", "JD", "10D", "5D", "9C", "8C", "5C", "4C"}},
        {3, {"QH", "JH", "AS", "KS", "QS", "JS", "3S", "AD", "7D", "6D", "AC", "10C", "2C"}}};
    // Any number other than 1 or 2 answers the third set.
    switch (set) {
        case 1:
            return setOne;
        case 2:
            return setTwo;
        default:
            return setThree;
    }
}

// ---- PassHeartsState ----

PassHeartsState::PassHeartsState(HeartsGame& game)
    : HeartsState(game),
      gameOneData_{"Play a card, and make sure to match the suit.", 0.0f, 0, true},
      gameTwoData_{"Rounds start by passing 3 cards.\nPass high cards.", 0.0f, 0, false} {}

void PassHeartsState::OnEnabled() {
    if (game_.IsEnded()) {
        return;
    }
    if (auto* events = game_.Events()) {
        // Only a hold round is confirmed this way; in a passing round the
        // state waits for every seat's pass.
        continueNonPassingRound_ = events->OnContinueNonPassingRound.Add([this]() {
            if (!game_.PassThisRound()) {
                SendPassCommand();
            }
        });
    }
    // Flag and list are cleared on each entry. Passes left from an earlier round would otherwise
    // make the count in OnUpdate complete at once and send the old cards.
    sentPassCommand_ = false;
    game_.PassCardCommands().clear();
    if (game_.CurrentRound() == StartRound) {
        if (game_.IsFirstGame()) {
            RaiseTutorialMessage(game_, gameOneData_);
        } else if (game_.IsSecondGame()) {
            RaiseTutorialMessage(game_, gameTwoData_);
        }
    }
}

// Such a round has nothing to wait for, so the first OnUpdate sends it on.
bool PassHeartsState::IsHoldRoundWithoutConfirmation() const {
    return !game_.PassThisRound() && !game_.HoldRoundNeedsConfirmation();
}

void PassHeartsState::OnUpdate(float deltaTime) {
    (void)deltaTime;
    if (sentPassCommand_) {
        return;
    }
    // Counts commands and not distinct seats: with 4 seats the fourth entry completes the pass, so
    // each seat must add exactly one.
    const bool everySeatPassed =
        game_.PassCardCommands().size() == game_.PlayerInfos().size() && game_.PassThisRound();
    if (everySeatPassed || IsHoldRoundWithoutConfirmation()) {
        SendPassCommand();
    }
}

void PassHeartsState::SendPassCommand() {
    // The group is queued; a second send before it has run would pass twice.
    if (sentPassCommand_) {
        return;
    }
    sentPassCommand_ = true;
    // A hold round takes this path too, with the list as it stands, so both kinds of round reach
    // the trick through the same two commands.
    auto pass = std::make_shared<PassCommand>(game_.PassCardCommands());
    game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<PassToTrickCommand>(pass),
                                                  std::make_shared<AdvanceToTrickCommand>()});
}

void PassHeartsState::OnDisabled() {
    // Dropped before the ended check, so the subscription goes away even when the game is over.
    // OnEnabled adds a new one on the next entry.
    continueNonPassingRound_.Reset();
    if (game_.IsEnded()) {
        return;
    }
    if (game_.IsSecondGame() && game_.CurrentRound() <= MaxPassAnalyticsRound) {
        AnalyticsManager::LogFTUEPassingPhaseComplete(2, game_.CurrentRound());
    }
}

// ---- TrickHeartsState ----

bool TrickHeartsState::IsTrickOver() const {
    const std::size_t seats = game_.PlayerInfos().size();
    // Without this test the loop would find no empty seat among none and report a finished trick.
    if (seats == 0) {
        return false;
    }
    for (std::size_t seat = 0; seat < seats; ++seat) {
        const CardContainer* play = SeatPlayAreaOf(game_, seat);
        if (play == nullptr || play->Cards().empty()) {
            return false;
        }
    }
    return true;
}

void TrickHeartsState::OnEnabled() {
    if (game_.IsEnded()) {
        return;
    }
    if (IsTrickOver()) {
        // The winner is read before the end and collect commands are queued, and both get the same
        // stored value, so neither has to work it out again from a table that has changed.
        trickWinner_ = game_.GetTrickWinner();
        game_.AddCommandGroup(
            std::vector<CommandPtr>{std::make_shared<TrickEndCommand>(trickWinner_)});
        game_.AddCommandGroup(
            std::vector<CommandPtr>{std::make_shared<TrickCollectCommand>(trickWinner_),
                                    std::make_shared<PopStateCommand>(eHeartsGameStates::Trick)});
    } else if (game_.CurrentPlayerIndex() != HeartsGame::HumanPlayerIndex) {
        game_.AddCommandGroup(std::vector<CommandPtr>{std::make_shared<PushPlayCommand>()});
    } else {
        // Only the human seat's turn carries the undo tag; the other seats' turns are queued
        // untagged.
        game_.AddCommandGroup(std::vector<std::string>{UndoTag},
                              std::vector<CommandPtr>{std::make_shared<PushPlayCommand>()});
    }
    // The logged trick starts at 1 and wraps at MaxHandSize: index 0 is logged as 1, and index
    // MaxHandSize as 1 again.
    if (game_.IsTutorialGame() && game_.CurrentRound() <= MaxRoundNumber) {
        AnalyticsManager::LogFTUETurn(TutorialGameNumber(game_), game_.CurrentRound(),
                                      game_.CurrentTrick() % MaxHandSize + 1);
    }
}

// ---- PlayHeartsState ----

PlayHeartsState::PlayHeartsState(HeartsGame& game) : HeartsState(game) {
    // The choice is made once, at construction. In any other game both tables stay unset and
    // MessageFor finds nothing.
    if (game.IsFirstGame()) {
        tutorialMessages_ = GameOneMessages();
        tutorialCongratsMessages_ = GameOneCongratsMessages();
    } else if (game.IsSecondGame()) {
        tutorialMessages_ = GameTwoMessages();
        tutorialCongratsMessages_ = GameTwoCongratsMessages();
    }
}

// Keyed by trick index and shown when the named seat's turn begins: the entry for trick 1 waits
// for seat 2, the one for trick 4 for seat 0.
PlayHeartsState::MessageTable PlayHeartsState::GameOneMessages() {
    return {
        {1, {"Play another card and be sure to match the suit that led.", 0.0f, 2, true}},
        {4, {"No clubs? Play any card. There is no risk of taking any cards.", 0.0f, 0, true}},
        {8, {"Avoid hearts and the Queen of Spades. Lowest score wins.", 0.0f, 3, false}},
    };
}

// Shown once the named seat has played. The delay also holds back the pop of the play state, as
// with the 2 seconds in trick 0 and the 3 seconds in trick 12.
PlayHeartsState::MessageTable PlayHeartsState::GameOneCongratsMessages() {
    return {
        {0, {"Great job! The highest club card took the pile.", 2.0f, 0, false}},
        {1, {"Take the fewest hearts to win.\nKeep avoiding cards!", 0.0f, 0, false}},
        {2, {"", 0.0f, 0, false}},
        {4, {"Avoid taking hearts cards.\nTry to give them to other players.", 0.0f, 0, true}},
        {5, {"", 0.0f, 0, false}},
        {7, {"The Queen of Spades is worth 13 points! Avoid collecting her.", 2.0f, 2, false}},
        {8, {"", 0.0f, 0, false}},
        {12,
         {"Fantastic job! You took 0 points and are the winner of this round!", 3.0f, 0, false}},
    };
}

PlayHeartsState::MessageTable PlayHeartsState::GameTwoMessages() {
    // _GAME_END_SCORE_ is sent as written; nothing here replaces it, so the listener has to.
    return {
        {0, {"Cards worth points can't be played on the first round.", 0.0f, 0, false}},
        {1, {"Because you played the highest card, you play first.", 0.0f, 0, false}},
        {2, {"Game ends when one player gets _GAME_END_SCORE_ hearts.", 0.0f, 0, false}},
    };
}

PlayHeartsState::MessageTable PlayHeartsState::GameTwoCongratsMessages() {
    return {
        {2, {"", 0.0f, 0, false}},
    };
}

namespace {

// A table holds at most one message per trick, and it counts only for its trigger seat. The
// pointer leads into the table, so it is valid only as long as that table is.
const TutorialMessageData* MessageFor(const std::optional<PlayHeartsState::MessageTable>& table,
                                      int trick, int seat) {
    if (!table) {
        return nullptr;
    }
    const auto it = table->find(trick);
    if (it == table->end() || it->second.PlayerIndexTrigger != seat) {
        return nullptr;
    }
    return &it->second;
}

}  // namespace

void PlayHeartsState::OnEnabled() {
    if (game_.IsEnded()) {
        return;
    }
    played_ = false;
    // Must come before OnPlayStart is raised: a listener may answer by adding its play at once,
    // and clearing afterwards would lose it.
    game_.PlayCardCommands().clear();
    if (const auto* message =
            MessageFor(tutorialMessages_, game_.CurrentTrick(), game_.CurrentPlayerIndex())) {
        RaiseTutorialMessage(game_, *message);
    }
    if (auto* events = game_.Events(); events != nullptr && events->OnPlayStart.HasListeners()) {
        events->OnPlayStart.Invoke();
    }
}

void PlayHeartsState::OnUpdate(float deltaTime) {
    (void)deltaTime;
    if (played_) {
        return;
    }
    const int seat = game_.CurrentPlayerIndex();
    const auto& plays = game_.PlayCardCommands();
    // Only a play by the seat whose turn it is counts; entries of other seats are passed over and
    // the state keeps waiting.
    const auto it = std::find_if(plays.begin(), plays.end(),
                                 [seat](const auto& play) { return play->PlayerID() == seat; });
    if (it == plays.end()) {
        return;
    }
    // The play stays in the list after this, so without the flag every further update would queue
    // it again until the state is popped.
    played_ = true;
    float delay = 0.0f;
    if (const auto* message = MessageFor(tutorialCongratsMessages_, game_.CurrentTrick(), seat)) {
        RaiseTutorialMessage(game_, *message);
        delay = message->Delay;
    }
    // The play is finished before the pop, so the trick state judges whether the trick is over
    // with this card already dealt with.
    std::vector<CommandPtr> commands{
        std::make_shared<PlayEndCommand>(*it),
        std::make_shared<PopStateCommand>(eHeartsGameStates::Play, delay)};
    // Only the human seat's play carries the save tag, much as only its turn carries the undo tag
    // in the trick state.
    if (seat == HumanPlayerIndex) {
        game_.AddCommandGroup(std::vector<std::string>{SaveTag}, std::move(commands));
    } else {
        game_.AddCommandGroup(std::move(commands));
    }
}

}  // namespace hearts
