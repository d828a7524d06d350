/*
 * Splits the screen into a state, which names the prefab and loads it, and a view, which does the
 * editing. The view borrows its controls as raw pointers, owns the logger and shares the selected
 * settings record. Selecting, showing, writing and the file actions are public next to the
 * getters, so other code can drive the screen without clicks and still passes through the same
 * checks and lock.
 */
#pragma once
// The developer's card-animations screen: tunes the timing of six kinds of
// card move in the running game's transition settings, saves and loads them
// as files, switches every card animation off, and chooses how the human
// selects a card (its class-wide event, which the human's hand follows).
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "debug/debug_touch_blocker.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "table/transition_factory_logger.h"
#include "table/transition_settings.h"

namespace platform {
// Only pointers to these types appear below, so declarations are enough and the UI headers stay
// out of this one.
class Button;
class Dropdown;
class Slider;
class Text;
class Toggle;
}  // namespace platform

namespace hearts {

class HeartsGame;

// Its methods must cope with no running game, no selection and missing controls, since each of
// these can occur while the view exists.
class DebugCardAnimationsStateView : public UIView {
public:
    // The chosen CardSelectionType: 0 single tap, 1 double tap.
    static inline platform::Event<int> CardSelectionTypeChangedEvent;

    // The values are used as array indexes, so they must run from 0 without gaps and keep the
    // order of the move table in the source file.
    enum class Move { Deal, TrickWon, SendPass, ReceivePass, LocalPlay, OpponentPlay };
    // Has to equal the number of enumerators. If a seventh were added and this stayed 6, its index
    // 6 would lie past the end of moveButtons_ and the tables.
    static constexpr std::size_t kMoveCount = 6;
    // The label each kind of move shows.
    static std::string_view Label(Move move);

    void Initialize() override;
    void Uninitialize() override;
    void OnEnter() override;
    void OnExit() override;

    // Reached from the game event and also from Initialize, when a game is already running.
    void OnGameInitialized(HeartsGame& game);
    void Select(Move move);
    void ShowValues();
    void WriteValues();
    void Save();
    void Load();
    void SaveAll();
    void LoadAll();

    // Null until a Select succeeds. The raw pointer does not keep the record alive, so it should
    // not be held across another Select.
    CardTransitionSettingsScriptableObject* CurrentSettings() const {
        return currentSettings_.get();
    }
    platform::Button* MoveButton(Move move) const { return moveButtons_[Index(move)]; }
    platform::Button* SaveButton() const { return saveButton_; }
    platform::Button* LoadButton() const { return loadButton_; }
    platform::Button* SaveAllButton() const { return saveAllButton_; }
    platform::Button* LoadAllButton() const { return loadAllButton_; }
    platform::Toggle* ReverseOrderToggle() const { return reverseOrderToggle_; }
    platform::Toggle* AutoUpdatePositionToggle() const { return autoUpdatePositionToggle_; }
    platform::Toggle* UseAnimationToggle() const { return useAnimationToggle_; }
    platform::Toggle* SkipAllAnimationsToggle() const { return skipAllAnimationsToggle_; }
    platform::Slider* TotalMovementTimeSlider() const { return totalMovementTimeSlider_; }
    platform::Slider* MoveCardDelaySlider() const { return moveCardDelaySlider_; }
    platform::Slider* TotalRotationTimeSlider() const { return totalRotationTimeSlider_; }
    platform::Slider* RotateCardDelaySlider() const { return rotateCardDelaySlider_; }
    platform::Slider* AnimationSpeedSlider() const { return animationSpeedSlider_; }
    platform::Dropdown* CardSelectionDropdown() const { return cardSelectionDropdown_; }
    platform::Text* CurrentSettingsValue() const { return currentSettingsValue_; }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    using LoggerAction = void (TransitionFactoryLogger::*)();
    // A plain cast without a range check: the argument must be one of the enumerators.
    static constexpr std::size_t Index(Move move) { return static_cast<std::size_t>(move); }
    // The running game's logger, or null when the game it was made for is
    // gone.
    TransitionFactoryLogger* Logger() const;
    void Run(LoggerAction action);

    // Indexed by Move and filled by LoadFields. This view deletes none of the control pointers,
    // and a null one means that the control was not found.
    std::array<platform::Button*, kMoveCount> moveButtons_{};
    platform::Button* saveButton_ = nullptr;
    platform::Button* loadButton_ = nullptr;
    platform::Button* saveAllButton_ = nullptr;
    platform::Button* loadAllButton_ = nullptr;
    platform::Toggle* reverseOrderToggle_ = nullptr;
    platform::Toggle* autoUpdatePositionToggle_ = nullptr;
    platform::Toggle* useAnimationToggle_ = nullptr;
    platform::Toggle* skipAllAnimationsToggle_ = nullptr;
    platform::Slider* totalMovementTimeSlider_ = nullptr;
    platform::Slider* moveCardDelaySlider_ = nullptr;
    platform::Slider* totalRotationTimeSlider_ = nullptr;
    platform::Slider* rotateCardDelaySlider_ = nullptr;
    platform::Slider* animationSpeedSlider_ = nullptr;
    platform::Dropdown* cardSelectionDropdown_ = nullptr;
    platform::Text* currentSettingsValue_ = nullptr;

    // Shared ownership keeps the record usable here even after its game has gone.
    std::shared_ptr<CardTransitionSettingsScriptableObject> currentSettings_;
    // True while ShowValues or WriteValues is moving values; both return at once when they find it
    // set.
    bool valuesLocked_ = false;
    std::unique_ptr<TransitionFactoryLogger> logger_;
    // Serves only as the identity of the game that logger_ was made for.
    const HeartsGame* loggerGame_ = nullptr;
    // Set as a pair with loadAction_ by Select, and null before that.
    LoggerAction saveAction_ = nullptr;
    LoggerAction loadAction_ = nullptr;
    DebugTouchBlocker touchBlocker_;
    // Holds the game event and the dropdown, from Initialize to Uninitialize.
    platform::SubscriptionSet lifetime_;
    // Holds the handlers of the buttons, toggles and sliders, from OnEnter to OnExit. As the last
    // member it is destroyed before the logger and the record those handlers use.
    platform::SubscriptionSet listeners_;
};

class DebugCardAnimationsState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::DebugCardAnimationsStateView;
    }
    void LoadCanvasView(bool loadChildren) override;
    DebugCardAnimationsStateView* View() const { return debugCardAnimationsStateView_; }

private:
    // Null until LoadCanvasView has run.
    DebugCardAnimationsStateView* debugCardAnimationsStateView_ = nullptr;
};

}  // namespace hearts
