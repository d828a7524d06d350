/*
 * Declares the UI's four state machines and what they offer one another. The root receives scene,
 * prefab and level-up notifications and holds its child machines as pointers. A child asks for
 * something outside its own screens by raising an event, as the table does with OnOpenUndoStore,
 * so it needs no pointer to the store. Outside code goes the other way, from the root's getters to
 * a machine and from there to one of its states. All these pointers start as null, so a getter
 * called before the fields are set returns null.
 */
#pragma once
// The screen machines: the root that switches the scene machines as scenes
// change and routes what screens ask for, and under it the lobby's, the
// table's and the popups' machines.
#include <functional>
#include <string>
#include <vector>

#include "backend/playfab_bridge.h"
#include "foundation/game_object_state.h"
#include "foundation/scene_enums.h"
#include "platform/core/event.h"

namespace hearts {

// Only pointers and references to these types appear below, so their names are enough here. Code
// that calls through one of the getters has to include the full definition itself.
class ConnectionState;
class GameSouvenirPointsBarState;
class SouvenirUnlockState;
class DailyGoalsState;
class DailyLoginMenuState;
class DebugStateMachine;
class EndGameScreenState;
class GameRequest;
class InGameTutorialState;
class MainMenuState;
class PauseMenuState;
class PlayerLevelUpdatedData;
class PrizeBoxStateMachine;
class RateUsState;
class RoundEndState;
class RoundState;
class ScoreState;
class SettingsMenuState;
class StoreStateMachine;
class TutorialIntroState;
class UnlockGoldenHandState;
class UnlockPointsBlockerState;
struct OpenPrizeBoxEventArgs;
struct UIPrizeBoxReward;

// Holds its states as raw pointers. The implicit destructor does not delete them, so their
// lifetime has to be managed elsewhere.
class LobbyUIStateMachine : public UIGameObjectStateMachine {
public:
    // The payloads of both events are passed by reference. A listener that needs one after its
    // call returns has to copy what it uses.
    platform::Event<const GameRequest&> OnPlayGameClicked;
    platform::Event<const PlayerLevelUpdatedData&> OnPlayerLevelUp;

    void Initialize() override;
    void OnEnter() override;
    void OnStoreClosed();

    // Only these two states can be reached from outside. The daily login and daily goals states
    // have no getter and stay the machine's own business.
    MainMenuState* GetMainMenuState() const { return mainMenuState_; }
    SettingsMenuState* GetSettingsMenuState() const { return settingsMenuState_; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    MainMenuState* mainMenuState_ = nullptr;
    SettingsMenuState* settingsMenuState_ = nullptr;
    DailyLoginMenuState* dailyLoginMenuState_ = nullptr;
    DailyGoalsState* dailyGoalsState_ = nullptr;
    // Declared last, so it is destroyed before the pointers and events above it. Keep it last when
    // adding members.
    platform::SubscriptionSet subscriptions_;
};

// The table's screens. Where a board is not there (its view did not load),
// the check that would show it is answered here as the board would answer
// it, so a game still runs to its end and back to the lobby.
class InGameStateMachine : public UIGameObjectStateMachine {
public:
    // OnOpenStore takes its id as a std::string, so comparing that with one of these constants
    // compares text. Comparing two const char pointers would compare addresses instead.
    static constexpr const char* GoldenHandItem = "Consumable.GoldenHand";
    // The id's text has no "s" after "Point", unlike the constant's name, so use the constant
    // rather than spelling the id out again.
    static constexpr const char* PointsBlockerItem = "Consumable.PointBlocker";
    static constexpr const char* UndoItem = "Consumable.Undo";

    // None of the four events carries an argument: which event is raised is the whole message. The
    // three store events pair up with the three item ids above, so a new item with its own store
    // page needs an event as well as an id.
    platform::Event<> OnExitGame;
    platform::Event<> OnOpenGoldenHandStore;
    platform::Event<> OnOpenPointsBlockerStore;
    platform::Event<> OnOpenUndoStore;

    void Initialize() override;
    void OnEnter() override;
    // The two flags are separate, so the HUD can be asked for without the pause UI and the other
    // way round.
    void OnHUDCheck(bool shouldShowHUDUI, bool shouldShowPauseUI);
    void OnRoundOverCheck(bool show);
    void OnGameOverCheck(bool show);
    void OnTutorialStartCheck(bool show);
    void OnOpenStore(const std::string& itemId);
    // The HUD's pause button, once it has moved out: the pause menu's push.
    void OnPauseMenuClicked();

    // These getters are const, yet they return mutable states: the const protects the stored
    // pointer and not the object behind it.
    ScoreState* GetHUDState() const { return hudState_; }
    RoundState* GetRoundState() const { return roundState_; }
    RoundEndState* GetRoundEndState() const { return roundEndState_; }
    EndGameScreenState* GetGameEndState() const { return gameEndState_; }
    PauseMenuState* GetPauseMenuState() const { return pauseMenuState_; }

    TutorialIntroState* GetTutorialIntroState() const { return tutorialIntroState_; }
    InGameTutorialState* GetTutorialState() const { return tutorialState_; }

    SouvenirUnlockState* GetSouvenirUnlockState() const { return souvenirUnlockState_; }
    GameSouvenirPointsBarState* GetSouvenirPointsBarState() const {
        return souvenirPointsBarState_;
    }
    void LoadFields(platform::FieldReader& reader) override;

private:
    // A souvenir owed at the current location is chosen before the round goes on.
    bool ShowSouvenirUnlock();
    void RaiseExitGame();
    // Takes a reference, so a caller starting from one of the pointers below must know that it is
    // not null before it dereferences it.
    void Close(UIGameObjectState& state);

