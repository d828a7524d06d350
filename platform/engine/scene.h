#pragma once
// Authored scenes by build index and name, loaded additively and
// asynchronously: a load or unload requested in one frame is carried out at
// the start of the next, and its operation completes then.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/routine.h"

namespace platform {

class GameObject;

enum class LoadSceneMode { Single, Additive };

// A value handle of a loaded (or once loaded) scene.
class SceneRef {
public:
    SceneRef() = default;
    explicit SceneRef(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }
    bool IsValid() const;
    bool IsLoaded() const;
    int BuildIndex() const;
    std::string Name() const;
    std::vector<GameObject*> RootObjects() const;
    bool operator==(const SceneRef&) const = default;

private:
    int handle_ = 0;
};

class SceneManager {
public:
    // The authored scenes in build order (data/scenes/build.json lists them).
    static const std::vector<std::string>& BuildScenes();
    static int BuildIndexOf(std::string_view name);

    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        int buildIndex, LoadSceneMode mode = LoadSceneMode::Additive);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(
        std::string_view name, LoadSceneMode mode = LoadSceneMode::Additive);
    // Loads at once, replacing every other scene; the host uses it for the
    // first scene.
    static bool LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(int buildIndex);

    static SceneRef GetActiveScene();
    static bool SetActiveScene(SceneRef scene);
    static SceneRef GetSceneByBuildIndex(int buildIndex);
    static SceneRef GetSceneByName(std::string_view name);
    static int SceneCount();  // loaded scenes, the kept-objects scene excluded

    static Event<SceneRef>& SceneLoaded();
    static Event<SceneRef>& SceneUnloaded();
};

}  // namespace platform
