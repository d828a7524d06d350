#include "platform/engine/scene.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace platform {

bool SceneRef::IsValid() const {
    return handle_ != 0 && Engine::HasCurrent() && Engine::Current().Scene(handle_) != nullptr;
}

bool SceneRef::IsLoaded() const {
    const auto* s = IsValid() ? Engine::Current().Scene(handle_) : nullptr;
    return s != nullptr && s->loaded;
}

int SceneRef::BuildIndex() const {
    const auto* s = IsValid() ? Engine::Current().Scene(handle_) : nullptr;
    return s != nullptr ? s->buildIndex : -1;
}

std::string SceneRef::Name() const {
    const auto* s = IsValid() ? Engine::Current().Scene(handle_) : nullptr;
    return s != nullptr ? s->name : std::string();
}

std::vector<GameObject*> SceneRef::RootObjects() const {
    return IsValid() ? Engine::Current().RootsOf(handle_) : std::vector<GameObject*>{};
}

const std::vector<std::string>& SceneManager::BuildScenes() {
    return Engine::Current().BuildScenes();
}

int SceneManager::BuildIndexOf(std::string_view name) {
    const auto& list = BuildScenes();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    return Engine::Current().QueueSceneLoad(buildIndex, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    return LoadSceneAsync(BuildIndexOf(name), mode);
}

bool SceneManager::LoadScene(int buildIndex) {
    return Engine::Current().LoadSceneNow(buildIndex, LoadSceneMode::Single);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
    return Engine::Current().QueueSceneUnload(buildIndex);
}

SceneRef SceneManager::GetActiveScene() {
    return SceneRef(Engine::Current().ActiveSceneHandle());
}

bool SceneManager::SetActiveScene(SceneRef scene) {
    return Engine::Current().SetActiveSceneHandle(scene.Handle());
}

SceneRef SceneManager::GetSceneByBuildIndex(int buildIndex) {
    return SceneRef(Engine::Current().SceneHandleByBuildIndex(buildIndex));
}

SceneRef SceneManager::GetSceneByName(std::string_view name) {
    return SceneRef(Engine::Current().SceneHandleByName(name));
}

int SceneManager::SceneCount() {
    return Engine::Current().LoadedSceneCount();
}

Event<SceneRef>& SceneManager::SceneLoaded() {
    return Engine::Current().SceneLoadedEvent();
}
Event<SceneRef>& SceneManager::SceneUnloaded() {
    return Engine::Current().SceneUnloadedEvent();
}

}  // namespace platform
