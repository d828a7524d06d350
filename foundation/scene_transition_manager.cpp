/*
 * Carries the app from one scene to another behind a loading screen. LoadNextScene accepts a
 * request and starts TransitionRoutine, a coroutine that fades the screen in, ends the game, loads
 * the new scene beside the old one, unloads the old one, serves queued prefab requests and fades
 * out. Other code joins in through static events raised at fixed points on the way. Animation cues
 * drive the two fade waits: their handlers set flags that the routine polls. The scene name
 * helpers and the AppUIEvents channel are defined here too.
 */
#include "foundation/scene_transition_manager.h"

#include "backend/backend_manager.h"
#include "foundation/audio_manager.h"
#include "foundation/composite_format.h"
#include "foundation/game_instance_manager.h"
#include "foundation/prefab_manager.h"
#include "foundation/quality_manager.h"
#include "foundation/scene_info.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/scene.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_text.h"

namespace hearts {

namespace {
// The right-hand number of the progress text. Total is left out of it, so the Finished step shows
// equal numbers.
constexpr int StepCount = static_cast<int>(SceneTransitionManager::LoadingStep::Finished);
}

std::string_view SceneEnums::Name(Scenes scene) {
    switch (scene) {
        case Scenes::Entry:
            return "Entry";
        case Scenes::Lobby:
            return "Lobby";
        case Scenes::Game:
            return "Game";
        default:
            return "None";
    }
}

SceneEnums::Scenes SceneEnums::FromName(std::string_view name) {
    for (Scenes s : {Scenes::Entry, Scenes::Lobby, Scenes::Game}) {
        if (Name(s) == name) {
            return s;
        }
    }
    return Scenes::None;
}

platform::Event<SceneEnums::Scenes>& AppUIEvents::OnUIChangePostSceneLoad() {
    static platform::Event<SceneEnums::Scenes> event;
    return event;
}

std::string_view SceneTransitionManager::StepName(LoadingStep step) {
    static constexpr std::string_view names[] = {"Started",
                                                 "EndingGame",
                                                 "LoadSceneAsync",
                                                 "SetActiveScene",
                                                 "OnUnloadPrefabs",
                                                 "UnloadSceneAsync",
                                                 "UnloadUnusedAssets",
                                                 "GCCollect",
                                                 "OnSceneUnloaded",
                                                 "OnLoadPrefabs",
                                                 "LoadPrefabs",
                                                 "OnSceneLoaded",
                                                 "Finished",
                                                 "Total"};
    // The array is indexed by enum value, so its order must follow LoadingStep; a value outside it
    // reads as "Total".
    const int i = static_cast<int>(step);
    return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : "Total";
}

// Like the three events below, a function-local static built on first use, so listeners can
// register before any manager object exists.
platform::Event<SceneEnums::Scenes>& SceneTransitionManager::OnUnloadPrefabs() {
    static platform::Event<SceneEnums::Scenes> event;
    return event;
}
platform::Event<SceneEnums::Scenes>& SceneTransitionManager::OnLoadPrefabs() {
    static platform::Event<SceneEnums::Scenes> event;
    return event;
}
platform::Event<SceneEnums::Scenes>& SceneTransitionManager::OnSceneUnloaded() {
    static platform::Event<SceneEnums::Scenes> event;
    return event;
}
platform::Event<SceneEnums::Scenes>& SceneTransitionManager::OnSceneLoaded() {
    static platform::Event<SceneEnums::Scenes> event;
    return event;
}

void SceneTransitionManager::RegisterCues(platform::CueTable<SceneTransitionManager>& table) {
    table.Add("OnFadeInFinished", &SceneTransitionManager::OnFadeInFinished);
    table.Add("OnFadeOutFinished", &SceneTransitionManager::OnFadeOutFinished);
    table.Add("OnContinueLoading", &SceneTransitionManager::OnContinueLoading);
    table.Add("OnActivateScreen", &SceneTransitionManager::OnActivateScreen);
    table.Add("OnDeactivateScreen", &SceneTransitionManager::OnDeactivateScreen);
    table.Add("PlayLoadingAudio", &SceneTransitionManager::PlayLoadingAudio);
    table.Add("StopLoadingAudio", &SceneTransitionManager::StopLoadingAudio);
}

void SceneTransitionManager::LoadFields(platform::FieldReader& reader) {
    reader.Ref("loadingAnimator", loadingAnimator_);
    reader.Ref("loadingScreen", loadingScreen_);
    reader.Ref("debugLoadingStepText", debugLoadingStepText_);
    reader.Field("loadingAudio", loadingAudio_);
    reader.Ref("networkFailureNotification", networkFailureNotification_);
    reader.Ref("popupBackground", popupBackground_);
    reader.Ref("debugConnectionTitleText", debugConnectionTitleText_);
    reader.Ref("debugConnectionMessageText", debugConnectionMessageText_);
}

void SceneTransitionManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    sceneInfoLoaded_ =
        SceneInfo::OnSceneInfoLoaded().Add([this](SceneInfo& info) { OnSceneInfoLoaded(info); });
    // The trailing std::function is left unnamed because this listener only updates the display.
    connectionPopup_ = BackendManager::OnSetConnectionPopup().Add(
        [this](bool visible, ConnectionPopupType type, const std::string& title,
               const std::string& message, const std::function<void(bool)>&) {
            OnSetConnectionPopup(visible, type, title, message);
        });
    SetInitialized(true);
}

