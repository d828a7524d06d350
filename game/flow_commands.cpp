/*
 * Carries out and reverses the steps that change the game's state stack, its round values and the
 * UI that follows them. Do makes its change on the HeartsGame it is given and then, where the
 * command has one, raises a check event; Undo works the other way and raises the same check with
 * redo false, so listeners get answers for the restored state. The composite commands hold an
 * inner push or advance and call it directly, and their IsValidRecord compares it with the one
 * step they stand for. RegisterFlowCommands has to run before a save is read, since reading finds
 * the classes by their registered names.
 */
#include "game/flow_commands.h"

#include "ai/ai_data.h"
#include "backend/backend_manager.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_states.h"
#include "services/analytics_manager.h"

namespace hearts {
namespace {

// Adds one class to the registry that rebuilds Command<HeartsGame> objects from a save. The key is
// the class's TypeName, so changing that string makes saves holding the old name unreadable.
template <class Cmd>
void RegisterFlow() {
    platform::json::RegisterType<Cmd, Command<HeartsGame>>(Cmd::TypeName);
}

// Accepts 0 (Game) to 5 (Trick); qty, 6, is a count and is refused. A failure puts the field's
// name into the message, as in "PushState: no state 6", while a pass leaves error as it was.
bool CheckState(eHeartsGameStates state, std::string_view what, std::string& error) {
    if (IsValidGameState(static_cast<int>(state))) {
        return true;
    }
    error = std::string(what) + ": no state " + std::to_string(static_cast<int>(state));
    return false;
}

// The checks that carry the game's gates to the screens and seats. A raise
// with no listener does nothing.
void RaiseHUDCheck(HeartsGame& game, bool redo) {
    if (auto* events = game.Events(); events != nullptr && events->OnHUDCheck.HasListeners()) {
        events->OnHUDCheck.Invoke(game.ShouldShowHUDUI(redo), game.ShouldShowPauseUI(redo));
    }
}

void RaisePassStateCheck(HeartsGame& game, bool redo) {
    if (auto* events = game.Events();
        events != nullptr && events->OnPassStateCheck.HasListeners()) {
        events->OnPassStateCheck.Invoke(game.ShouldShowPassUI(redo),
                                        game.ShouldShowGoldenHandUI(redo),
                                        game.ShouldShowPauseUI(redo));
    }
}

void RaisePlayStateCheck(HeartsGame& game, bool redo) {
    if (auto* events = game.Events();
        events != nullptr && events->OnPlayStateCheck.HasListeners()) {
        events->OnPlayStateCheck.Invoke(game.ShouldShowPlayUI(redo), game.CurrentPlayerIndex());
    }
}

void RaiseRoundStartCheck(HeartsGame& game, bool redo) {
    if (auto* events = game.Events();
        events != nullptr && events->OnRoundStartCheck.HasListeners()) {
        events->OnRoundStartCheck.Invoke(game.ShouldShowRoundStartUI(redo), game.CurrentRound());
    }
}

void RaiseTutorialStartCheck(HeartsGame& game, bool redo) {
    if (auto* events = game.Events();
        events != nullptr && events->OnTutorialStartCheck.HasListeners()) {
        events->OnTutorialStartCheck.Invoke(game.ShouldShowTutorialStartUI(redo));
    }
}

// Gives 0 both when there is no backend or no AI data and when the stored difficulty is 0, so the
// analytics can't tell these cases apart.
int PlayerAIDifficulty() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->UserData().UserAIData) {
        return 0;
    }
    return backend->UserData().UserAIData->AIDifficulty();
}

}  // namespace

void RegisterFlowCommands() {
    RegisterFlow<PushStateCommand>();
    RegisterFlow<PopStateCommand>();
    RegisterFlow<AdvanceStateCommand>();
    RegisterFlow<AdvanceToPassCommand>();
    RegisterFlow<AdvanceToTrickCommand>();
    RegisterFlow<PushPlayCommand>();
    RegisterFlow<AdvanceToRoundCommand>();
    RegisterFlow<RoundStartCommand>();
    RegisterFlow<DealStartCommand>();
    RegisterFlow<TutorialStartCommand>();
}

// ---- PushStateCommand ----

void PushStateCommand::Do(HeartsGame& game, bool redo) {
    (void)redo;
    if (HeartsState* state = game.GetState(pushState_)) {
        game.GetStateMachine().PushState(state);
    }
}

