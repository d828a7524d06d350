/*
 * Ties the game's screens into a tree of state machines: a root that swaps the lobby and in-game
 * machines as scenes load, and pushes the popup, store, prize box machines over them. Signals
 * climb from a screen to its machine and from there to the root, which turns them into game
 * requests, scene changes or store pushes, while commands go down as direct calls. LoadFields must
 * run before Initialize, because the wiring is decided by which references are set at that moment.
 * Initialize clears subscriptions_ before adding to it, so a repeated wiring does not answer a
 * signal twice.
 */
#include "screens/screen_machines.h"

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "debug/debug_state_machine.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/hearts_player_prefs.h"
#include "foundation/notification_manager.h"
#include "foundation/prefab_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "meta/game_souvenir_points_bar_screen.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "screens/game_end_screen.h"
#include "screens/in_game_tutorial_state.h"
#include "screens/lobby_screens.h"
#include "screens/pause_menu_screen.h"
#include "screens/popup_screens.h"
#include "screens/round_end_screen.h"
#include "screens/round_state.h"
#include "screens/score_state.h"
#include "screens/tutorial_intro_state.h"

namespace hearts {

// ---- lobby ----

void LobbyUIStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Ref("mainMenuState", mainMenuState_);
    reader.Ref("settingsMenuState", settingsMenuState_);
    reader.Ref("dailyLoginMenuState", dailyLoginMenuState_);
    reader.Ref("dailyGoalsState", dailyGoalsState_);
}

void LobbyUIStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    subscriptions_.Clear();
    // All lobby navigation starts from or returns to the main menu, so without it nothing in this
    // machine is wired.
    if (mainMenuState_ != nullptr) {
        // The request is only passed upwards; the root hands it to the game instance manager.
        subscriptions_ += mainMenuState_->OnPlayGameClicked.Add([this](const GameRequest& r) {
            if (OnPlayGameClicked.HasListeners()) {
                OnPlayGameClicked.Invoke(r);
            }
        });
        subscriptions_ +=
            mainMenuState_->OnPlayerLevelUp.Add([this](const PlayerLevelUpdatedData& data) {
                if (OnPlayerLevelUp.HasListeners()) {
                    OnPlayerLevelUp.Invoke(data);
                }
            });
        // Builds a click handler for a target screen. The returned lambda holds its own copies of
        // this and the target pointer, so it stays usable after this local has gone, and a null
        // target makes the click do nothing.
        auto replaceWith = [this](UIGameObjectState* state) {
            return [this, state]() {
                if (state != nullptr) {
                    AdvanceState(*state);
                }
            };
        };
        subscriptions_ += mainMenuState_->OnSettingsClicked.Add(replaceWith(settingsMenuState_));
        subscriptions_ += mainMenuState_->OnDailyClicked.Add(replaceWith(dailyLoginMenuState_));
        subscriptions_ += mainMenuState_->OnDailyGoalsClicked.Add(replaceWith(dailyGoalsState_));
        // This test guards the screen that raises the signal, while replaceWith guards the one it
        // leads to, so either end of a link may be absent.
        if (settingsMenuState_ != nullptr) {
            subscriptions_ += settingsMenuState_->OnCloseSettings.Add(replaceWith(mainMenuState_));
        }
        if (dailyLoginMenuState_ != nullptr) {
            subscriptions_ += dailyLoginMenuState_->OnCloseMenu.Add(replaceWith(mainMenuState_));
        }
        if (dailyGoalsState_ != nullptr) {
            subscriptions_ += dailyGoalsState_->OnClosure.Add(replaceWith(mainMenuState_));
        }
    }
}

void LobbyUIStateMachine::OnEnter() {
    UIGameObjectStateMachine::OnEnter();
    if (mainMenuState_ != nullptr) {
        // The main menu is the machine's first screen. The root later tests whether it is still
        // current before it calls OnStoreClosed.
        PushState(*mainMenuState_);
    }
}

// Called by the root once the store machine has been removed, and only while the main menu is the
// current lobby screen. The menu is still on the stack then, so it is moved in and not pushed
// again.
void LobbyUIStateMachine::OnStoreClosed() {
    if (mainMenuState_ != nullptr) {
        mainMenuState_->MoveIn();
    }
}

// ---- in game ----

void InGameStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Ref("hudState", hudState_);
    reader.Ref("roundState", roundState_);
    // The intro is pushed on OnTutorialStartCheck and closes on its continue button, while
    // tutorialState_ is pushed along with the HUD on each HUD check.
    reader.Ref("tutorialIntroState", tutorialIntroState_);
    reader.Ref("tutorialState", tutorialState_);
    reader.Ref("souvenirUnlockState", souvenirUnlockState_);
    reader.Ref("souvenirPointsBarState", souvenirPointsBarState_);
    reader.Ref("roundEndState", roundEndState_);
    reader.Ref("gameEndState", gameEndState_);
    reader.Ref("pauseMenuState", pauseMenuState_);
}

void InGameStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    subscriptions_.Clear();
    if (tutorialIntroState_ != nullptr) {
        subscriptions_ +=
            tutorialIntroState_->OnContinueClicked.Add([this]() { Close(*tutorialIntroState_); });
    }
    if (souvenirUnlockState_ != nullptr) {
        subscriptions_ += souvenirUnlockState_->OnCloseSouvenirUnlock.Add([this]() {
            if (IsStateActive(*souvenirUnlockState_)) {
                RemoveState(*souvenirUnlockState_);
            }
        });
    }
    // The game events live in this manager, so it has to exist before Initialize runs. Without it
    // only the two closing handlers above are wired, and the HUD, round, board and pause menu
    // signals stay unconnected.
    auto* games = GameInstanceManager::Instance();
    if (games == nullptr) {
        return;
    }
    // The souvenir handler below captures this reference, so the GameEvents object has to outlive
    // the subscriptions made here.
    GameEvents& events = games->GetGameEvents();
    subscriptions_ +=
        events.OnHUDCheck.Add([this](bool hud, bool pause) { OnHUDCheck(hud, pause); });
    subscriptions_ += events.OnRoundOverCheck.Add([this](bool show) { OnRoundOverCheck(show); });
    subscriptions_ += events.OnGameOverCheck.Add([this](bool show) { OnGameOverCheck(show); });
    subscriptions_ +=
        events.OnTutorialStartCheck.Add([this](bool show) { OnTutorialStartCheck(show); });
    if (hudState_ != nullptr) {
        subscriptions_ += hudState_->OnPauseMenuClicked.Add([this]() { OnPauseMenuClicked(); });
        subscriptions_ +=
            hudState_->OnStoreClicked.Add([this](const std::string& item) { OnOpenStore(item); });
        // The HUD's cues may come before or after the game's checks; a second
        // push of a board already shown changes nothing.
        subscriptions_ += hudState_->OnShowRoundEnd.Add([this]() {
            if (roundEndState_ != nullptr && roundEndState_->View() != nullptr) {
                PushState(*roundEndState_);
            }
        });
        subscriptions_ += hudState_->OnShowGameEnd.Add([this]() {
            if (gameEndState_ != nullptr && gameEndState_->View() != nullptr) {
                PushState(*gameEndState_);
            }
        });
    }
    if (roundState_ != nullptr) {
        // The round display opens and closes on its own signals: it is pushed when it asks to be
        // shown and removed when its animation ends.
        subscriptions_ += roundState_->OnShowRound.Add([this]() { PushState(*roundState_); });
        subscriptions_ += roundState_->OnRoundAnimationEnd.Add([this]() { Close(*roundState_); });
    }
    if (roundEndState_ != nullptr) {
        subscriptions_ += roundEndState_->OnCloseRound.Add([this]() { Close(*roundEndState_); });
        subscriptions_ += roundEndState_->OnStoreClicked.Add(
            [this](const std::string& itemId) { OnOpenStore(itemId); });
        // The board has closed; the souvenir screen answers the round's end
        // when its sequence is over, or the round goes on at once.
        subscriptions_ += roundEndState_->OnShowSouvenirUnlock.Add([this, &events]() {
            if (!ShowSouvenirUnlock()) {
                events.OnRoundEndContinue.Invoke();
            }
        });
    }
    if (gameEndState_ != nullptr) {
        subscriptions_ += gameEndState_->OnExitGame.Add([this]() { RaiseExitGame(); });
    }
    if (pauseMenuState_ != nullptr) {
        subscriptions_ +=
            pauseMenuState_->OnClosePauseMenu.Add([this]() { Close(*pauseMenuState_); });
        // Leaving from the pause menu takes the same path as leaving from the game-end screen, so
        // here too the root deletes the saved game before it loads the lobby.
        subscriptions_ += pauseMenuState_->OnExitGame.Add([this]() { RaiseExitGame(); });
    }
}

