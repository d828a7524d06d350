/*
 * Runs the start-up as one coroutine, which Awake launches after it has looked for saved games.
 * InitializationRoutine works through the managers in order, with waits between them that end once
 * a manager reports itself initialised. WaitForBackend is the step without a time limit: it shares
 * the login counters and the player's answer with popup callbacks through members, and sets
 * offline_ when the player gives up on the connection. The end of the routine reads that flag, the
 * player's flags and the saved files to choose between a new game, a resumed game and the lobby.
 */
#include "screens/intro_controller.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "backend/backend_manager.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/prefab_manager.h"
#include "foundation/quality_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/hearts_data_model.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "platform/engine/object_template.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "screens/screen_machines.h"
#include "services/analytics_manager.h"
#include "services/sdk_bridges.h"
#include "services/variable_manager.h"

namespace hearts {

void IntroController::LoadFields(platform::FieldReader& reader) {
    reader.Ref("variableManager", variableManager_);
    reader.Ref("analyticsManager", analyticsManager_);
    reader.Ref("sceneTransitionManager", sceneTransitionManager_);
    reader.Ref("gameInstanceManager", gameInstanceManager_);
    reader.Ref("backendManager", backendManager_);
    reader.Ref("pushNotificationManager", pushNotificationManager_);
    reader.Ref("appUIStateMachine", appUIStateMachine_);
    reader.Ref("locationsManager", locationsManager_);
    reader.Ref("goalManager", goalManager_);
    reader.Ref("qualityManager", qualityManager_);
    reader.Ref("resourceManager", resourceManager_);
    reader.Ref("audioManager", audioManager_);
    reader.Asset("gameOneHeartsData", gameOneHeartsData_);
    reader.Asset("gameTwoHeartsData", gameTwoHeartsData_);
}

void IntroController::Awake() {
    platform::Log::Info("Bundle version: " + platform::Application::Version());
    // The saved games are listed before a manager has run, so the choice at the end of
    // InitializationRoutine rests on what was there at launch.
    saveFilesDetected_ = JsonLogger::GetLogs(GameInstanceManager::SaveFileName);
    StartRoutine(InitializationRoutine());
}

platform::Routine IntroController::WaitForBackend() {
    // The request layer retries a failed login for ever, raising its
    // retrying popup before each new attempt. After a few of them the player
    // is asked: retry keeps waiting, cancel plays offline on the packaged data.
    // The routine keeps its state in members: its frame holds nothing that
    // a callback could outlive.
    loginRetries_ = 0;
    // The listener also hears the Failure popup raised further down; the type test keeps that one
    // out of the count.
    loginRetrying_ = BackendManager::OnSetConnectionPopup().Add(
        [this](bool visible, ConnectionPopupType type, const std::string&, const std::string&,
               const std::function<void(bool)>&) {
            if (visible && type == ConnectionPopupType::Retrying) {
                ++loginRetries_;
            }
        });
    // askAfter_ is a moving threshold. The first question comes at retry 3; if the player chooses
    // to retry while the count stands at 4, the next question comes at 7.
    askAfter_ = LoginRetriesBeforeAsking;
    for (;;) {
        co_await platform::WaitUntil(
            [this]() { return backendManager_->Initialized() || loginRetries_ >= askAfter_; });
        if (backendManager_->Initialized()) {
            break;
        }
        // The popups need the template manager and the screen machines
        // before their turn in the order; both start only once.
        resourceManager_->Initialize();
        if (appUIStateMachine_ != nullptr) {
            appUIStateMachine_->Initialize();
            appUIStateMachine_->LoadPopupViewsNow();
        }
        // -1 stands for no answer yet, 0 for playing offline and 1 for trying again. It is reset
        // before the popup is raised, or the answer to an earlier question would end the wait
        // below at once.
        playerAnswer_ = -1;
        // The popup may still hold the callback when the controller is gone; through a weak
        // reference a late answer then does nothing.
        platform::WeakRef<IntroController> self(this);
        BackendManager::OnSetConnectionPopup().Invoke(true, ConnectionPopupType::Failure,
                                                      BackendManager::LoginAPIAction, std::string(),
                                                      [self](bool retry) {
                                                          if (auto* intro = self.Get()) {
                                                              intro->playerAnswer_ = retry ? 1 : 0;
                                                          }
                                                      });
        // A login that succeeds while the question is open also ends the wait, and it wins over
        // the answer, because the connection is tested first below.
        co_await platform::WaitUntil(
            [this]() { return playerAnswer_ >= 0 || backendManager_->Initialized(); });
        if (backendManager_->Initialized()) {
            break;
        }
        if (playerAnswer_ == 0) {
            platform::Log::Warning(
                "InitializationRoutine: the back end is unreachable; playing offline");
            backendManager_->UseOfflineData();
            offline_ = true;
            break;
        }
        askAfter_ = loginRetries_ + LoginRetriesBeforeAsking;
    }
    // Assigning an empty subscription drops the listener, so later popups no longer reach the
    // counter.
    loginRetrying_ = platform::Subscription();
}

platform::Routine IntroController::InitializationRoutine() {
    using platform::WaitUntil;
    // These managers are used below without a null test, so a missing one ends the start-up here.
    // The push, UI and goal managers are not in the test because the routine skips them when they
    // are not set.
    if (variableManager_ == nullptr || analyticsManager_ == nullptr ||
        sceneTransitionManager_ == nullptr || gameInstanceManager_ == nullptr ||
        backendManager_ == nullptr || locationsManager_ == nullptr || qualityManager_ == nullptr ||
        resourceManager_ == nullptr || audioManager_ == nullptr) {
        platform::Log::Error("IntroController: a manager of the start-up is not set");
        co_return;
    }
    variableManager_->Initialize();
    analyticsManager_->Initialize();
    co_await WaitUntil(
        [this]() { return analyticsManager_->Initialized() && variableManager_->Initialized(); });
    sceneTransitionManager_->Initialize();
    co_await WaitUntil([this]() { return sceneTransitionManager_->Initialized(); });
    gameInstanceManager_->Initialize();
    co_await WaitUntil([this]() { return gameInstanceManager_->Initialized(); });
    backendManager_->Initialize();
    co_await WaitForBackend();
    if (pushNotificationManager_ != nullptr) {
        pushNotificationManager_->Initialize();
        co_await WaitUntil([this]() { return pushNotificationManager_->Initialized(); });
    }
    if (appUIStateMachine_ != nullptr) {
        appUIStateMachine_->Initialize();
    }
    locationsManager_->Initialize();
    co_await WaitUntil([this]() { return locationsManager_->Initialized(); });
    if (goalManager_ != nullptr) {
        goalManager_->Initialize();
    }
    qualityManager_->Initialize();
    co_await WaitUntil([this]() { return qualityManager_->Initialized(); });
    resourceManager_->Initialize();
    co_await WaitUntil([this]() { return resourceManager_->Initialized(); });
    audioManager_->Initialize();
    co_await WaitUntil([this]() { return audioManager_->Initialized(); });

    UserFlagsData* flags = backendManager_->UserData().UserFlagsData.get();
    if (offline_ || flags == nullptr) {
        // Offline there is no player record to decide by: a normal game.
        if (const auto& normal = gameInstanceManager_->HeartsLocalGameData()) {
            // The packaged game is shared and constant, so the request carries a clone of its own.
            gameInstanceManager_->RequestGame(GameRequest(Cloner::Clone(*normal->Model())));
        }
        platform::Log::Info("InitializationRoutine: done");
        co_return;
    }
    if (!flags->TutorialStarted()) {
        flags->SetTutorialStarted(true);
        // The lobby's OnEnter logs the completed launch only while this flag is false, so setting
        // it here keeps a launch into the tutorial out of that log.
        backendManager_->SetFirstTimeInLobby(true);
        const auto& gameOne = gameOneHeartsData_ ? gameOneHeartsData_
                                                 : gameInstanceManager_->HeartsLocalGameOneData();
        if (gameOne) {
            gameInstanceManager_->RequestGame(GameRequest(Cloner::Clone(*gameOne->Model())));
        }
        platform::Log::Info("InitializationRoutine: done");
        co_return;
    }
    // Only the first file found is tried. If no model can be read from it, control falls through
    // to the lobby.
    if (!saveFilesDetected_.empty()) {
        auto model = JsonLogger::Read<HeartsDataModel>(saveFilesDetected_.front(),
                                                       DataType::PersistentData, true);
        if (model) {
            // A negative index becomes 0, the first location. This has to come before the model is
            // moved into the request, which leaves model empty.
            locationsManager_->SetCurrentLocationIndex(
                std::max(0, locationsManager_->GetIndexForLocationID(model->LocationID())));
            gameInstanceManager_->ResumeGame(GameRequest(std::move(model)));
            co_return;
        }
    }
    sceneTransitionManager_->LoadNextScene(SceneEnums::Scenes::Lobby);
    platform::Log::Info("InitializationRoutine: done");
}

}  // namespace hearts
