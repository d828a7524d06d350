#pragma once
// Every move between the three scenes, behind the loading screen and in a
// fixed order of steps the screen machines rely on: end the game, load the
// next scene beside the old one, drop the old views, unload the old scene,
// release unused assets, queue and instantiate the new views one per frame,
// and report the new scene once the loading screen has gone. Until the back
// end is ready it also shows its own network-failure overlay.
#include <functional>
#include <string>

#include "backend/playfab_bridge.h"
#include "foundation/audio_records.h"
#include "foundation/scene_enums.h"
#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"

namespace platform {
class Animator;
class Camera;
class EventSystem;
class GameObject;
class Text;
}  // namespace platform

namespace hearts {

class SceneInfo;

class SceneTransitionManager : public Singleton<SceneTransitionManager> {
public:
    enum class LoadingStep {
        Started = 0,
        EndingGame = 1,
        LoadSceneAsync = 2,
        SetActiveScene = 3,
        OnUnloadPrefabs = 4,
        UnloadSceneAsync = 5,
        UnloadUnusedAssets = 6,
        GCCollect = 7,
        OnSceneUnloaded = 8,
        OnLoadPrefabs = 9,
        LoadPrefabs = 10,
        OnSceneLoaded = 11,
        Finished = 12,
        Total = 13
    };
    static constexpr const char* loadingAnimatorFadeInBool = "playIntro";
    static constexpr const char* loadingAnimatorFadeOutBool = "playOutro";

    static std::string_view StepName(LoadingStep step);

    static platform::Event<SceneEnums::Scenes>& OnUnloadPrefabs();
    static platform::Event<SceneEnums::Scenes>& OnLoadPrefabs();
    static platform::Event<SceneEnums::Scenes>& OnSceneUnloaded();
    static platform::Event<SceneEnums::Scenes>& OnSceneLoaded();

    void Initialize() override;
    void LoadNextScene(SceneEnums::Scenes scene);
    bool IsTransitioning() const { return transitioning_; }

    SceneEnums::Scenes ActiveScene() const { return activeScene_; }
    LoadingStep CurrentLoadingStep() const { return currentLoadingStep_; }
    platform::Camera* CurrentMainCamera() const { return currentMainCamera_.Get(); }
    platform::EventSystem* CurrentEventSystem() const { return currentEventSystem_.Get(); }
    const std::string& DebugLoadingStepText() const { return debugLoadingStep_; }

    // Cues of the loading screen's clips.
    void OnFadeInFinished();
    void OnFadeOutFinished();
    void OnContinueLoading();
    void OnActivateScreen();
    void OnDeactivateScreen();
    void PlayLoadingAudio();
    void StopLoadingAudio();
    static void RegisterCues(platform::CueTable<SceneTransitionManager>& table);

    platform::Routine AwaitCurrentLoadingAnimation();

    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Routine TransitionRoutine();
    platform::Routine LoadPrefabsRoutine();
    void Advance();
    void SetAnimatorBool(const char* name, bool value);
    void OnSceneInfoLoaded(SceneInfo& info);
    void OnSetConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                              const std::string& title, const std::string& message);

    platform::Animator* loadingAnimator_ = nullptr;
    platform::GameObject* loadingScreen_ = nullptr;
    platform::Text* debugLoadingStepText_ = nullptr;
    AudioClipData loadingAudio_;
    platform::GameObject* networkFailureNotification_ = nullptr;
    platform::GameObject* popupBackground_ = nullptr;
    platform::Text* debugConnectionTitleText_ = nullptr;
    platform::Text* debugConnectionMessageText_ = nullptr;

    SceneEnums::Scenes activeScene_ = SceneEnums::Scenes::Entry;
    SceneEnums::Scenes nextScene_ = SceneEnums::Scenes::None;
    bool transitioning_ = false;
    LoadingStep currentLoadingStep_ = LoadingStep::Started;
    bool fadeInFinished_ = false;
    bool fadeOutFinished_ = false;
    bool firstLoad_ = true;
    std::string debugLoadingStep_;
    platform::WeakRef<platform::Camera> currentMainCamera_;
    platform::WeakRef<platform::EventSystem> currentEventSystem_;
    platform::Subscription sceneInfoLoaded_;
    platform::Subscription connectionPopup_;
};

}  // namespace hearts
