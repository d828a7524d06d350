/*
 * Runs a game against computer seats, started fresh or rebuilt from its saved commands. Initialize
 * sets up the base game, creates the flow states, subscribes, builds the seats and gives them to
 * the knowledge model, then either replays the saved commands or queues the push of the Game
 * state. After a replay, the ShouldShow gates turn the rebuilt position into check events, which
 * the screens and the seats act on. Two facts outlive single commands: the Golden Hand flag,
 * cleared at each round end, and the seats' scores, whose changes are passed on to the hub.
 */
#include "game/local_hearts_game.h"

#include <utility>

#include "ai/ai_data.h"
#include "ai/knowledge.h"
#include "backend/backend_manager.h"
#include "foundation/notification_manager.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/player_info.h"
#include "game/powerup_commands.h"
#include "game/scoring_commands.h"
#include "services/analytics_manager.h"

namespace hearts {
namespace {

// Spelled the same as LocalPlayerController::TemplatePath, which is a separate constant, so a
// renamed path has to change in both.
constexpr const char* LocalControllerTemplate = "Controllers/LocalPlayerController";
constexpr const char* AIControllerTemplate = "Controllers/AIPlayerController";

}  // namespace

// Teardown has to happen here, because this class's subscriptions are already gone when the base
// destructor runs. The qualified name shows that no further override can be reached from a
// destructor.
LocalHeartsGame::~LocalHeartsGame() {
    if (IsInitialized()) {
        LocalHeartsGame::Uninitialize();
    }
}

void LocalHeartsGame::Initialize(std::shared_ptr<HeartsDataModel> model, LevelInfo* levelInfo,
                                 std::vector<Card*> cards,
                                 std::shared_ptr<TransitionFactory> transitionFactory,
                                 std::shared_ptr<HeartsRules> rules, GameEvents* gameEvents) {
    // The base goes first because everything below reads what it stores: the model, the hub, the
    // rules and the command stack.
    HeartsGame::Initialize(std::move(model), levelInfo, std::move(cards),
                           std::move(transitionFactory), std::move(rules), gameEvents);
    localInitialized_ = true;
    // The states must exist before the replay or the first PushStateCommand can enter one.
    CreateStates();
    if (auto* events = Events()) {
        goldenHandUsed_ =
            events->OnGoldenHandWasUsed.Add(this, &LocalHeartsGame::OnGoldenHandWasUsed);
    }
    roundEndObserver_ = NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &LocalHeartsGame::OnRoundEnd);
    // Seats come before the knowledge model, which is initialized from their infos, and before the
    // replay, whose commands act on them.
    BuildSeats();
    Knowledge()->Initialize(PlayerInfos());

    // Saved commands alone tell a resumed game from a new one; an empty list starts at the Game
    // state.
    if (!Model()->Commands().empty()) {
        ReplaySavedGame();
    } else {
        AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
            std::make_shared<PushStateCommand>(eHeartsGameStates::Game)});
    }
    if (!IsFirstGame()) {
        AnalyticsManager::LogLoadLobbyToGame();
    }
}

void LocalHeartsGame::BuildSeats() {
    // Stays null without a backend or AI data. Seats are then built with null systems, and
    // PlayerController can choose nothing beyond what the rules force.
    AIData* aiData = nullptr;
    if (auto* backend = BackendManager::Instance()) {
        aiData = backend->TitleData().AIData.get();
    }
    const auto& players = Model()->Players();
    for (int seat = 0; seat < static_cast<int>(players.size()); ++seat) {
        const auto& player = players[static_cast<std::size_t>(seat)];
        std::shared_ptr<AIReasoningSystem> reasoning;
        std::shared_ptr<AIRewardSystem> reward;
        // Every seat gets them, the human's too: its controller computes hints.
        if (aiData != nullptr) {
            const int aiID = player.DifficultyLevel();
            // The first game looks its systems up by AI id and seat, so two seats with the same id
            // can still be tuned apart; later games use the id with the "default" set.
            if (IsFirstGame()) {
                reasoning = aiData->GetFTUEAIReasoningSystem(aiID, seat);
                reward = aiData->GetFTUEAIRewardSystem(aiID, seat);
            } else {
                reasoning = aiData->GetAIReasoningSystem(aiID, "default");
                reward = aiData->GetAIRewardSystem(aiID, "default");
            }
        }
        PlayerInfo* info =
            AddSeat(seat, player.IsHuman() ? LocalControllerTemplate : AIControllerTemplate,
                    player.IsHuman(), std::move(reasoning), std::move(reward));
        // A seat that could not be added is skipped, and the remaining ones are still built.
        if (info == nullptr) {
            continue;
        }
        seatScoreSubscriptions_ +=
            info->OnRoundScoreUpdated.Add(this, &LocalHeartsGame::OnRoundScoreUpdated);
        seatScoreSubscriptions_ +=
            info->OnRoundScoreReset.Add(this, &LocalHeartsGame::OnRoundScoreReset);
        seatScoreSubscriptions_ +=
            info->OnGameScoreUpdated.Add(this, &LocalHeartsGame::OnGameScoreUpdated);
        // Added after the subscriptions, so a score change raised here already reaches the hub,
        // and before any replay, so replayed points come on top of the start score.
        info->AddToCurrentGameScore(Model()->GameStartScore());
    }
}