// Removes one given screen if it is active. A close signal from a screen that is no longer on the
// stack is ignored, so a repeated signal does no harm to the other screens.
void InGameStateMachine::Close(UIGameObjectState& state) {
    // The screen that closed goes, wherever it is on the stack: the HUD or
    // the points bar may have been pushed above it since it opened.
    if (IsStateActive(state)) {
        RemoveState(state);
    }
}

void InGameStateMachine::OnEnter() {
    UIGameObjectStateMachine::OnEnter();
    // The points bar goes in first and so lies beneath the screens pushed later. The HUD is not
    // pushed here; it waits for the game's OnHUDCheck.
    if (souvenirPointsBarState_ != nullptr) {
        PushState(*souvenirPointsBarState_);
    }
}

void InGameStateMachine::RaiseExitGame() {
    if (OnExitGame.HasListeners()) {
        OnExitGame.Invoke();
    }
}

// The two flags are not read: the event serves only as the cue to have both states on the stack.
// The tutorial state goes first, so on a first check the HUD ends up above it.
void InGameStateMachine::OnHUDCheck(bool, bool) {
    if (tutorialState_ != nullptr) {
        PushState(*tutorialState_);
    }
    if (hudState_ != nullptr) {
        PushState(*hudState_);
    }
}

// Tries to open the souvenir screen and tells the caller who must continue the round. True means
// the screen was pushed and will answer the round's end itself; false means nothing was opened and
// the caller has to raise OnRoundEndContinue, or the game would wait for an answer that does not
// come.
bool InGameStateMachine::ShowSouvenirUnlock() {
    auto* backend = BackendManager::Instance();
    auto* locations = LocationsManager::Instance();
    const LocationData* location =
        locations != nullptr ? locations->CurrentLocationData() : nullptr;
    // The order of the tests matters: the backend must be present and initialized before
    // Progression is used, and the location must be known before its LocationID is read.
    if (souvenirUnlockState_ == nullptr || souvenirUnlockState_->View() == nullptr ||
        backend == nullptr || !backend->Initialized() || location == nullptr ||
        IsStateActive(*souvenirUnlockState_) ||
        !backend->Progression().HasSouvenirsToUnlockForUI(location->LocationID)) {
        return false;
    }
    // The screen answers the round's end when its sequence is over.
    PushState(*souvenirUnlockState_);
    return true;
}

// Reacts only to a request to show; false hides nothing, since the board is removed through its
// own OnCloseRound signal. When the board has no view, this does what follows the board's closing:
// it offers the souvenirs first and continues the round only if there are none to show.
void InGameStateMachine::OnRoundOverCheck(bool show) {
    if (!show) {
        return;
    }
    if (roundEndState_ != nullptr && roundEndState_->View() != nullptr) {
        PushState(*roundEndState_);
        return;
    }
    DebugLogger::LogError(
        "InGameStateMachine: the round-end board is not loaded; the round goes on");
    if (ShowSouvenirUnlock()) {
        return;
    }
    if (auto* games = GameInstanceManager::Instance()) {
        games->GetGameEvents().OnRoundEndContinue.Invoke();
    }
}

void InGameStateMachine::OnGameOverCheck(bool show) {
    if (!show) {
        return;
    }
    if (gameEndState_ != nullptr && gameEndState_->View() != nullptr) {
        PushState(*gameEndState_);
        return;
    }
    // Without the screen the plain reward is taken, as its first button would.
    DebugLogger::LogError(
        "InGameStateMachine: the game-end screen is not loaded; the plain reward "
        "is taken");
    auto* games = GameInstanceManager::Instance();
    auto* backend = BackendManager::Instance();
    // If the game or the backend is unavailable, the reward is skipped but the exit below is still
    // raised, so the player is not left in a finished game with no screen.
    if (games != nullptr && games->CurrentGame() != nullptr && backend != nullptr &&
        backend->Initialized()) {
        // Placement is worked out for player index 0 from the total points, and the same value
        // then selects the XP gain and is reported with the reward.
        const int placement =
            HeartsGame::GetPlacement(0, games->CurrentGame()->GetPlayerTotalPoints());
        auto& progression = backend->Progression();
        progression.OnGameEndRewardSelected(progression.GetPlayerXpGainBeforeRV(placement),
                                            placement);
    }
    // The exit comes last because the root answers it by deleting the saved game and loading the
    // lobby, while the reward above still needs the current game's points.
    RaiseExitGame();
}

