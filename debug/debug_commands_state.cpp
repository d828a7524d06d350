/*
 * Walks the running game's command stack back and forth and shows the game's state, current player
 * and latest command group on every update. A step first idles the seats and drops pending work,
 * then turns silent mode on, and only then moves the stack. The game stays silent over any number
 * of steps until Resume switches it back, enables the state on top and asks the seats to act.
 * Groups tagged as undo points are where the longer jumps stop. The view stores no game and looks
 * it up at each use.
 */
#include "debug/debug_commands_state.h"

#include "debug/debug_view_support.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/command.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_states.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {
namespace {

HeartsGame* CurrentDebugGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

// A null group counts as no undo point, so the loops below can pass the top of the stack without a
// check of their own.
bool IsUndoPoint(const CommandStack::GroupPtr& group) {
    return group && group->HasTag(DebugCommandsStateView::undoTag);
}

}  // namespace

void DebugCommandsStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("gameStateText", gameStateText_);
    reader.Ref("currentPlayerText", currentPlayerText_);
    reader.Ref("jsonText", jsonText_);
    reader.Ref("undoButton", undoButton_);
    reader.Ref("redoButton", redoButton_);
    reader.Ref("resumeButton", resumeButton_);
    reader.Ref("redoToNextUndoPointButton", redoToNextUndoPointButton_);
    reader.Ref("undoToNextUndoPointButton", undoToNextUndoPointButton_);
}

// Lists the same names as LoadFields; a new control belongs in both.
std::vector<std::string> DebugCommandsStateView::MissingReferences() const {
    std::vector<std::string> m;
    debug_view::Require(m, gameStateText_, "gameStateText");
    debug_view::Require(m, currentPlayerText_, "currentPlayerText");
    debug_view::Require(m, jsonText_, "jsonText");
    debug_view::Require(m, undoButton_, "undoButton");
    debug_view::Require(m, redoButton_, "redoButton");
    debug_view::Require(m, resumeButton_, "resumeButton");
    debug_view::Require(m, redoToNextUndoPointButton_, "redoToNextUndoPointButton");
    debug_view::Require(m, undoToNextUndoPointButton_, "undoToNextUndoPointButton");
    return m;
}

void DebugCommandsStateView::OnEnable() {
    touchBlocker_.Block();
}

void DebugCommandsStateView::OnDisable() {
    touchBlocker_.Release();
}

void DebugCommandsStateView::OnEnter() {
    UIView::OnEnter();
    // Keeps a repeated enter from giving a button two handlers, which would make one click take
    // two steps.
    listeners_.Clear();
    const auto listen = [this](platform::Button* button, void (DebugCommandsStateView::*step)()) {
        if (button != nullptr) {
            listeners_ += button->AddClickListener([this, step]() { (this->*step)(); });
        }
    };
    listen(undoButton_, &DebugCommandsStateView::Undo);
    listen(redoButton_, &DebugCommandsStateView::Redo);
    listen(resumeButton_, &DebugCommandsStateView::Resume);
    listen(redoToNextUndoPointButton_, &DebugCommandsStateView::RedoToNextUndoPoint);
    listen(undoToNextUndoPointButton_, &DebugCommandsStateView::UndoToNextUndoPoint);
}

void DebugCommandsStateView::OnExit() {
    UIView::OnExit();
    listeners_.Clear();
}

// The first cast that fits decides, and a cast also fits derived classes, so a more derived state
// would have to be tested before its base. A null state fails every cast and gives "State", as
// does a class not listed here.
std::string DebugCommandsStateView::StateName(const State* state) {
    if (dynamic_cast<const GameHeartsState*>(state) != nullptr) {
        return "GameHeartsState";
    }
    if (dynamic_cast<const RoundHeartsState*>(state) != nullptr) {
        return "RoundHeartsState";
    }
    if (dynamic_cast<const DealHeartsState*>(state) != nullptr) {
        return "DealHeartsState";
    }
    if (dynamic_cast<const PassHeartsState*>(state) != nullptr) {
        return "PassHeartsState";
    }
    if (dynamic_cast<const TrickHeartsState*>(state) != nullptr) {
        return "TrickHeartsState";
    }
    if (dynamic_cast<const PlayHeartsState*>(state) != nullptr) {
        return "PlayHeartsState";
    }
    return "State";
}