    TutorialIntroState* tutorialIntroState_ = nullptr;
    InGameTutorialState* tutorialState_ = nullptr;
    ScoreState* hudState_ = nullptr;
    RoundState* roundState_ = nullptr;
    SouvenirUnlockState* souvenirUnlockState_ = nullptr;
    GameSouvenirPointsBarState* souvenirPointsBarState_ = nullptr;
    RoundEndState* roundEndState_ = nullptr;
    EndGameScreenState* gameEndState_ = nullptr;
    PauseMenuState* pauseMenuState_ = nullptr;
    platform::SubscriptionSet subscriptions_;
};

// The connection and rate-us states are exposed through getters, while the two unlock states can
// be shown only through this machine's methods.
class PopupStateMachine : public UIGameObjectStateMachine {
public:
    platform::Event<> OnClosingPopup;

    void Initialize() override;
    void OnShowUnlockGoldenHand();
    void OnShowUnlockPointsBlocker();
    void OnShowRateUs();
    // One method serves both showing and hiding, chosen by isVisible. The callback is taken by
    // value and may be empty. Calling an empty std::function throws, so it has to be tested before
    // it is called with the player's answer.
    void ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                             const std::string& title, const std::string& message,
                             std::function<void(bool)> onUserSubmit);

    ConnectionState* GetConnectionState() const { return connectionState_; }
    RateUsState* GetRateUsState() const { return rateUsState_; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void PopAndClose();

    ConnectionState* connectionState_ = nullptr;
    UnlockGoldenHandState* unlockGoldenHandState_ = nullptr;
    UnlockPointsBlockerState* unlockPointsBlockerState_ = nullptr;
    RateUsState* rateUsState_ = nullptr;
    platform::SubscriptionSet subscriptions_;
};

class AppUIStateMachine : public UIGameObjectStateMachine {
public:
    static constexpr int levelToShowRateUs = 4;
    static constexpr int maxDeclineToRateCount = 3;

    // Returns the very event that AppUIEvents owns, so a listener added under either name hears
    // what is raised under the other. Code that knows only AppUIEvents does not need this header.
    static platform::Event<SceneEnums::Scenes>& OnUIChangePostSceneLoad() {
        return AppUIEvents::OnUIChangePostSceneLoad();
    }

    // The three machines above keep the base class's answer. The root overrides it with false, so
    // it does not start out disabled.
    bool IsInitiallyDisabled() const override { return false; }
    void Initialize() override;

    void OnSceneLoaded(SceneEnums::Scenes scene);
    void OnSceneUnloaded(SceneEnums::Scenes scene);
    void OnLoadPrefabs(SceneEnums::Scenes scene);
    void OnUnloadPrefabs(SceneEnums::Scenes scene);
    // Has the signature of the lobby machine's OnPlayerLevelUp event, so it can be added there as
    // a listener directly.
    void OnPlayerLevelUp(const PlayerLevelUpdatedData& data);
    void ShowUnlockGoldenHand();
    void ShowUnlockPointsBlocker();
    void ShowRateUs();
    void ShowPrizeBoxOpening(const OpenPrizeBoxEventArgs& args);
    void ShowPrizeBoxOpeningDebug(const OpenPrizeBoxEventArgs& args);
    // The element type is only forward declared here. That is enough for the reference, but a
    // caller that builds the vector needs the complete type.
    void ShowPrizeBoxReward(const std::vector<UIPrizeBoxReward>& rewards);
    // The parameters match those of PopupStateMachine::ShowConnectionPopup one for one, so a
    // change to either list has to be made in both.
    void OnSetConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                              const std::string& title, const std::string& message,
                              std::function<void(bool)> onUserSubmit);
    // Loads the popups' views at once, outside any scene change: the boot
    // scene has none, and a login that keeps failing must ask the player.
    void LoadPopupViewsNow();

    LobbyUIStateMachine* GetLobbyStateMachine() const { return lobbyStateMachine_; }
    InGameStateMachine* GetInGameStateMachine() const { return inGameStateMachine_; }
    PopupStateMachine* GetPopupStateMachine() const { return popupStateMachine_; }
    StoreStateMachine* GetStoreStateMachine() const { return storeStateMachine_; }
    DebugStateMachine* GetDebugStateMachine() const { return debugStateMachine_; }
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    // The callback receives the popup machine by reference, so it can call a method such as
    // OnShowRateUs without a null test of its own.
    void OpenPopup(const std::function<void(PopupStateMachine&)>& show);
    // The argument is a pointer to a StoreStateMachine method that takes nothing and returns
    // nothing. Calling it needs an object, so storeStateMachine_ has to be set by then.
    void PushStore(void (StoreStateMachine::*push)());

    LobbyUIStateMachine* lobbyStateMachine_ = nullptr;
    InGameStateMachine* inGameStateMachine_ = nullptr;
    PopupStateMachine* popupStateMachine_ = nullptr;
    StoreStateMachine* storeStateMachine_ = nullptr;
    // The one child machine without a getter: outside code has to go through the root's own
    // methods to reach it.
    PrizeBoxStateMachine* prizeBoxStateMachine_ = nullptr;
    DebugStateMachine* debugStateMachine_ = nullptr;
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
