/*
 * Lists logged games in a dropdown and turns button clicks into game requests. The list is rebuilt
 * each time the view is enabled and after a deletion, and the selected file is kept by name.
 * Launching reads that file into a model, while the tutorial and the automatic game start from
 * copies of fixed set-ups. The view's events carry the requests to the state, which raises its own
 * events of the same names.
 */
#include "debug/debug_load_game_state.h"

#include "debug/debug_view_support.h"
#include "foundation/json_logger.h"
#include "game/hearts_data_model.h"
#include "platform/engine/object_template.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_text.h"

namespace hearts {
namespace {

// A log is any plain file name of the data folder carrying the marker; the
// listing is outside input, so every name is checked again before use.
bool IsLogName(std::string_view name) {
    // The marker may stand anywhere in the name: both hearts_debuglog_7 and copy_hearts_debuglog_7
    // count as logs, provided the file store accepts them.
    return platform::FileStore::IsValidName(name) &&
           name.find(DebugLoadGameStateView::LogFileMarker) != std::string_view::npos;
}

// The target event is captured by reference, so it must outlive the subscription placed in the
// set.
void ReRaise(platform::Event<const GameRequest&>& from, platform::Event<const GameRequest&>& to,
             platform::SubscriptionSet& into) {
    into += from.Add([&to](const GameRequest& request) {
        if (to.HasListeners()) {
            to.Invoke(request);
        }
    });
}

}  // namespace

void DebugLoadGameStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("debugDropdown", debugDropdown_);
    reader.Ref("launchButton", launchButton_);
    reader.Ref("launchTutorialButton", launchTutorialButton_);
    reader.Ref("launchAutoButton", launchAutoButton_);
    reader.Ref("deleteButton", deleteButton_);
    reader.Ref("disabledText", disabledText_);
    reader.Asset("gameOneHeartsData", gameOneHeartsData_);
    reader.Asset("autoGameHeartsData", autoGameHeartsData_);
}

std::vector<std::string> DebugLoadGameStateView::MissingReferences() const {
    std::vector<std::string> m;
    debug_view::Require(m, debugDropdown_, "debugDropdown");
    debug_view::Require(m, launchButton_, "launchButton");
    debug_view::Require(m, launchTutorialButton_, "launchTutorialButton");
    debug_view::Require(m, launchAutoButton_, "launchAutoButton");
    debug_view::Require(m, deleteButton_, "deleteButton");
    debug_view::Require(m, disabledText_, "disabledText");
    debug_view::Require(m, gameOneHeartsData_.get(), "gameOneHeartsData");
    debug_view::Require(m, autoGameHeartsData_.get(), "autoGameHeartsData");
    return m;
}

void DebugLoadGameStateView::OnEnter() {
    UIView::OnEnter();
    // Cleared before connecting, so that entering again does not double the handlers.
    listeners_.Clear();
    if (debugDropdown_ != nullptr) {
        // The option's text is stored, not its index, because launching needs the file name. A
        // value outside the options leaves the selection as it was.
        listeners_ += debugDropdown_->OnValueChanged().Add([this](int value) {
            const auto& options = debugDropdown_->Options();
            if (value >= 0 && value < static_cast<int>(options.size())) {
                currentlySelectedFile_ = options[static_cast<std::size_t>(value)].text;
            }
        });
    }
    if (launchButton_ != nullptr) {
        listeners_ += launchButton_->AddClickListener([this]() { OnLaunchClicked(); });
    }
    if (launchTutorialButton_ != nullptr) {
        listeners_ +=
            launchTutorialButton_->AddClickListener([this]() { OnLaunchTutorialClicked(); });
    }
    if (launchAutoButton_ != nullptr) {
        listeners_ += launchAutoButton_->AddClickListener([this]() { OnLaunchAutoClicked(); });
    }
    if (deleteButton_ != nullptr) {
        listeners_ += deleteButton_->AddClickListener([this]() { OnDeleteClicked(); });
    }
}

void DebugLoadGameStateView::OnEnabled() {
    UIView::OnEnabled();
    // Files can come and go while the screen is hidden, so the list is read afresh whenever it is
    // enabled.
    RefreshList();
}

void DebugLoadGameStateView::OnExit() {
    UIView::OnExit();
    listeners_.Clear();
}

