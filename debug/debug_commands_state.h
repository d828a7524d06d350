#pragma once
// The developer's commands screen: the running game's history, stepped back
// and forth (one group, to the next turn start, back to the last turn start
// and replayed) with the game held in silent mode until Resume.
#include <string>
#include <string_view>
#include <vector>

#include "debug/debug_touch_blocker.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace hearts {

class HeartsGame;
class State;

class DebugCommandsStateView : public UIView {
public:
    static constexpr std::string_view undoTag = "undo_point";

    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;

    void Undo();
    void Redo();
    void Resume();
    void RedoToNextUndoPoint();
    void UndoToNextUndoPoint();

    // The class name of a game state, as the screen shows it.
    static std::string StateName(const State* state);

    platform::Text* GameStateText() const { return gameStateText_; }
    platform::Text* CurrentPlayerText() const { return currentPlayerText_; }
    platform::Text* JsonText() const { return jsonText_; }
    platform::Button* UndoButton() const { return undoButton_; }
    platform::Button* RedoButton() const { return redoButton_; }
    platform::Button* ResumeButton() const { return resumeButton_; }
    platform::Button* RedoToNextUndoPointButton() const { return redoToNextUndoPointButton_; }
    platform::Button* UndoToNextUndoPointButton() const { return undoToNextUndoPointButton_; }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // Before any step of the history: idle seats, no card in flight, no
    // queued action.
    static void ClearActionsAndAnimations(HeartsGame& game);

    platform::Text* gameStateText_ = nullptr;
    platform::Text* currentPlayerText_ = nullptr;
    platform::Text* jsonText_ = nullptr;
    platform::Button* undoButton_ = nullptr;
    platform::Button* redoButton_ = nullptr;
    platform::Button* resumeButton_ = nullptr;
    platform::Button* redoToNextUndoPointButton_ = nullptr;
    platform::Button* undoToNextUndoPointButton_ = nullptr;
    DebugTouchBlocker touchBlocker_;
    platform::SubscriptionSet listeners_;
};

class DebugCommandsState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugCommandsStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugCommandsStateView* View() const { return debugCommandsStateView_; }

private:
    DebugCommandsStateView* debugCommandsStateView_ = nullptr;
};

}  // namespace hearts