void LocalHeartsGame::ReplaySavedGame() {
    // Silent: states are entered and exited but never enabled or updated, so
    // nothing is queued by a state while the history is done again.
    GetStateMachine().SetSilentMode(true);
    // A copy of the list, so the replay does not depend on the model's own list staying unchanged
    // while commands run.
    const auto saved = Model()->Commands();
    GetCommandStack().Replay(saved, *this);
    // A game saved in its pass state (after a Golden Hand) has had its seats
    // choose passes while it was redone; the pass check below asks every seat
    // again, and a second pass of a seat would be refused.
    PassCardCommands().clear();
    // Must precede the checks, since ShouldShowGoldenHandUI reads the flag set here.
    NotePowerUpsUsedThisRound();
    // Each gate is worked out only if its event has a listener. All pass false for redo, because
    // the replay is finished and the screens should show the real position.
    if (auto* events = Events()) {
        if (events->OnHUDCheck.HasListeners()) {
            events->OnHUDCheck.Invoke(ShouldShowHUDUI(false), ShouldShowPauseUI(false));
        }
        const auto passCheck = [this, events]() {
            if (events->OnPassStateCheck.HasListeners()) {
                events->OnPassStateCheck.Invoke(ShouldShowPassUI(false),
                                                ShouldShowGoldenHandUI(false),
                                                ShouldShowPauseUI(false));
            }
        };
        const auto playCheck = [this, events]() {
            if (events->OnPlayStateCheck.HasListeners()) {
                events->OnPlayStateCheck.Invoke(ShouldShowPlayUI(false), CurrentPlayerIndex());
            }
        };
        // A check whose gate is false sends every seat idle, so the one that
        // puts the seats to work comes last: the play check, except in a game
        // saved in its pass state (after a Golden Hand), where the seats must
        // be left passing.
        if (ShouldShowPassUI(false)) {
            playCheck();
            passCheck();
        } else {
            passCheck();
            playCheck();
        }
        if (events->OnRoundStartCheck.HasListeners()) {
            events->OnRoundStartCheck.Invoke(ShouldShowRoundStartUI(false), CurrentRound());
        }
        if (events->OnRoundOverCheck.HasListeners()) {
            events->OnRoundOverCheck.Invoke(ShouldShowRoundOverUI(false));
        }
        if (events->OnGameOverCheck.HasListeners()) {
            events->OnGameOverCheck.Invoke(ShouldShowGameOverUI(false));
        }
        if (events->OnTutorialStartCheck.HasListeners()) {
            events->OnTutorialStartCheck.Invoke(ShouldShowTutorialStartUI(false));
        }
    }
    // Silence lasts through the checks too, so a handler that touches the state machine cannot
    // enable a state before every screen has been told.
    GetStateMachine().SetSilentMode(false);
}

// Recovers the once-a-round flags from the history, walking from the newest group back to the last
// round end. With the groups Golden Hand, round end, block points, the walk marks the points
// blocker, meets the round end and stops, so the earlier round's Golden Hand does not count.
void LocalHeartsGame::NotePowerUpsUsedThisRound() {
    const auto& done = GetCommandStack().UndoStack();
    for (auto group = done.rbegin(); group != done.rend(); ++group) {
        for (const auto& command : (*group)->Commands()) {
            // A command that has not run had no effect, so it neither marks a power-up nor ends
            // the search.
            if (!command->HasExecuted()) {
                continue;
            }
            if (dynamic_cast<const RoundEndCommand*>(command.get()) != nullptr) {
                return;
            }
            if (dynamic_cast<const GoldenHandCommand*>(command.get()) != nullptr) {
                goldenHandWasUsedThisRound_ = true;
            } else if (dynamic_cast<const BlockPointsCommand*>(command.get()) != nullptr) {
                SetPointsBlockerUsedThisRound(true);
            }
        }
    }
}