// Keeps the controls, the dropdown and the selected name in step with the files found.
void DebugLoadGameStateView::RefreshList() {
    std::vector<std::string> names;
    for (std::string& name : JsonLogger::GetLogs(LogFileMarker)) {
        if (IsLogName(name)) {
            names.push_back(std::move(name));
        }
    }
    // Without logs the dropdown, Launch and Delete are switched off and the text is shown. The
    // tutorial and automatic buttons need no log and are left alone.
    const bool any = !names.empty();
    debug_view::SetInteractable(debugDropdown_, any);
    debug_view::SetInteractable(launchButton_, any);
    debug_view::SetInteractable(deleteButton_, any);
    debug_view::SetActive(disabledText_, !any);
    if (!any) {
        return;
    }
    if (debugDropdown_ != nullptr) {
        debugDropdown_->ClearOptions();
        debugDropdown_->AddOptions(names);
        // Set without a notification, so the value listener does not run; the matching name is
        // stored directly below.
        debugDropdown_->SetValueWithoutNotify(0);
        debugDropdown_->RefreshShownValue();
    }
    // The same entry as option 0, so Launch works before anything has been picked.
    currentlySelectedFile_ = names.front();
}

void DebugLoadGameStateView::OnLaunchClicked() {
    // Empty until a list with names has been read, and again once the last log is deleted.
    if (currentlySelectedFile_.empty()) {
        return;
    }
    // The name comes from the dropdown's text, so it is tested once more before it is used to open
    // a file.
    if (!IsLogName(currentlySelectedFile_)) {
        platform::Log::Error("DebugLoadGameStateView: " + currentlySelectedFile_ +
                             " is not a logged game");
        return;
    }
    // Read as any save is: a "$type" outside the game's own registry, or a
    // record that fails a check, reads as nothing (logged).
    auto model = HeartsDataModel::Read(currentlySelectedFile_);
    if (!model) {
        return;
    }
    // The model is moved into the request, so the request is its sole holder here; without a
    // listener the model is simply dropped.
    if (OnPlayGameClicked.HasListeners()) {
        OnPlayGameClicked.Invoke(GameRequest(std::move(model)));
    }
}

// Shared by the tutorial and the automatic game: checks the set-up, copies it and sends the copy.
void DebugLoadGameStateView::Raise(
    platform::Event<const GameRequest&>& event,
    const std::shared_ptr<const HeartsDataModelScriptableObject>& setup) {
    // Tested first, so that with nobody listening no copy is made and no error is logged.
    if (!event.HasListeners()) {
        return;
    }
    // Covers both an asset that was not loaded and one that holds no model.
    if (!setup || !setup->Model()) {
        platform::Log::Error("DebugLoadGameStateView: the game's set-up is missing");
        return;
    }
    // The set-up is shared and used for later launches too, so the game gets a clone it can change
    // freely.
    event.Invoke(GameRequest(Cloner::Clone(*setup->Model())));
}

void DebugLoadGameStateView::OnLaunchTutorialClicked() {
    Raise(OnTutorialGameClicked, gameOneHeartsData_);
}

void DebugLoadGameStateView::OnLaunchAutoClicked() {
    Raise(OnAutoGameClicked, autoGameHeartsData_);
}

// Removes all logs that qualify, not just the selected one.
void DebugLoadGameStateView::OnDeleteClicked() {
    // Only names that begin with the marker: a file that merely contains it
    // is listed but stays.
    for (const std::string& name : platform::FileStore::List()) {
        // The tests run from left to right, so Delete is reached only by names that pass both:
        // hearts_debuglog_7 goes, copy_hearts_debuglog_7 stays. A failed deletion is logged and
        // the loop carries on.
        if (IsLogName(name) && name.starts_with(LogFileMarker) &&
            !platform::FileStore::Delete(name)) {
            platform::Log::Error("DebugLoadGameStateView: could not delete " + name);
        }
    }
    // The selected file may be gone now. RefreshList picks the first remaining log, if there is
    // one.
    currentlySelectedFile_.clear();
    if (debugDropdown_ != nullptr && debugDropdown_->CaptionText() != nullptr) {
        // Blanked by hand, because RefreshList leaves the dropdown's contents untouched when no
        // log remains.
        debugDropdown_->CaptionText()->SetText("");
    }
    RefreshList();
}

void DebugLoadGameState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugLoadGameStateView>(debugLoadGameStateView_, [this](DebugLoadGameStateView& view) {
        // Links to an earlier view are dropped, so that each click is passed on once.
        viewEvents_.Clear();
        ReRaise(view.OnPlayGameClicked, OnPlayGameClicked, viewEvents_);
        ReRaise(view.OnTutorialGameClicked, OnTutorialGameClicked, viewEvents_);
        ReRaise(view.OnAutoGameClicked, OnAutoGameClicked, viewEvents_);
    });
}

}  // namespace hearts
