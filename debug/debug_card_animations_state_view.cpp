/*
 * Turns a panel of buttons, toggles and sliders into an editor for the running game's card
 * transition settings. Select picks one record from the game's transition factory, ShowValues
 * copies it into the controls, and a change of a control runs WriteValues, which copies them back;
 * one lock flag keeps the two directions from triggering each other. File work goes through a
 * logger that counts only while the game it was made for is current. Subscriptions come in two
 * sets, one kept from Initialize to Uninitialize, the other from OnEnter to OnExit. LoadFields has
 * to run before both, since controls still null get no listener.
 */
#include "debug/debug_card_animations_state_view.h"

#include "debug/debug_view_support.h"
#include "foundation/game_instance_manager.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_toggle.h"
#include "table/transition_factory.h"

namespace hearts {
namespace {

using View = DebugCardAnimationsStateView;
using Entry = TransitionSettingsScriptableObject::Entry;
using EntryGetter = const Entry& (TransitionSettingsScriptableObject::*)() const;
using LoggerAction = void (TransitionFactoryLogger::*)();

// One row per kind of move. The member pointers reach the move's record and its file actions, so
// Select, SaveAll and LoadAll need no switch over the moves.
struct MoveInfo {
    View::Move move;
    std::string_view button;
    std::string_view label;
    EntryGetter entry;
    LoggerAction save;
    LoggerAction load;
};

// Rows must stand in the order of the Move enum, because Label and Select index the table by the
// enum's value: Move::SendPass is 2 and finds the third row. A row out of place would show one
// move's label for another and edit the wrong record.
constexpr std::array<MoveInfo, View::kMoveCount> kMoves{{
    {View::Move::Deal, "dealButton", "DealFlip", &TransitionSettingsScriptableObject::DealFlip,
     &TransitionFactoryLogger::SaveDealTransition, &TransitionFactoryLogger::LoadDealTransition},
    {View::Move::TrickWon, "trickWonButton", "Trick Won",
     &TransitionSettingsScriptableObject::TrickWon,
     &TransitionFactoryLogger::SaveTrickWonTransition,
     &TransitionFactoryLogger::LoadTrickWonTransition},
    {View::Move::SendPass, "sendPassButton", "Send Pass",
     &TransitionSettingsScriptableObject::SendPass,
     &TransitionFactoryLogger::SaveSendPassTransition,
     &TransitionFactoryLogger::LoadSendPassTransition},
    {View::Move::ReceivePass, "receivePassButton", "Receive Pass",
     &TransitionSettingsScriptableObject::ReceivePass,
     &TransitionFactoryLogger::SaveReceivePassTransition,
     &TransitionFactoryLogger::LoadReceivePassTransition},
    {View::Move::LocalPlay, "localPlayButton", "Local Play",
     &TransitionSettingsScriptableObject::LocalPlay,
     &TransitionFactoryLogger::SaveLocalPlayTransition,
     &TransitionFactoryLogger::LoadLocalPlayTransition},
    {View::Move::OpponentPlay, "opponentPlayButton", "Opponent Play",
     &TransitionSettingsScriptableObject::OpponentPlay,
     &TransitionFactoryLogger::SaveOpponentPlayTransition,
     &TransitionFactoryLogger::LoadOpponentPlayTransition},
}};

// The order of the files written and read by save all and load all.
constexpr std::array<View::Move, View::kMoveCount> kFileOrder{
    View::Move::Deal,        View::Move::LocalPlay, View::Move::OpponentPlay,
    View::Move::ReceivePass, View::Move::SendPass,  View::Move::TrickWon};

// Looked up at each use instead of being stored, since the current game can change while the view
// lives. Null when there is no manager or no game, and callers must check for it.
HeartsGame* AnimatedGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

// A control that was not wired up is skipped here and in the helpers below, so the screen still
// works with part of its controls.
void SetRange(platform::Slider* slider, float min, float max) {
    if (slider != nullptr) {
        slider->SetMinValue(min);
        slider->SetMaxValue(max);
    }
}

// The overloads let ShowValues treat toggles and sliders alike.
void Show(platform::Toggle* toggle, bool on) {
    if (toggle != nullptr) {
        toggle->SetIsOn(on);
    }
}

void Show(platform::Slider* slider, float value) {
    if (slider != nullptr) {
        slider->SetValue(value);
    }
}

// A missing control gives back the record's current value, so WriteValues leaves that field as it
// was.
bool Read(const platform::Toggle* toggle, bool current) {
    return toggle != nullptr ? toggle->IsOn() : current;
}

// With no slider and a stored delay of 0.5, the result is 0.5 and the record keeps it.
float Read(const platform::Slider* slider, float current) {
    return slider != nullptr ? slider->Value() : current;
}

}  // namespace

// The result points at a string literal, so it stays valid for the whole run.
std::string_view DebugCardAnimationsStateView::Label(Move move) {
    return kMoves[Index(move)].label;
}

// The move buttons take their field names from the table and land in the slot of their Move value,
// so later lookups by move need no search.
void DebugCardAnimationsStateView::LoadFields(platform::FieldReader& reader) {
    for (const MoveInfo& info : kMoves) {
        reader.Ref(info.button, moveButtons_[Index(info.move)]);
    }
    reader.Ref("saveButton", saveButton_);
    reader.Ref("loadButton", loadButton_);
    reader.Ref("saveAllButton", saveAllButton_);
    reader.Ref("loadAllButton", loadAllButton_);
    reader.Ref("reverseOrderToggle", reverseOrderToggle_);
    reader.Ref("autoUpdatePositionToggle", autoUpdatePositionToggle_);
    reader.Ref("useAnimationToggle", useAnimationToggle_);
    reader.Ref("skipAllAnimationsToggle", skipAllAnimationsToggle_);
    reader.Ref("totalMovementTimeSlider", totalMovementTimeSlider_);
    reader.Ref("moveCardDelaySlider", moveCardDelaySlider_);
    reader.Ref("totalRotationTimeSlider", totalRotationTimeSlider_);
    reader.Ref("rotateCardDelaySlider", rotateCardDelaySlider_);
    reader.Ref("animationSpeedSlider", animationSpeedSlider_);
    reader.Ref("cardSelectionDropdown", cardSelectionDropdown_);
    reader.Ref("currentSettingsValue", currentSettingsValue_);
}

// Uses the same names as LoadFields, so a new control has to be added to both lists.
std::vector<std::string> DebugCardAnimationsStateView::MissingReferences() const {
    std::vector<std::string> m;
    for (const MoveInfo& info : kMoves) {
        if (moveButtons_[Index(info.move)] == nullptr) {
            m.emplace_back(info.button);
        }
    }
    using debug_view::Require;
    Require(m, saveButton_, "saveButton");
    Require(m, loadButton_, "loadButton");
    Require(m, saveAllButton_, "saveAllButton");
    Require(m, loadAllButton_, "loadAllButton");
    Require(m, reverseOrderToggle_, "reverseOrderToggle");
    Require(m, autoUpdatePositionToggle_, "autoUpdatePositionToggle");
    Require(m, useAnimationToggle_, "useAnimationToggle");
    Require(m, skipAllAnimationsToggle_, "skipAllAnimationsToggle");
    Require(m, totalMovementTimeSlider_, "totalMovementTimeSlider");
    Require(m, moveCardDelaySlider_, "moveCardDelaySlider");
    Require(m, totalRotationTimeSlider_, "totalRotationTimeSlider");
    Require(m, rotateCardDelaySlider_, "rotateCardDelaySlider");
    Require(m, animationSpeedSlider_, "animationSpeedSlider");
    Require(m, cardSelectionDropdown_, "cardSelectionDropdown");
    Require(m, currentSettingsValue_, "currentSettingsValue");
    return m;
}

void DebugCardAnimationsStateView::Initialize() {
    UIView::Initialize();
    // A repeated Initialize replaces the subscriptions instead of doubling them.
    lifetime_.Clear();
    if (auto* games = GameInstanceManager::Instance()) {
        lifetime_ += games->GetGameEvents().OnGameInitialized.Add(
            [this](HeartsGame& game) { OnGameInitialized(game); });
    }
    // Total times and speed go no lower than 0.1, while the two delays may be 0. The ranges are
    // set before the end of this method can show a first record in the sliders.
    SetRange(totalMovementTimeSlider_, 0.1f, 3.0f);
    SetRange(moveCardDelaySlider_, 0.0f, 3.0f);
    SetRange(totalRotationTimeSlider_, 0.1f, 3.0f);
    SetRange(rotateCardDelaySlider_, 0.0f, 3.0f);
    SetRange(animationSpeedSlider_, 0.1f, 3.0f);
    if (cardSelectionDropdown_ != nullptr) {
        // Kept in lifetime_ rather than listeners_, so the dropdown still reports after OnExit.
        // The handler needs no view, as the event belongs to the class.
        lifetime_ += cardSelectionDropdown_->OnValueChanged().Add([](int index) {
            if (CardSelectionTypeChangedEvent.HasListeners()) {
                CardSelectionTypeChangedEvent.Invoke(index);
            }
        });
    }
    // The menu's views are loaded when it first opens, possibly while a
    // game already runs.
    if (HeartsGame* game = AnimatedGame()) {
        OnGameInitialized(*game);
    }
}

void DebugCardAnimationsStateView::Uninitialize() {
    UIView::Uninitialize();
    lifetime_.Clear();
    logger_.reset();
    // Cleared together with the logger, so Logger() gives null until OnGameInitialized pairs the
    // two again.
    loggerGame_ = nullptr;
}

// Makes a new logger for each game that has a transition factory. For a game without one the
// former logger stays, but Logger() withholds it while its own game is not the current one.
void DebugCardAnimationsStateView::OnGameInitialized(HeartsGame& game) {
    if (game.GetTransitionFactory() == nullptr) {
        return;
    }
    logger_ = std::make_unique<TransitionFactoryLogger>(*game.GetTransitionFactory());
    loggerGame_ = &game;
    // Select asks for the current game itself instead of taking this one. If the manager reports
    // none yet, nothing is chosen here and OnEnter makes the choice later.
    Select(Move::Deal);
}

// The stored game is only compared and never followed, so the pointer may outlast its game. With
// no current game the comparison fails and the callers get null.
TransitionFactoryLogger* DebugCardAnimationsStateView::Logger() const {
    return logger_ && loggerGame_ != nullptr && loggerGame_ == AnimatedGame() ? logger_.get()
                                                                              : nullptr;
}

// Every Block here is paired with the Release in OnDisable.
void DebugCardAnimationsStateView::OnEnable() {
    touchBlocker_.Block();
}

void DebugCardAnimationsStateView::OnDisable() {
    touchBlocker_.Release();
}

void DebugCardAnimationsStateView::OnEnter() {
    UIView::OnEnter();
    // Entering twice without an exit would otherwise leave two handlers on a button, and one click
    // would save or load twice.
    listeners_.Clear();
    for (const MoveInfo& info : kMoves) {
        if (platform::Button* button = moveButtons_[Index(info.move)]) {
            // A lambda cannot capture a member of info by name, so the value is copied to a local
            // first.
            const Move move = info.move;
            listeners_ += button->AddClickListener([this, move]() { Select(move); });
        }
    }
    // Both captures of the inner lambda are by value, because this helper and its parameters are
    // gone by the time a click arrives.
    const auto listen = [this](platform::Button* button, void (View::*action)()) {
        if (button != nullptr) {
            listeners_ += button->AddClickListener([this, action]() { (this->*action)(); });
        }
    };
    listen(saveButton_, &View::Save);
    listen(loadButton_, &View::Load);
    listen(saveAllButton_, &View::SaveAll);
    listen(loadAllButton_, &View::LoadAll);
    // One handler serves them all: WriteValues reads every control of the record, so it need not
    // know which one changed.
    for (platform::Toggle* toggle :
         {reverseOrderToggle_, autoUpdatePositionToggle_, useAnimationToggle_}) {
        if (toggle != nullptr) {
            listeners_ += toggle->OnValueChanged().Add([this](bool) { WriteValues(); });
        }
    }
    if (skipAllAnimationsToggle_ != nullptr) {
        // Acts on the factory directly and not on the selected record, so neither WriteValues nor
        // ShowValues deals with this toggle.
        listeners_ += skipAllAnimationsToggle_->OnValueChanged().Add([](bool skip) {
            if (HeartsGame* game = AnimatedGame();
                game != nullptr && game->GetTransitionFactory()) {
                game->GetTransitionFactory()->SetSkipTransitions(skip);
            }
        });
    }
    for (platform::Slider* slider :
         {totalMovementTimeSlider_, moveCardDelaySlider_, totalRotationTimeSlider_,
          rotateCardDelaySlider_, animationSpeedSlider_}) {
        if (slider != nullptr) {
            listeners_ += slider->OnValueChanged().Add([this](float) { WriteValues(); });
        }
    }
    // Covers an enter without a live logger, where the last chosen record is still shown. With a
    // live logger the selection below moves the screen back to Deal.
    if (currentSettings_) {
        ShowValues();
    }
    if (Logger() != nullptr) {
        Select(Move::Deal);
    }
}

void DebugCardAnimationsStateView::OnExit() {
    UIView::OnExit();
    // Only the controls' handlers go. The chosen record, its file actions and the logger stay for
    // the next enter.
    listeners_.Clear();
}

// Sets the record and its two file actions together, so Save and Load act on the move whose values
// are on screen. Without a factory or its settings it returns before changing anything, and the
// former choice stays whole.
void DebugCardAnimationsStateView::Select(Move move) {
    HeartsGame* game = AnimatedGame();
    TransitionFactory* factory = game != nullptr ? game->GetTransitionFactory() : nullptr;
    if (factory == nullptr || !factory->Settings()) {
        return;
    }
    const MoveInfo& info = kMoves[Index(move)];
    saveAction_ = info.save;
    loadAction_ = info.load;
    // The inner parentheses are needed because a call binds tighter than the member pointer
    // operator. For Move::TrickWon this calls TrickWon() on the factory's settings.
    currentSettings_ = ((*factory->Settings()).*info.entry)();
    debug_view::SetText(currentSettingsValue_, std::string(info.label));
    ShowValues();
}

void DebugCardAnimationsStateView::ShowValues() {
    if (valuesLocked_ || !currentSettings_) {
        return;
    }
    // The controls' own change listeners fire as they are set and must
    // write nothing back.
    valuesLocked_ = true;
    const SmoothTransitionSettings& s = currentSettings_->Settings();
    // With the lock open, this first change could run WriteValues while the sliders still hold the
    // previous move's values: a slider at 1.0 would overwrite a stored delay of 0.2 before it was
    // ever shown.
    Show(reverseOrderToggle_, s.reverseOrder);
    Show(autoUpdatePositionToggle_, s.autoUpdatePosition);
    Show(useAnimationToggle_, s.useAnimation);
    Show(totalMovementTimeSlider_, s.totalMovementTime);
    Show(moveCardDelaySlider_, s.moveCardDelay);
    Show(totalRotationTimeSlider_, s.totalRotationTime);
    Show(rotateCardDelaySlider_, s.rotateCardDelay);
    Show(animationSpeedSlider_, s.animationSpeed);
    valuesLocked_ = false;
}

// Copies the whole record, replaces the fields that have a control and stores the result in one
// call. The lock is held through that call too, so a ShowValues or WriteValues started from inside
// it returns at once.
void DebugCardAnimationsStateView::WriteValues() {
    if (valuesLocked_ || !currentSettings_) {
        return;
    }
    valuesLocked_ = true;
    // Edits the record's own fields: its sounds, offset, reset delay and
    // frozen axes have no control here and stay as they are.
    SmoothTransitionSettings s = currentSettings_->Settings();
    s.reverseOrder = Read(reverseOrderToggle_, s.reverseOrder);
    s.autoUpdatePosition = Read(autoUpdatePositionToggle_, s.autoUpdatePosition);
    s.useAnimation = Read(useAnimationToggle_, s.useAnimation);
    s.totalMovementTime = Read(totalMovementTimeSlider_, s.totalMovementTime);
    s.moveCardDelay = Read(moveCardDelaySlider_, s.moveCardDelay);
    s.totalRotationTime = Read(totalRotationTimeSlider_, s.totalRotationTime);
    s.rotateCardDelay = Read(rotateCardDelaySlider_, s.rotateCardDelay);
    s.animationSpeed = Read(animationSpeedSlider_, s.animationSpeed);
    // Changes the record in memory only; a file is written when one of the save actions runs.
    currentSettings_->SetSettings(std::move(s));
    valuesLocked_ = false;
}

// The one gate for file actions. It does nothing without a live logger, and nothing for a null
// action, which is what Save passes before the first selection.
void DebugCardAnimationsStateView::Run(LoggerAction action) {
    TransitionFactoryLogger* logger = Logger();
    if (logger != nullptr && action != nullptr) {
        (logger->*action)();
    }
}

void DebugCardAnimationsStateView::Save() {
    Run(saveAction_);
}

void DebugCardAnimationsStateView::Load() {
    if (loadAction_ == nullptr) {
        return;
    }
    Run(loadAction_);
    // The controls must follow the loaded record. If they kept their old values, the next change
    // of one slider would write all of them over what was just loaded.
    ShowValues();
}

// Takes the actions from the table and not from the selection, so it works before any move is
// chosen and leaves the choice alone.
void DebugCardAnimationsStateView::SaveAll() {
    for (const Move move : kFileOrder) {
        Run(kMoves[Index(move)].save);
    }
}

void DebugCardAnimationsStateView::LoadAll() {
    for (const Move move : kFileOrder) {
        Run(kMoves[Index(move)].load);
    }
    // One refresh after the loop is enough, as only the selected move's values are on screen.
    ShowValues();
}

// Passes its own pointer to LoadView, and View() returns what that pointer holds. The loadChildren
// flag has no effect here.
void DebugCardAnimationsState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugCardAnimationsStateView>(debugCardAnimationsStateView_, nullptr);
}

}  // namespace hearts
