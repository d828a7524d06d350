#pragma once
// The boot scene's controller: starts the managers one at a time in a fixed
// order, each once the one before is ready, then sends the player to the
// first tutorial game, the saved game in progress, or the lobby.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace hearts {

class AnalyticsManager;
class AppUIStateMachine;
class AudioManager;
class BackendManager;
class GameInstanceManager;
class GoalManager;
class HeartsDataModelScriptableObject;
class LocationsManager;
class PrefabManager;
class PushNotificationManager;
class QualityManager;
class SceneTransitionManager;
class VariableManager;

class IntroController : public platform::Component {
public:
    // Retries of a failing login by the request layer before the player is
    // asked whether to keep trying or to play offline.
    static constexpr int LoginRetriesBeforeAsking = 3;

    const std::shared_ptr<const HeartsDataModelScriptableObject>& GameOneHeartsData() const {
        return gameOneHeartsData_;
    }
    const std::shared_ptr<const HeartsDataModelScriptableObject>& GameTwoHeartsData() const {
        return gameTwoHeartsData_;
    }
    bool PlayingOffline() const { return offline_; }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;

private:
    platform::Routine InitializationRoutine();
    platform::Routine WaitForBackend();

    VariableManager* variableManager_ = nullptr;
    AnalyticsManager* analyticsManager_ = nullptr;
    SceneTransitionManager* sceneTransitionManager_ = nullptr;
    GameInstanceManager* gameInstanceManager_ = nullptr;
    BackendManager* backendManager_ = nullptr;
    PushNotificationManager* pushNotificationManager_ = nullptr;
    AppUIStateMachine* appUIStateMachine_ = nullptr;
    LocationsManager* locationsManager_ = nullptr;
    GoalManager* goalManager_ = nullptr;
    QualityManager* qualityManager_ = nullptr;
    PrefabManager* resourceManager_ = nullptr;
    AudioManager* audioManager_ = nullptr;
    std::shared_ptr<const HeartsDataModelScriptableObject> gameOneHeartsData_;
    std::shared_ptr<const HeartsDataModelScriptableObject> gameTwoHeartsData_;
    std::vector<std::string> saveFilesDetected_;
    bool offline_ = false;
    int loginRetries_ = 0;
    int askAfter_ = 0;
    int playerAnswer_ = -1;
    platform::Subscription loginRetrying_;
};

}  // namespace hearts