void InGameStateMachine::OnTutorialStartCheck(bool show) {
    if (show && tutorialIntroState_ != nullptr) {
        PushState(*tutorialIntroState_);
    }
}

void InGameStateMachine::OnPauseMenuClicked() {
    // The view is tested as well as the state, because a menu pushed without a view would give the
    // player no button to close it.
    if (pauseMenuState_ != nullptr && pauseMenuState_->View() != nullptr) {
        PushState(*pauseMenuState_);
        return;
    }
    // Without the menu the HUD must come back, as the menu's close would
    // bring it.
    DebugLogger::LogError("InGameStateMachine: the pause menu is not loaded");
    auto* games = GameInstanceManager::Instance();
    HeartsGame* game = games != nullptr ? games->CurrentGame() : nullptr;
    // A non-null game implies a non-null games, so the manager needs no test of its own here. This
    // machine listens to OnHUDCheck too, so raising it leads back to OnHUDCheck above, which
    // pushes the HUD.
    if (game != nullptr && games->GetGameEvents().OnHUDCheck.HasListeners()) {
        games->GetGameEvents().OnHUDCheck.Invoke(game->ShouldShowHUDUI(false),
                                                 game->ShouldShowPauseUI(false));
    }
}

// Maps an item id to the signal for its store, which the root answers by pushing the store
// machine. An id that matches none of the three is ignored, so a new item needs a branch here and
// a subscription in the root.
void InGameStateMachine::OnOpenStore(const std::string& itemId) {
    if (itemId == GoldenHandItem) {
        OnOpenGoldenHandStore.Invoke();
    } else if (itemId == PointsBlockerItem) {
        OnOpenPointsBlockerStore.Invoke();
    } else if (itemId == UndoItem) {
        OnOpenUndoStore.Invoke();
    }
}

// ---- popups ----

void PopupStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Ref("connectionState", connectionState_);
    reader.Ref("unlockGoldenHandState", unlockGoldenHandState_);
    reader.Ref("unlockPointsBlockerState", unlockPointsBlockerState_);
    reader.Ref("rateUsState", rateUsState_);
}

void PopupStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    subscriptions_.Clear();
    if (unlockGoldenHandState_ != nullptr) {
        // These three popups close in the same way: PopAndClose takes the popup off this machine's
        // stack and then reports the closing to the root.
        subscriptions_ += unlockGoldenHandState_->OnClosingPopup.Add([this]() { PopAndClose(); });
    }
    if (unlockPointsBlockerState_ != nullptr) {
        subscriptions_ +=
            unlockPointsBlockerState_->OnClosingPopup.Add([this]() { PopAndClose(); });
    }
    if (rateUsState_ != nullptr) {
        subscriptions_ += rateUsState_->OnClosingPopup.Add([this]() { PopAndClose(); });
    }
    if (connectionState_ != nullptr) {
        // This callback is a single slot that is assigned, not a signal that is added to, so
        // running Initialize again replaces it and subscriptions_ does not hold it. It only
        // reports the closing; the popup itself leaves the stack in ShowConnectionPopup when
        // isVisible is false.
        connectionState_->OnClosingPopup = [this]() {
            if (OnClosingPopup.HasListeners()) {
                OnClosingPopup.Invoke();
            }
        };
    }
}

void PopupStateMachine::PopAndClose() {
    // The popup must go before the signal is raised, since the root answers OnClosingPopup by
    // removing this whole machine. In the other order the pop would run on a machine already taken
    // off the root's stack.
    PopState();
    if (OnClosingPopup.HasListeners()) {
        OnClosingPopup.Invoke();
    }
}

// Like the two methods after it, this is called through the root's OpenPopup, which has pushed
// this machine just before.
void PopupStateMachine::OnShowUnlockGoldenHand() {
    if (unlockGoldenHandState_ != nullptr) {
        PushState(*unlockGoldenHandState_);
    }
}

void PopupStateMachine::OnShowUnlockPointsBlocker() {
    if (unlockPointsBlockerState_ != nullptr) {
        PushState(*unlockPointsBlockerState_);
    }
}