void DebugCommandsStateView::OnUpdate(float deltaTime) {
    UIView::OnUpdate(deltaTime);
    // Without a game the texts keep what they last showed.
    HeartsGame* game = CurrentDebugGame();
    if (game == nullptr) {
        return;
    }
    StateMachine& machine = game->GetStateMachine();
    // The button can be pressed only in silent mode, the same condition Resume checks for itself.
    debug_view::SetInteractable(resumeButton_, machine.SilentMode());
    if (const State* state = machine.GetCurrentState()) {
        debug_view::SetText(gameStateText_, "GameState: " + StateName(state));
    }
    debug_view::SetText(currentPlayerText_,
                        "Current Player: " + std::to_string(game->CurrentPlayerIndex()));
    const auto& undo = game->GetCommandStack().UndoStack();
    // The empty test has to come first, because back() on an empty stack is undefined. The JSON is
    // built anew on each update, so a large group costs time every frame.
    debug_view::SetText(jsonText_, undo.empty() || !undo.back()
                                       ? std::string()
                                       : JsonLogger::GetJsonString(*undo.back(), true, true));
}

// The queue is cleared last, so anything the first two steps may have put into it goes as well.
// The seats stay disabled afterwards, until the checks in Resume put them back to work.
void DebugCommandsStateView::ClearActionsAndAnimations(HeartsGame& game) {
    for (const auto& player : game.PlayerInfos()) {
        if (player && player->GetPlayerController()) {
            player->GetPlayerController()->Disable();
        }
    }
    if (LevelInfo* level = game.GetLevelInfo(); level != nullptr && level->DeckContainer()) {
        level->DeckContainer()->CancelTransition();
    }
    game.ClearActions();
}

void DebugCommandsStateView::Undo() {
    HeartsGame* game = CurrentDebugGame();
    // Checked before anything is cleared: with nothing to undo, the seats and a moving card must
    // not be disturbed.
    if (game == nullptr || game->GetCommandStack().UndoStack().empty()) {
        return;
    }
    ClearActionsAndAnimations(*game);
    // Has to be on before the stack moves, so the states passed on the way do not act on their
    // own.
    game->GetStateMachine().SetSilentMode(true);
    game->GetCommandStack().Undo(*game);
}

// Mirrors Undo, with the test on the redo stack. The game is left silent in the same way.
void DebugCommandsStateView::Redo() {
    HeartsGame* game = CurrentDebugGame();
    if (game == nullptr || game->GetCommandStack().RedoStack().empty()) {
        return;
    }
    ClearActionsAndAnimations(*game);
    game->GetStateMachine().SetSilentMode(true);
    game->GetCommandStack().Redo(*game);
}

