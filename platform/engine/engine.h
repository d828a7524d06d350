#pragma once
// The engine: owns every scene object, runs the frame loop, the routines and
// the scenes. One engine is current at a time; the host makes one for the
// process and each test makes its own.
//
// One frame, in order:
//   1. time advances (fixed step or wall clock); input's touch phase is set
//   2. scene loads and unloads requested earlier are carried out
//   3. FixedUpdate for each fixed step due
//   4. Start for components that have not started
//   5. Update
//   6. routines resume whose waits are ready
//   7. animators advance and fire their cues
//   8. LateUpdate
//   9. after-frame listeners (the audio pass)
//  10. render listeners
//  11. deferred destruction (OnDisable, OnDestroy, release), preferences flush
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"

namespace platform {

class GameObject;
class Component;
class Transform;
class Animator;

struct EngineConfig {
    bool fixedStep = true;
    double fixedDelta = 1.0 / 60.0;
    // Longest frame the wall clock may report, so a stall does not jump the game.
    double maxDelta = 1.0 / 3.0;
    std::optional<std::uint32_t> seed;
    std::filesystem::path packagedDataPath;    // empty: keep the current one
    std::filesystem::path persistentDataPath;  // empty: keep the current one
};

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    void Step();
    void RunFrames(int frames);
    // Steps until the predicate holds; false when maxFrames ran out first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

    RoutineScheduler& Routines() { return routines_; }
    Event<>& AfterFrame() { return afterFrame_; }
    Event<>& Render() { return render_; }

    void SetPaused(bool paused);
    void Quit();
    bool QuitRequested() const { return quitRequested_; }

    std::size_t ObjectCount() const { return objects_.size(); }
    std::size_t ComponentCount() const { return components_.size(); }

    // ---- used by the scene-object classes ----
    GameObject& CreateObject(std::string name, Transform* parent, int sceneHandle = 0);
    void RequestDestroy(GameObject& object);
    void RequestDestroy(Component& component);
    void DestroyPending();
    void Attached(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component);
    void HierarchyActiveChanged(GameObject& object, bool nowActive);
    void RootChanged(GameObject& object, bool isRoot);
    void MoveToScene(GameObject& root, int sceneHandle);
    std::vector<GameObject*> RootsOf(int sceneHandle) const;
    GameObject* FindActive(std::string_view name) const;
    void RegisterAnimator(Animator& animator);
    void UnregisterAnimator(Animator& animator);

    // While a batch is open, Awake and OnEnable wait until it closes, so that
    // an instantiated template is complete before any of its code runs.
    class InstantiationBatch {
    public:
        explicit InstantiationBatch(Engine& engine);
        ~InstantiationBatch();
        InstantiationBatch(const InstantiationBatch&) = delete;
        InstantiationBatch& operator=(const InstantiationBatch&) = delete;

    private:
        Engine& engine_;
    };

    // ---- scenes ----
    struct SceneData {
        int handle = 0;
        int buildIndex = -1;
        std::string name;
        bool loaded = false;
    };
    const SceneData* Scene(int handle) const;
    int ActiveSceneHandle() const { return activeScene_; }
    bool SetActiveSceneHandle(int handle);
    int KeptSceneHandle() const { return keptScene_; }
    const std::vector<std::string>& BuildScenes() const { return buildScenes_; }
    std::shared_ptr<AsyncOperation> QueueSceneLoad(int buildIndex, LoadSceneMode mode);
    std::shared_ptr<AsyncOperation> QueueSceneUnload(int buildIndex);
    bool LoadSceneNow(int buildIndex, LoadSceneMode mode);
    int LoadedSceneCount() const;
    int SceneHandleByBuildIndex(int buildIndex) const;
    int SceneHandleByName(std::string_view name) const;
    Event<SceneRef>& SceneLoadedEvent() { return sceneLoaded_; }
    Event<SceneRef>& SceneUnloadedEvent() { return sceneUnloaded_; }

private:
    void AdvanceTime();
    void ProcessSceneOps();
    void UnloadSceneNow(int handle, bool replaceActive = true);
    void CallStarts();
    void DestroyObjectNow(GameObject& object);
    void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
    void FinishBatch();
    void ForEachLiveComponent(const std::function<void(Component&)>& fn);
    // A new loaded scene's record; its handle.
    int AddScene(int buildIndex, std::string name);

    EngineConfig config_;
    RoutineScheduler routines_;
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;
    std::unordered_set<const Component*> removedComponents_;
    std::vector<Component*> pendingAwake_;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> componentDestroyQueue_;
    std::vector<Animator*> animators_;
    int batchDepth_ = 0;
    bool inDestroy_ = false;

    std::vector<SceneData> scenes_;
    // The handles of the loaded scenes, oldest first: searches by build index
    // or name look only at these, however many scenes came and went.
    std::vector<int> loadedScenes_;
    std::vector<std::string> buildScenes_;
    int nextSceneHandle_ = 1;
    int activeScene_ = 0;
    int keptScene_ = 0;
    struct SceneOp {
        bool load = true;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Additive;
        std::shared_ptr<AsyncOperation> op;
    };
    std::vector<SceneOp> sceneOps_;
    Event<SceneRef> sceneLoaded_;
    Event<SceneRef> sceneUnloaded_;

    Event<> afterFrame_;
    Subscription quitSubscription_;
    Event<> render_;
    bool quitRequested_ = false;
    bool paused_ = false;
    double fixedAccumulator_ = 0;
    double wallStart_ = 0;
    double lastWall_ = 0;
};

}  // namespace platform