// UnpushState is given no state, so this relies on the stack being as Do left it: later commands
// have to be undone first.
void PushStateCommand::Undo(HeartsGame& game) {
    game.GetStateMachine().UnpushState();
}

void PushStateCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PushState", pushState_);
}

bool PushStateCommand::IsValidRecord(std::string& error) const {
    return CheckState(pushState_, "PushState", error);
}

// ---- PopStateCommand ----

void PopStateCommand::Do(HeartsGame& game, bool redo) {
    (void)redo;
    // The recorded state plays no part here; the machine is not told which state to pop. Whoever
    // builds the command must name the state on top, or Undo puts back a different one.
    game.GetStateMachine().PopState();
}

void PopStateCommand::Undo(HeartsGame& game) {
    if (HeartsState* state = game.GetState(popState_)) {
        game.GetStateMachine().UnpopState(state);
    }
}

void PopStateCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PopState", popState_);
}

bool PopStateCommand::IsValidRecord(std::string& error) const {
    return CheckState(popState_, "PopState", error);
}

// ---- AdvanceStateCommand ----

void AdvanceStateCommand::Do(HeartsGame& game, bool redo) {
    (void)redo;
    if (HeartsState* state = game.GetState(nextState_)) {
        game.GetStateMachine().AdvanceState(state);
    }
}

void AdvanceStateCommand::Undo(HeartsGame& game) {
    // Reverse order of the advance: for Deal to Pass, Pass comes off first and then Deal goes
    // back. Restoring Deal first would leave it on top for UnpushState to remove.
    game.GetStateMachine().UnpushState();
    if (HeartsState* state = game.GetState(previousState_)) {
        game.GetStateMachine().UnpopState(state);
    }
}

void AdvanceStateCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PreviousState", previousState_);
    ar("NextState", nextState_);
}

bool AdvanceStateCommand::IsValidRecord(std::string& error) const {
    // The && stops at the first bad field, so error names PreviousState when both are out of
    // range.
    return CheckState(previousState_, "PreviousState", error) &&
           CheckState(nextState_, "NextState", error);
}

namespace {

// An inner command from a save must be the very step its outer command makes.
bool CheckInnerAdvance(const std::shared_ptr<AdvanceStateCommand>& inner,
                       eHeartsGameStates previous, eHeartsGameStates next, std::string& error) {
    // Do and Undo of the outer commands use advance_ without a null test, so a record without it
    // has to be refused here.
    if (!inner) {
        error = "AdvanceStateCommand: missing";
        return false;
    }
    if (!inner->IsValidRecord(error)) {
        error = "AdvanceStateCommand: " + error;
        return false;
    }
    // Both states may be in range and still be wrong: a Pass to Trick advance inside
    // AdvanceToPassCommand fails here, since that command expects Deal to Pass.
    if (inner->PreviousState() != previous || inner->NextState() != next) {
        error = "AdvanceStateCommand: not the advance of its command";
        return false;
    }
    return true;
}

}  // namespace

// ---- AdvanceToPassCommand ----

AdvanceToPassCommand::AdvanceToPassCommand(float delay)
    : Command(delay),
      advance_(std::make_shared<AdvanceStateCommand>(eHeartsGameStates::Deal,
                                                     eHeartsGameStates::Pass)) {}

void AdvanceToPassCommand::Do(HeartsGame& game, bool redo) {
    advance_->Do(game, redo);
    RaiseHUDCheck(game, redo);
    RaisePassStateCheck(game, redo);
}

// The state goes back to Deal before the checks, which therefore answer for the deal and not for
// the pass being left.
void AdvanceToPassCommand::Undo(HeartsGame& game) {
    advance_->Undo(game);
    RaiseHUDCheck(game, false);
    RaisePassStateCheck(game, false);
}

void AdvanceToPassCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("AdvanceStateCommand", advance_);
}

bool AdvanceToPassCommand::IsValidRecord(std::string& error) const {
    return CheckInnerAdvance(advance_, eHeartsGameStates::Deal, eHeartsGameStates::Pass, error);
}

// ---- AdvanceToTrickCommand ----

AdvanceToTrickCommand::AdvanceToTrickCommand(float delay)
    : Command(delay),
      advance_(std::make_shared<AdvanceStateCommand>(eHeartsGameStates::Pass,
                                                     eHeartsGameStates::Trick)) {}

void AdvanceToTrickCommand::Do(HeartsGame& game, bool redo) {
    advance_->Do(game, redo);
    RaisePassStateCheck(game, redo);
}

