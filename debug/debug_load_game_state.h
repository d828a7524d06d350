/*
 * Defines a view that builds game requests and a state that passes them on. The view has one event
 * for each kind of launch, and the state repeats the three, so code above it can listen without
 * knowing the view. Requests are handed over by const reference. The list of logs and the selected
 * name live in the view and change together in RefreshList.
 */
#pragma once
// The developer's game screen: relaunches a logged game at its saved point,
// starts the first tutorial game or an AI-only game, and deletes the logs.
// Offered in the lobby; the requests go up to the root machine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/game_instance_manager.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"

namespace platform {
class Button;
class Dropdown;
class Text;
}  // namespace platform

namespace hearts {

class HeartsDataModelScriptableObject;

class DebugLoadGameStateView : public UIView {
public:
    // Logged games are saved games whose file names carry this.
    static constexpr std::string_view LogFileMarker = "hearts_debuglog_";

    // Carries a model read from the selected log; a file that cannot be read raises nothing.
    platform::Event<const GameRequest&> OnPlayGameClicked;
    // This event and the next carry a fresh copy of a fixed set-up on each click.
    platform::Event<const GameRequest&> OnTutorialGameClicked;
    platform::Event<const GameRequest&> OnAutoGameClicked;

    void OnEnter() override;
    void OnEnabled() override;
    void OnExit() override;

    // Runs on each enabling and after a deletion, and resets the selection to the first log when
    // there is one.
    void RefreshList();
    void OnLaunchClicked();
    void OnLaunchTutorialClicked();
    void OnLaunchAutoClicked();
    void OnDeleteClicked();

    // Empty while no log has been selected.
    const std::string& CurrentlySelectedFile() const { return currentlySelectedFile_; }
    platform::Dropdown* Dropdown() const { return debugDropdown_; }
    platform::Button* LaunchButton() const { return launchButton_; }
    platform::Button* LaunchTutorialButton() const { return launchTutorialButton_; }
    platform::Button* LaunchAutoButton() const { return launchAutoButton_; }
    platform::Button* DeleteButton() const { return deleteButton_; }
    platform::Text* DisabledText() const { return disabledText_; }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    // Sends a clone of the set-up's model, or logs an error when there is no model to clone.
    void Raise(platform::Event<const GameRequest&>& event,
               const std::shared_ptr<const HeartsDataModelScriptableObject>& setup);

    // The controls are filled by LoadFields, and the code tests them for null before connecting to
    // them.
    platform::Dropdown* debugDropdown_ = nullptr;
    platform::Button* launchButton_ = nullptr;
    platform::Button* launchTutorialButton_ = nullptr;
    platform::Button* launchAutoButton_ = nullptr;
    platform::Button* deleteButton_ = nullptr;
    platform::Text* disabledText_ = nullptr;
    // Held as const, since each launch must begin from the same unchanged set-up.
    std::shared_ptr<const HeartsDataModelScriptableObject> gameOneHeartsData_;
    std::shared_ptr<const HeartsDataModelScriptableObject> autoGameHeartsData_;
    // A file name, not a position in the dropdown, so it must be cleared when its file is deleted.
    std::string currentlySelectedFile_;
    platform::SubscriptionSet listeners_;
};

class DebugLoadGameState : public UIGameObjectState {
public:
    // Listeners can connect to these before a view has been loaded.
    platform::Event<const GameRequest&> OnPlayGameClicked;
    platform::Event<const GameRequest&> OnTutorialGameClicked;
    platform::Event<const GameRequest&> OnAutoGameClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugLoadGameStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugLoadGameStateView* View() const { return debugLoadGameStateView_; }

private:
    DebugLoadGameStateView* debugLoadGameStateView_ = nullptr;
    // Its handlers refer to the three events above. Being declared after them, it is destroyed
    // first, so no link outlives its target.
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