void SceneTransitionManager::OnSceneInfoLoaded(SceneInfo& info) {
    currentMainCamera_ = info.MainCamera();
    currentEventSystem_ = platform::EventSystem::Current();
}

// A request is refused with a warning, not queued, when the scene is already active or a
// transition is under way. The second guard stays up until after OnSceneLoaded has been raised, so
// a listener of that event cannot start the next transition directly.
void SceneTransitionManager::LoadNextScene(SceneEnums::Scenes scene) {
    if (scene == activeScene_) {
        platform::Log::Warning(FormatComposite(
            "SceneTransitionManager: Currently doesn't handle reloading a scene. Attempt was "
            "made on {0} scene",
            std::string(SceneEnums::Name(scene))));
        return;
    }
    if (transitioning_) {
        platform::Log::Warning(
            "SceneTransitionManager: Something asked to load a scene while a scene transition "
            "was in the middle of processing.");
        return;
    }
    nextScene_ = scene;
    transitioning_ = true;
    StartRoutine(TransitionRoutine());
    if (auto* quality = QualityManager::Instance()) {
        quality->DisableSleepTimeout(scene == SceneEnums::Scenes::Game);
    }
}

// Moves to the following step and refreshes the progress text. The routine calls this twelve times
// to get from Started to Finished, so adding or removing a step means changing the enum, the name
// array and those calls together.
void SceneTransitionManager::Advance() {
    currentLoadingStep_ = static_cast<LoadingStep>(static_cast<int>(currentLoadingStep_) + 1);
    debugLoadingStep_ = "Loading Step\n" + std::string(StepName(currentLoadingStep_)) + "\n" +
                        std::to_string(static_cast<int>(currentLoadingStep_)) + " / " +
                        std::to_string(StepCount);
    if (debugLoadingStepText_ != nullptr) {
        debugLoadingStepText_->SetText(debugLoadingStep_);
    }
}

void SceneTransitionManager::SetAnimatorBool(const char* name, bool value) {
    if (loadingAnimator_ != nullptr) {
        loadingAnimator_->SetBool(name, value);
    }
}

platform::Routine SceneTransitionManager::TransitionRoutine() {
    using platform::NextFrame;
    currentLoadingStep_ = LoadingStep::Started;
    Advance();  // EndingGame
    if (!firstLoad_) {
        // Cleared before the animator is triggered, so a flag left set by the previous transition
        // cannot end the wait at once.
        fadeInFinished_ = false;
        SetAnimatorBool(loadingAnimatorFadeInBool, true);
        co_await platform::WaitUntil([this]() { return fadeInFinished_; });
    } else {
        fadeInFinished_ = true;
    }
    firstLoad_ = false;
    if (auto* games = GameInstanceManager::Instance()) {
        games->EndGame();
    }
    Advance();  // LoadSceneAsync
    const SceneEnums::Scenes oldScene = activeScene_;
    // Additive loading leaves the old scene in place until its own unload below, so
    // OnUnloadPrefabs listeners run before it goes.
    auto load = platform::SceneManager::LoadSceneAsync(static_cast<int>(nextScene_),
                                                       platform::LoadSceneMode::Additive);
    if (load) {
        co_await load;
    }
    Advance();  // SetActiveScene
    Advance();  // OnUnloadPrefabs
    if (OnUnloadPrefabs().HasListeners()) {
        // Listeners get the scene being entered, whereas OnSceneUnloaded below passes the one
        // being left.
        OnUnloadPrefabs().Invoke(nextScene_);
    }
    Advance();  // UnloadSceneAsync
    if (auto unload = platform::SceneManager::UnloadSceneAsync(static_cast<int>(oldScene))) {
        co_await unload;
    }
    const auto loaded = platform::SceneManager::GetSceneByBuildIndex(static_cast<int>(nextScene_));
    // The switch happens here, after the unload has been awaited, although the progress text
    // passed SetActiveScene earlier.
    platform::SceneManager::SetActiveScene(loaded);
    Advance();  // UnloadUnusedAssets
    platform::Resources::UnloadUnusedAssets();
    co_await NextFrame();
    Advance();  // GCCollect: memory is released as it goes; nothing to collect.
    Advance();  // OnSceneUnloaded
    if (OnSceneUnloaded().HasListeners()) {
        OnSceneUnloaded().Invoke(oldScene);
    }
    Advance();  // OnLoadPrefabs
    co_await NextFrame();
    if (OnLoadPrefabs().HasListeners()) {
        // Requests that listeners queue here are served by LoadPrefabsRoutine in the next step,
        // before the fade-out begins.
        OnLoadPrefabs().Invoke(nextScene_);
    }
    Advance();  // LoadPrefabs
    co_await LoadPrefabsRoutine();
    Advance();  // OnSceneLoaded
    // From here the new scene counts as active, ahead of the fade-out and of OnSceneLoaded, which
    // passes this value on.
    activeScene_ = nextScene_;
    nextScene_ = SceneEnums::Scenes::None;
    co_await NextFrame();
    fadeOutFinished_ = false;
    SetAnimatorBool(loadingAnimatorFadeOutBool, true);
    if (networkFailureNotification_ != nullptr) {
        networkFailureNotification_->SetActive(false);
    }
    if (popupBackground_ != nullptr) {
        popupBackground_->SetActive(false);
    }
    co_await NextFrame();
    // Released by OnFadeOutFinished or OnContinueLoading, so OnSceneLoaded is raised only after
    // the fade-out has been reported done.
    co_await platform::WaitUntil([this]() { return fadeOutFinished_; });
    if (OnSceneLoaded().HasListeners()) {
        OnSceneLoaded().Invoke(activeScene_);
    }
    co_await NextFrame();
    Advance();  // Finished
    transitioning_ = false;
}