void AdvanceToTrickCommand::Undo(HeartsGame& game) {
    advance_->Undo(game);
    RaisePassStateCheck(game, false);
}

void AdvanceToTrickCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("AdvanceStateCommand", advance_);
}

bool AdvanceToTrickCommand::IsValidRecord(std::string& error) const {
    return CheckInnerAdvance(advance_, eHeartsGameStates::Pass, eHeartsGameStates::Trick, error);
}

// ---- PushPlayCommand ----

PushPlayCommand::PushPlayCommand(float delay)
    : Command(delay), push_(std::shared_ptr<PushStateCommand>(), &ownPush_) {}

void PushPlayCommand::Do(HeartsGame& game, bool redo) {
    // The state first, so the checks already see the play state on top.
    push_->Do(game, redo);
    RaiseHUDCheck(game, redo);
    RaisePlayStateCheck(game, redo);
}

void PushPlayCommand::Undo(HeartsGame& game) {
    push_->Undo(game);
    RaiseHUDCheck(game, false);
    RaisePlayStateCheck(game, false);
}

void PushPlayCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    ar("PushStateCommand", push_);
}

bool PushPlayCommand::IsValidRecord(std::string& error) const {
    if (!push_) {
        error = "PushStateCommand: missing";
        return false;
    }
    if (!push_->IsValidRecord(error)) {
        error = "PushStateCommand: " + error;
        return false;
    }
    // The range check would accept the other states too. An inner command built by default holds
    // Game, for example, and is refused here.
    if (push_->PushState() != eHeartsGameStates::Play) {
        error = "PushStateCommand: not the push of the play state";
        return false;
    }
    return true;
}

// ---- AdvanceToRoundCommand ----

void AdvanceToRoundCommand::Do(HeartsGame& game, bool redo) {
    // A redo keeps the flag it recorded (or read from the save).
    if (!redo) {
        // Must come before SetHasMoonBeenShot(false) below, which wipes the value that Undo needs.
        wasMoonShot_ = game.HasMoonBeenShot();
    }
    game.SetCurrentRound(game.CurrentRound() + 1);
    game.SetIsHeartsBroken(false);
    game.SetHasMoonBeenShot(false);
    game.SetSPEarnedThisRound(0);
    game.SetGoldenHandUsedThisRound(std::nullopt);
    game.SetUndoCountThisRound(0);
    game.SetPointsBlockerUsedThisRound(false);
}

void AdvanceToRoundCommand::Undo(HeartsGame& game) {
    // Only the moon flag is recorded; the undo power-up never reaches back
    // across a round's start, so the other cleared values stay cleared.
    game.SetHasMoonBeenShot(wasMoonShot_);
    game.SetIsHeartsBroken(true);
    game.SetCurrentRound(game.CurrentRound() - 1);
}

void AdvanceToRoundCommand::Serialize(platform::json::Archive& ar) {
    Command::Serialize(ar);
    // Saved because a redo does not read the flag from the game again; after a resume this is
    // where Undo gets it.
    ar("WasMoonShot", wasMoonShot_);
}

// ---- RoundStartCommand ----

void RoundStartCommand::Do(HeartsGame& game, bool redo) {
    // Logs a new game when its first round starts. A redo is skipped so that replaying a save
    // doesn't count the game again; the check below is raised in either case.
    if (!redo && game.CurrentRound() == FirstRound && !game.IsTutorialGame()) {
        const std::string location = game.Model() != nullptr ? game.Model()->LocationID() : "";
        AnalyticsManager::LogGameCreated(location, PlayerAIDifficulty());
    }
    RaiseRoundStartCheck(game, redo);
}

void RoundStartCommand::Undo(HeartsGame& game) {
    RaiseRoundStartCheck(game, false);
}

// ---- DealStartCommand ----

void DealStartCommand::Do(HeartsGame& game, bool redo) {
    (void)redo;
    // Sets the flag alone; no card is moved here.
    game.SetHasDealt(true);
}

void DealStartCommand::Undo(HeartsGame& game) {
    game.SetHasDealt(false);
}

// ---- TutorialStartCommand ----

void TutorialStartCommand::Do(HeartsGame& game, bool redo) {
    // The redo flag is passed through to ShouldShowTutorialStartUI, so the game can answer a
    // replayed start differently from a fresh one.
    RaiseTutorialStartCheck(game, redo);
}

void TutorialStartCommand::Undo(HeartsGame& game) {
    RaiseTutorialStartCheck(game, false);
}

}  // namespace hearts