void LocalHeartsGame::Uninitialize() {
    if (!localInitialized_) {
        return;
    }
    // Cleared before the base teardown, so a call that comes back here during it, or a later one
    // from the destructor, returns at once.
    localInitialized_ = false;
    HeartsGame::Uninitialize();
    goldenHandUsed_.Reset();
    roundEndObserver_.Reset();
    seatScoreSubscriptions_.Clear();
}

// ---- gates ----

bool LocalHeartsGame::ShouldShowPassUI(bool redo) {
    // A true redo closes this gate and every other one below. The first game never passes, and a
    // hold round fails PassThisRound.
    return !redo && !IsFirstGame() && IsPassActiveState() && PassThisRound();
}

// The first game keeps the HUD back during its opening round. In round 1 it is hidden in trick 3,
// still hidden in trick 4 while seat 2 is up, shown in trick 4 once seat 0 is up, and shown for
// every seat from trick 5. Empty hands hide it in any game.
bool LocalHeartsGame::ShouldShowHUDUI(bool redo) {
    if (redo || AreHandsEmpty()) {
        return false;
    }
    if (IsFirstGame()) {
        return CurrentRound() != StartRound || CurrentTrick() > TutorialShowHUDTrick ||
               (CurrentTrick() == TutorialShowHUDTrick &&
                CurrentPlayerIndex() == TutorialShowHUDPlayerIndex);
    }
    return IsPlayActiveState() || IsTrickActiveState() || IsPassActiveState();
}

bool LocalHeartsGame::ShouldShowPauseUI(bool redo) {
    return !redo && !IsFirstGame() &&
           (IsPlayActiveState() || IsTrickActiveState() || IsPassActiveState());
}

bool LocalHeartsGame::ShouldShowPlayUI(bool redo) {
    return !redo && IsPlayActiveState();
}

// With the round state active and the hands empty, three gates share the cases: not dealt yet is
// the round start, dealt with the game going on is round over, and dealt with the game finished is
// game over.
bool LocalHeartsGame::ShouldShowRoundOverUI(bool redo) {
    return !redo && IsRoundActiveState() && AreHandsEmpty() && HasDealt() && !IsGameOver();
}

bool LocalHeartsGame::ShouldShowGameOverUI(bool redo) {
    return !redo && IsRoundActiveState() && AreHandsEmpty() && HasDealt() && IsGameOver();
}

// Round 0 lies before StartRound, so this closes as soon as round 1 is counted.
bool LocalHeartsGame::ShouldShowTutorialStartUI(bool redo) {
    return !redo && IsFirstGame() && CurrentRound() == 0;
}

bool LocalHeartsGame::ShouldShowRoundStartUI(bool redo) {
    return !redo && IsRoundActiveState() && AreHandsEmpty() && !HasDealt();
}

// PassThisRound is not asked here, so a hold round can offer the Golden Hand while
// ShouldShowPassUI is false.
bool LocalHeartsGame::ShouldShowGoldenHandUI(bool redo) {
    return !redo && IsPassActiveState() && !IsTutorialGame() && !goldenHandWasUsedThisRound_ &&
           IsGoldenHandUnlocked();
}

// ---- handlers ----

void LocalHeartsGame::OnGoldenHandWasUsed() {
    goldenHandWasUsedThisRound_ = true;
}

// The signature is the observer's; only the fact that the round ended matters. Clearing the flag
// lets the next round offer the Golden Hand again.
void LocalHeartsGame::OnRoundEnd(const void* sender, const RoundEndEventArgs& args) {
    (void)sender;
    (void)args;
    goldenHandWasUsedThisRound_ = false;
}

// This and the two handlers below pass a seat's values on unchanged, so listeners need to know
// only the hub and not the separate seats.
void LocalHeartsGame::OnGameScoreUpdated(int playerID, int addAmount, int total) {
    if (auto* events = Events();
        events != nullptr && events->OnPlayerGameScoreUpdated.HasListeners()) {
        events->OnPlayerGameScoreUpdated.Invoke(playerID, addAmount, total);
    }
}

void LocalHeartsGame::OnRoundScoreUpdated(int playerID, int addAmount, int total) {
    if (auto* events = Events();
        events != nullptr && events->OnPlayerRoundScoreUpdated.HasListeners()) {
        events->OnPlayerRoundScoreUpdated.Invoke(playerID, addAmount, total);
    }
}

void LocalHeartsGame::OnRoundScoreReset(int playerID, int roundScore) {
    if (auto* events = Events();
        events != nullptr && events->OnPlayerRoundScoreReset.HasListeners()) {
        events->OnPlayerRoundScoreReset.Invoke(playerID, roundScore);
    }
}

}  // namespace hearts