// Serves one queued request per frame until the queue is empty, which spreads the cost of
// instantiation: three requests take three frames. Requests added meanwhile, even by an
// initializer, are served in the same run.
platform::Routine SceneTransitionManager::LoadPrefabsRoutine() {
    auto* prefabs = PrefabManager::Instance();
    if (prefabs == nullptr) {
        co_return;
    }
    for (;;) {
        auto& queue = prefabs->PrefabRequests();
        if (queue.empty()) {
            co_return;
        }
        // Moved out and popped before use, so an initializer that queues more requests does not
        // disturb the one in hand.
        PrefabRequest request = std::move(queue.front());
        queue.pop();
        platform::GameObject* object =
            prefabs->RequestPrefabImmediate(request.PrefabType, request.Position, request.Rotation);
        if (request.InitializeMethod) {
            // The object is null when it could not be created, and the initializer is called all
            // the same, so it must accept null.
            request.InitializeMethod(object);
        }
        co_await platform::NextFrame();
    }
}

// Waits for the length of the state that is playing when the routine starts; without an animator
// the length is 0.
platform::Routine SceneTransitionManager::AwaitCurrentLoadingAnimation() {
    const float length =
        loadingAnimator_ != nullptr ? loadingAnimator_->GetCurrentStateLength() : 0;
    co_await platform::WaitForSeconds(length);
}

void SceneTransitionManager::OnFadeInFinished() {
    fadeInFinished_ = true;
    // Reset so that setting it to true in the next transition is a change again.
    SetAnimatorBool(loadingAnimatorFadeInBool, false);
}

void SceneTransitionManager::OnFadeOutFinished() {
    fadeOutFinished_ = true;
    SetAnimatorBool(loadingAnimatorFadeOutBool, false);
}

// Releases whichever fade wait is pending and leaves the animator's bools alone. The routine
// clears each flag before it starts that fade, so a call made earlier does not cut a later fade
// short.
void SceneTransitionManager::OnContinueLoading() {
    fadeInFinished_ = true;
    fadeOutFinished_ = true;
}

void SceneTransitionManager::OnActivateScreen() {
    if (loadingScreen_ != nullptr) {
        loadingScreen_->SetActive(true);
    }
}

void SceneTransitionManager::OnDeactivateScreen() {
    if (loadingScreen_ != nullptr) {
        loadingScreen_->SetActive(false);
    }
}

void SceneTransitionManager::PlayLoadingAudio() {
    if (auto* audio = AudioManager::Instance()) {
        audio->Play(loadingAudio_);
    }
}

void SceneTransitionManager::StopLoadingAudio() {
    if (auto* audio = AudioManager::Instance()) {
        audio->Stop(loadingAudio_);
    }
}

// Shows connection messages on the loading screen while the backend is not yet initialized. Once
// it is, the two text labels are hidden and the method returns early, leaving the background and
// the notification as they are.
void SceneTransitionManager::OnSetConnectionPopup(bool isVisible, ConnectionPopupType popupType,
                                                  const std::string& title,
                                                  const std::string& message) {
    if (debugConnectionTitleText_ != nullptr) {
        debugConnectionTitleText_->SetText(title);
    }
    if (debugConnectionMessageText_ != nullptr) {
        debugConnectionMessageText_->SetText(message);
    }
    auto* backend = BackendManager::Instance();
    if (backend != nullptr && backend->Initialized()) {
        if (debugConnectionTitleText_ != nullptr) {
            debugConnectionTitleText_->GetGameObject().SetActive(false);
        }
        if (debugConnectionMessageText_ != nullptr) {
            debugConnectionMessageText_->GetGameObject().SetActive(false);
        }
        return;
    }
    // A visible Spinner popup gives false, so both panels are hidden; a visible popup of another
    // type shows them.
    const bool show = isVisible && popupType != ConnectionPopupType::Spinner;
    if (popupBackground_ != nullptr) {
        popupBackground_->SetActive(show);
    }
    if (networkFailureNotification_ != nullptr) {
        networkFailureNotification_->SetActive(show);
    }
}

}  // namespace hearts