void DebugCommandsStateView::Resume() {
    HeartsGame* game = CurrentDebugGame();
    if (game == nullptr) {
        return;
    }
    StateMachine& machine = game->GetStateMachine();
    // Keeps a call in normal play from enabling the top state a second time.
    if (!machine.SilentMode()) {
        return;
    }
    // A redone group may still have commands queued, such as the pop of the
    // trick's end state. They finish what was already decided, so they run
    // now, silently: enabling the state they are about to leave would decide
    // it a second time.
    game->RunQueuedActions();
    // Comes after the queue has run silently and before Enabled(), which must run with the hooks
    // back on.
    machine.SetSilentMode(false);
    // The steps ran with the states' hooks off, so the state now on top was
    // never enabled and no seat was asked to act: without this the game
    // would stand still. Enable it and ask the seats again, as a resumed
    // save does.
    if (State* top = machine.GetCurrentState()) {
        top->Enabled();
    }
    GameEvents* events = game->Events();
    // Without events there is nobody to ask, but silent mode is already off and the top state
    // enabled.
    if (events == nullptr) {
        return;
    }
    if (events->OnHUDCheck.HasListeners()) {
        events->OnHUDCheck.Invoke(game->ShouldShowHUDUI(false), game->ShouldShowPauseUI(false));
    }
    // Both checks are closures so that the order of the two calls can be chosen below without
    // writing them twice.
    const auto passCheck = [game, events]() {
        if (events->OnPassStateCheck.HasListeners()) {
            events->OnPassStateCheck.Invoke(game->ShouldShowPassUI(false),
                                            game->ShouldShowGoldenHandUI(false),
                                            game->ShouldShowPauseUI(false));
        }
    };
    const auto playCheck = [game, events]() {
        if (events->OnPlayStateCheck.HasListeners()) {
            events->OnPlayStateCheck.Invoke(game->ShouldShowPlayUI(false),
                                            game->CurrentPlayerIndex());
        }
    };
    // A check whose gate is false sends every seat idle: the one that puts
    // the seats to work goes last.
    if (game->ShouldShowPassUI(false)) {
        // While passing, the play check reports false and idles the seats, then the pass check
        // sets them to work. The other way round they would end up idle.
        playCheck();
        passCheck();
    } else {
        passCheck();
        playCheck();
    }
}

// Redoes groups until a tagged one has been redone or none is left. With a, b and T waiting in
// that order and only T tagged, all three are redone and T ends on top of the undo stack.
void DebugCommandsStateView::RedoToNextUndoPoint() {
    HeartsGame* game = CurrentDebugGame();
    if (game == nullptr) {
        return;
    }
    CommandStack& stack = game->GetCommandStack();
    // Clears once before the loop, and not at all when there is nothing to redo.
    if (!stack.RedoStack().empty()) {
        ClearActionsAndAnimations(*game);
    }
    while (!stack.RedoStack().empty()) {
        game->GetStateMachine().SetSilentMode(true);
        stack.Redo(*game);
        // Relies on Redo having moved the group it ran to the undo stack, which is therefore not
        // empty here.
        if (IsUndoPoint(stack.UndoStack().back())) {
            break;
        }
    }
}

// Goes back to the start of a turn and plays that start again. From T1, a, T2, with T1 and T2
// tagged and T2 on top, it undoes T2 and a, stops at T1, then undoes T1 and runs it afresh.
void DebugCommandsStateView::UndoToNextUndoPoint() {
    HeartsGame* game = CurrentDebugGame();
    if (game == nullptr) {
        return;
    }
    CommandStack& stack = game->GetCommandStack();
    if (stack.UndoStack().empty()) {
        return;
    }
    ClearActionsAndAnimations(*game);
    // At least one group goes, so a turn start on top is itself undone and
    // the search goes on below it.
    do {
        game->GetStateMachine().SetSilentMode(true);
        stack.Undo(*game);
    } while (!stack.UndoStack().empty() && !IsUndoPoint(stack.UndoStack().back()));
    // No earlier turn start was found, so the whole history is undone and there is nothing to run
    // again. The game waits in silent mode for Resume or Redo.
    if (stack.UndoStack().empty()) {
        return;
    }
    // Rewind the turn start too and run it again as a fresh group: the turn
    // restarts with its own delays, and nothing is left to redo.
    CommandStack::GroupPtr turnStart = stack.UndoStack().back();
    // The local pointer keeps hold of the group after it has left the undo stack, so it can be run
    // again below.
    stack.Undo(*game);
    // The commands are still marked from their first run; the marks are cleared so that Do
    // receives them as not yet executed.
    for (const auto& command : turnStart->Commands()) {
        command->SetHasExecuted(false);
    }
    stack.Do(turnStart, *game);
}

// View() returns the pointer handed to LoadView here; loadChildren is not used.
void DebugCommandsState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugCommandsStateView>(debugCommandsStateView_, nullptr);
}

}  // namespace hearts