void PopupStateMachine::OnShowRateUs() {
    if (rateUsState_ != nullptr) {
        PushState(*rateUsState_);
    }
}

void PopupStateMachine::ShowConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                                            const std::string& title, const std::string& message,
                                            std::function<void(bool)> onUserSubmit) {
    if (connectionState_ == nullptr) {
        return;
    }
    // The popup receives its type, texts and answer callback before it is pushed, so they are
    // already set when the state is entered.
    connectionState_->ShowConnectionPopup(isVisible, popupType, title, message,
                                          std::move(onUserSubmit));
    if (isVisible) {
        PushState(*connectionState_);
    } else {
        // Hiding names the state instead of popping the top, so another popup lying above it is
        // not taken by mistake.
        RemoveState(*connectionState_);
    }
}

// ---- root ----

void AppUIStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Ref("lobbyStateMachine", lobbyStateMachine_);
    reader.Ref("inGameStateMachine", inGameStateMachine_);
    reader.Ref("popupStateMachine", popupStateMachine_);
    reader.Ref("storeStateMachine", storeStateMachine_);
    reader.Ref("prizeBoxStateMachine", prizeBoxStateMachine_);
    reader.Ref("debugStateMachine", debugStateMachine_);
}

void AppUIStateMachine::Initialize() {
    // A machine that already has a state keeps its stack and its live subscriptions; going on
    // would clear them and wire everything afresh.
    if (HasState()) {
        return;  // the start-up may have needed the popups early
    }
    UIGameObjectStateMachine::Initialize();
    // The root has to survive scene changes, because it is the one that swaps the lobby and
    // in-game machines when the next scene has loaded.
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    subscriptions_.Clear();
    // Shared by the lobby and the debug buttons. It looks the manager up at each click and
    // captures nothing, so the manager need not exist yet when the wiring is done.
    auto requestGame = [](const GameRequest& request) {
        if (auto* games = GameInstanceManager::Instance()) {
            games->RequestGame(request);
        }
    };
    if (lobbyStateMachine_ != nullptr) {
        subscriptions_ += lobbyStateMachine_->OnPlayGameClicked.Add(requestGame);
        subscriptions_ += lobbyStateMachine_->OnPlayerLevelUp.Add(
            [this](const PlayerLevelUpdatedData& data) { OnPlayerLevelUp(data); });
    }
    if (inGameStateMachine_ != nullptr) {
        // Leaving a game deletes its save before the lobby is requested. Each manager is tested
        // separately, so the lobby still loads if the game manager is absent.
        subscriptions_ += inGameStateMachine_->OnExitGame.Add([]() {
            if (auto* games = GameInstanceManager::Instance()) {
                games->DeleteSaveGame();
            }
            if (auto* transitions = SceneTransitionManager::Instance()) {
                transitions->LoadNextScene(SceneEnums::Scenes::Lobby);
            }
        });
        subscriptions_ += inGameStateMachine_->OnOpenGoldenHandStore.Add(
            [this]() { PushStore(&StoreStateMachine::PushGoldenHandStoreState); });
        subscriptions_ += inGameStateMachine_->OnOpenPointsBlockerStore.Add(
            [this]() { PushStore(&StoreStateMachine::PushPointsBlockerStoreState); });
        subscriptions_ += inGameStateMachine_->OnOpenUndoStore.Add(
            [this]() { PushStore(&StoreStateMachine::PushUndoStoreState); });
    }
    // A close event removes the machine that closed, wherever it stands;
    // popping whatever is on top could drop the scene's own machine.
    auto removeMachine = [this](UIGameObjectState* machine) {
        return [this, machine]() {
            if (machine != nullptr) {
                RemoveState(*machine);
            }
        };
    };
    if (popupStateMachine_ != nullptr) {
        subscriptions_ += popupStateMachine_->OnClosingPopup.Add(removeMachine(popupStateMachine_));
    }
    if (storeStateMachine_ != nullptr) {
        // The store does not use removeMachine because its closing has a second step: if the lobby
        // is showing its main menu, that menu must be moved back in. In any other situation the
        // removal is all that happens.
        subscriptions_ += storeStateMachine_->OnAllStoresClosed.Add([this]() {
            RemoveState(*storeStateMachine_);
            if (lobbyStateMachine_ != nullptr &&
                lobbyStateMachine_->GetMainMenuState() != nullptr &&
                lobbyStateMachine_->IsCurrent(*lobbyStateMachine_->GetMainMenuState())) {
                lobbyStateMachine_->OnStoreClosed();
            }
        });
    }
    if (prizeBoxStateMachine_ != nullptr) {
        subscriptions_ +=
            prizeBoxStateMachine_->OnPrizeBoxCollected.Add(removeMachine(prizeBoxStateMachine_));
    }
    if (debugStateMachine_ != nullptr) {
        // The debug buttons feed the same handlers as the real ones, so a change to requestGame,
        // PushStore or the popup methods affects both.
        subscriptions_ += debugStateMachine_->OnPlayGameClicked.Add(requestGame);
        subscriptions_ += debugStateMachine_->OnTutorialGameClicked.Add(requestGame);
        subscriptions_ += debugStateMachine_->OnAutoGameClicked.Add(requestGame);
        subscriptions_ += debugStateMachine_->OnGoldenHandStoreClicked.Add(
            [this]() { PushStore(&StoreStateMachine::PushGoldenHandStoreState); });
        subscriptions_ += debugStateMachine_->OnPointsBlockerStoreClicked.Add(
            [this]() { PushStore(&StoreStateMachine::PushPointsBlockerStoreState); });
        subscriptions_ += debugStateMachine_->OnUndoStoreClicked.Add(
            [this]() { PushStore(&StoreStateMachine::PushUndoStoreState); });
        subscriptions_ += debugStateMachine_->OnPopupRateUsClicked.Add([this]() { ShowRateUs(); });
        subscriptions_ +=
            debugStateMachine_->OnUnlockGoldenHandClicked.Add([this]() { ShowUnlockGoldenHand(); });
        subscriptions_ += debugStateMachine_->OnUnlockPointsBlockerClicked.Add(
            [this]() { ShowUnlockPointsBlocker(); });
        subscriptions_ +=
            debugStateMachine_->OnCloseDebugStateMachine.Add(removeMachine(debugStateMachine_));
        subscriptions_ += debugStateMachine_->OnDebugGetReward.Add(
            [this](const std::vector<UIPrizeBoxReward>& rewards) { ShowPrizeBoxReward(rewards); });
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<OpenPrizeBoxEventArgs>(
        &NotificationManager::OpenPrizeBoxEvent(), this,
        platform::ActionKey::Of(this, &AppUIStateMachine::ShowPrizeBoxOpening),
        [this](const void*, const OpenPrizeBoxEventArgs& args) { ShowPrizeBoxOpening(args); });
    subscriptions_ += NotificationManager::RegisterObserverToEvent<OpenPrizeBoxEventArgs>(
        &NotificationManager::OpenPrizeBoxDebugEvent(), this,
        platform::ActionKey::Of(this, &AppUIStateMachine::ShowPrizeBoxOpeningDebug),
        [this](const void*, const OpenPrizeBoxEventArgs& args) { ShowPrizeBoxOpeningDebug(args); });
    // The scene signals and the connection popup signal below are reached through static
    // functions, so subscribing does not depend on a manager instance being present.
    subscriptions_ += SceneTransitionManager::OnSceneLoaded().Add(
        [this](SceneEnums::Scenes s) { OnSceneLoaded(s); });
    subscriptions_ += SceneTransitionManager::OnSceneUnloaded().Add(
        [this](SceneEnums::Scenes s) { OnSceneUnloaded(s); });
    subscriptions_ += SceneTransitionManager::OnLoadPrefabs().Add(
        [this](SceneEnums::Scenes s) { OnLoadPrefabs(s); });
    subscriptions_ += SceneTransitionManager::OnUnloadPrefabs().Add(
        [this](SceneEnums::Scenes s) { OnUnloadPrefabs(s); });
    subscriptions_ += BackendManager::OnSetConnectionPopup().Add(
        [this](bool visible, ConnectionPopupType type, const std::string& title,
               const std::string& message, const std::function<void(bool)>& answer) {
            OnSetConnectionPopup(visible, type, title, message, answer);
        });
}

void AppUIStateMachine::Update(float deltaTime) {
    // Nothing is updated until the machine has a state, so frames that come before Initialize are
    // harmless.
    if (HasState()) {
        UpdateStateMachine(deltaTime);
    }
}

// Unloads the views of the machines on the stack now, whichever scene is going. A machine popped
// earlier is not reached, so this has to run before OnSceneUnloaded pops.
void AppUIStateMachine::OnUnloadPrefabs(SceneEnums::Scenes) {
    for (UIGameObjectState* child : States()) {
        if (child != nullptr) {
            child->UnloadCanvasView(true);
        }
    }
}

void AppUIStateMachine::OnSceneUnloaded(SceneEnums::Scenes) {
    PopState();
}

// Loads the views of the machine that belongs to the scene. Popups, the store and the prize box
// are loaded for every scene, since they can be opened from the lobby and from a game alike.
void AppUIStateMachine::OnLoadPrefabs(SceneEnums::Scenes scene) {
    if (scene == SceneEnums::Scenes::Lobby && lobbyStateMachine_ != nullptr) {
        lobbyStateMachine_->LoadCanvasView(true);
    } else if (scene == SceneEnums::Scenes::Game && inGameStateMachine_ != nullptr) {
        inGameStateMachine_->LoadCanvasView(true);
    }
    // The casts give the braced list one element type; three different pointer types would not let
    // the loop deduce it.
    for (UIGameObjectState* machine : {static_cast<UIGameObjectState*>(popupStateMachine_),
                                       static_cast<UIGameObjectState*>(storeStateMachine_),
                                       static_cast<UIGameObjectState*>(prizeBoxStateMachine_)}) {
        if (machine != nullptr) {
            machine->LoadCanvasView(true);
        }
    }
}

// Gets the popups on screen during start-up without waiting for the usual prefab loading. It does
// nothing if the connection popup already has its view, so it can be called repeatedly.
void AppUIStateMachine::LoadPopupViewsNow() {
    auto* prefabs = PrefabManager::Instance();
    if (popupStateMachine_ == nullptr || prefabs == nullptr ||
        popupStateMachine_->GetConnectionState() == nullptr ||
        popupStateMachine_->GetConnectionState()->View() != nullptr) {
        return;
    }
    popupStateMachine_->LoadCanvasView(true);
    auto& queue = prefabs->PrefabRequests();
    // Serves the whole queue at once in first-in, first-out order, including requests that were
    // waiting before this call. Each request is moved out and popped before its callback runs, so
    // a callback may queue more prefabs, and the loop serves those too.
    while (!queue.empty()) {
        PrefabRequest request = std::move(queue.front());
        queue.pop();
        platform::GameObject* object =
            prefabs->RequestPrefabImmediate(request.PrefabType, request.Position, request.Rotation);
        if (request.InitializeMethod) {
            request.InitializeMethod(object);
        }
    }
}

// Swaps in the scene's machine first and tells the listeners afterwards, so they find the new
// machine in place. A scene other than these two changes no machine, but the listeners are still
// told.
void AppUIStateMachine::OnSceneLoaded(SceneEnums::Scenes scene) {
    if (scene == SceneEnums::Scenes::Lobby && lobbyStateMachine_ != nullptr) {
        AdvanceState(*lobbyStateMachine_);
    } else if (scene == SceneEnums::Scenes::Game && inGameStateMachine_ != nullptr) {
        AdvanceState(*inGameStateMachine_);
    }
    if (OnUIChangePostSceneLoad().HasListeners()) {
        OnUIChangePostSceneLoad().Invoke(scene);
    }
}

// Shows at most one popup for a level-up, in fixed priority: golden hand, then points blocker,
// then the rating request. The unlock popups ignore the rating block. If one level unlocks both
// power-ups, only the golden hand popup appears.
void AppUIStateMachine::OnPlayerLevelUp(const PlayerLevelUpdatedData& data) {
    // Rating or disliking ends the requests for good, and so does the third refusal: with a count
    // of 2 the player is still asked, with 3 no longer.
    bool blocked = HeartsPlayerPrefs::HasRated() || HeartsPlayerPrefs::HasDisliked() ||
                   HeartsPlayerPrefs::DeclinedToRateCount() > 2;
    if (!blocked) {
        auto* backend = BackendManager::Instance();
        // Without a ready backend the level counts as 0, which blocks the request for any positive
        // threshold. The threshold itself passes: if levelToShowRateUs were 5, level 4 would be
        // blocked and level 5 would not.
        const int level = backend != nullptr && backend->Initialized()
                              ? backend->Progression().GetPlayerLevel()
                              : 0;
        blocked = level < levelToShowRateUs;
    }
    auto* games = GameInstanceManager::Instance();
    // The list of unlocked power-ups may be absent, which counts as nothing unlocked.
    const auto unlocked = [&data](const std::string& id) {
        if (!data.UnlockedPowerUps) {
            return false;
        }
        for (const auto& p : *data.UnlockedPowerUps) {
            if (p == id) {
                return true;
            }
        }
        return false;
    };
    if (games != nullptr && unlocked(games->GoldenHandPowerUpData().PowerupID)) {
        ShowUnlockGoldenHand();
        return;
    }
    if (games != nullptr && unlocked(games->PointsBlockerPowerUpData().PowerupID)) {
        ShowUnlockPointsBlocker();
        return;
    }
    if (!blocked) {
        ShowRateUs();
    }
}

// Opens one popup inside the popup machine. If that machine is already current the request is
// dropped, not queued, so an unlock or rating popup does not cover one the player is still
// answering.
void AppUIStateMachine::OpenPopup(const std::function<void(PopupStateMachine&)>& show) {
    if (popupStateMachine_ == nullptr || IsCurrent(*popupStateMachine_)) {
        return;
    }
    // The machine goes on the root's stack before the popup goes on the machine's own stack, so
    // the popup is pushed into a machine that has already been entered.
    PushState(*popupStateMachine_);
    show(*popupStateMachine_);
}

void AppUIStateMachine::ShowUnlockGoldenHand() {
    OpenPopup([](PopupStateMachine& popups) { popups.OnShowUnlockGoldenHand(); });
}

void AppUIStateMachine::ShowUnlockPointsBlocker() {
    OpenPopup([](PopupStateMachine& popups) { popups.OnShowUnlockPointsBlocker(); });
}

void AppUIStateMachine::ShowRateUs() {
    OpenPopup([](PopupStateMachine& popups) { popups.OnShowRateUs(); });
}

// The member pointer chooses which store to open, so all store buttons share the null test and the
// order: first the machine, then the store inside it.
void AppUIStateMachine::PushStore(void (StoreStateMachine::*push)()) {
    if (storeStateMachine_ != nullptr) {
        PushState(*storeStateMachine_);
        (storeStateMachine_->*push)();
    }
}

void AppUIStateMachine::ShowPrizeBoxOpening(const OpenPrizeBoxEventArgs& args) {
    if (prizeBoxStateMachine_ != nullptr) {
        PushState(*prizeBoxStateMachine_);
        prizeBoxStateMachine_->PushPrizeBoxState(args);
        // The box state is pushed before the box is requested, so a screen is there to receive the
        // result.
        prizeBoxStateMachine_->RequestPrizeBox(args.PrizeBoxType);
    }
}

// Shows the box state without requesting a box. On the debug path the reward can be supplied
// separately through ShowPrizeBoxReward.
void AppUIStateMachine::ShowPrizeBoxOpeningDebug(const OpenPrizeBoxEventArgs& args) {
    if (prizeBoxStateMachine_ != nullptr) {
        PushState(*prizeBoxStateMachine_);
        prizeBoxStateMachine_->PushPrizeBoxState(args);
    }
}

void AppUIStateMachine::ShowPrizeBoxReward(const std::vector<UIPrizeBoxReward>& rewards) {
    if (prizeBoxStateMachine_ == nullptr) {
        return;
    }
    // A canned reward goes on the box already showing, if one is.
    if (!IsStateActive(*prizeBoxStateMachine_)) {
        PushState(*prizeBoxStateMachine_);
    }
    // Runs in both cases, whether the machine was just pushed or was already active.
    prizeBoxStateMachine_->GetPrizeBoxReward(rewards);
}

// Does not go through OpenPopup, so a connection message appears even when another popup is
// already current. Showing works from the outside in, machine first and then popup; hiding runs in
// reverse, so the popup leaves its machine before the machine leaves the root.
void AppUIStateMachine::OnSetConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                                             const std::string& title, const std::string& message,
                                             std::function<void(bool)> onUserSubmit) {
    if (popupStateMachine_ == nullptr) {
        return;
    }
    if (isVisible) {
        PushState(*popupStateMachine_);
        popupStateMachine_->ShowConnectionPopup(true, popupType, title, message,
                                                std::move(onUserSubmit));
    } else {
        popupStateMachine_->ShowConnectionPopup(false, popupType, title, message,
                                                std::move(onUserSubmit));
        RemoveState(*popupStateMachine_);
    }
}

}  // namespace hearts
