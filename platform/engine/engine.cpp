/*
 * Runs the frame loop and owns the objects and scenes it works on. Step sets the order: time,
 * input, queued scene changes, fixed steps, Start, Update, routines, animators, LateUpdate,
 * listeners, then destruction. Destroying only marks and queues, and scene requests wait in a
 * queue too, so lists walked by callbacks keep their entries until DestroyPending or
 * ProcessSceneOps runs. New components pass through Attached and ActivateComponent, at once or
 * when the outermost batch ends, and the flags awoken_, enableCalled_, started_ and destroying_
 * decide which callbacks they still get.
 */
#include "platform/engine/engine.h"

#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <span>
#include <stdexcept>

#include "platform/core/random.h"
#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"

namespace platform {
namespace {

Engine* g_current = nullptr;

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    if (g_current != nullptr) {
        throw std::logic_error("only one engine may be current");
    }
    g_current = this;
    // A new engine is a new run of the app: no quit or pause carried over.
    Application::ResetForTests();
    Input::Reset();
    quitSubscription_ = Application::Quitting().Add([this]() { Quit(); });
    if (!config_.packagedDataPath.empty()) {
        Application::SetPackagedDataPath(config_.packagedDataPath);
    }
    if (!config_.persistentDataPath.empty()) {
        Application::SetPersistentDataPath(config_.persistentDataPath);
    }
    if (config_.seed) {
        Random::InitState(*config_.seed);
    }
    RegisterPlatformComponents();
    ForgetSceneFiles();
    Time::MutableState() = Time::State{};
    wallStart_ = lastWall_ = WallSeconds();

    keptScene_ = AddScene(-1, "DontDestroyOnLoad");
    activeScene_ = AddScene(-1, "Untitled");

    if (auto list = Resources::LoadJson("scenes/build", /*quiet=*/true); list && list->is_array()) {
        for (const auto& name : *list) {
            if (name.is_string()) {
                // A name's place in buildScenes_ is its build index. Entries that are not strings
                // are skipped and take no index: ["A", 5, "B"] gives A 0 and B 1.
                buildScenes_.push_back(name.get<std::string>());
            }
        }
    }
}

Engine::~Engine() {
    routines_.StopEverything();
    // Everything goes the way a destroyed object goes: disable, destroy, free.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* root : roots) {
        RequestDestroy(*root);
    }
    DestroyPending();
    objects_.clear();
    components_.clear();
    Resources::ClearCache();
    ForgetSceneFiles();
    // Cleared last because OnDisable, OnDestroy and the destructors above may still call
    // Engine::Current(), which throws once this is null.
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (g_current == nullptr) {
        throw std::logic_error("no engine is running");
    }
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

// ---- frame -------------------------------------------------------------------

void Engine::AdvanceTime() {
    Time::State& t = Time::MutableState();
    double dt = config_.fixedDelta;
    const double now = WallSeconds();
    if (!config_.fixedStep) {
        // A long stall is cut to maxDelta and the rest is dropped, since lastWall_ moves to now
        // regardless. With maxDelta 0.1, a 2 second stall gives dt 0.1, while realtime still grows
        // by 2.
        dt = std::clamp(now - lastWall_, 0.0, config_.maxDelta);
    }
    lastWall_ = now;
    t.unscaledDeltaTime = dt;
    t.deltaTime = dt * t.timeScale;
    t.unscaledTime += dt;
    t.gameTime += t.deltaTime;
    t.realtime = config_.fixedStep ? t.realtime + dt : now - wallStart_;
    ++t.frameCount;
}

void Engine::Step() {
    AdvanceTime();
    Input::BeginFrame();
    ProcessSceneOps();

    const float dt = Time::DeltaTime();
    fixedAccumulator_ += Time::MutableState().deltaTime;
    const double fixedStep = Time::FixedDeltaTime();
    // Takes out whole fixed steps and carries the rest over. With a step of 0.02 and frames of
    // 0.05, the first frame runs two and keeps 0.01, the second starts from 0.06 and runs three;
    // the 1e-9 keeps rounding from losing that third one. Eight per frame is the limit, so slow
    // fixed steps can't stretch a frame without end.
    for (int i = 0; i < 8 && fixedAccumulator_ + 1e-9 >= fixedStep; ++i) {
        fixedAccumulator_ -= fixedStep;
        ForEachLiveComponent([&](Component& c) { c.FixedUpdate(static_cast<float>(fixedStep)); });
    }
    // After a frame of 0.25 at a step of 0.02, eight steps use 0.16 and the remaining 0.09 is
    // cleared. A remainder of one step or less is kept.
    if (fixedAccumulator_ > fixedStep) {
        fixedAccumulator_ = 0;  // too far behind: drop the backlog
    }

    CallStarts();
    ForEachLiveComponent([dt](Component& c) { c.Update(dt); });
    routines_.Tick();
    // The size is read on each turn, so an animator registered during the loop still advances this
    // frame. Unregistering only nulls the slot, which keeps the indexes steady; the nulls are
    // removed after the frame's callbacks.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i];
        if (a != nullptr && a->IsActiveAndEnabled()) {
            a->Advance();
        }
    }
    ForEachLiveComponent([dt](Component& c) { c.LateUpdate(dt); });
    afterFrame_.Invoke();
    render_.Invoke();
    DestroyPending();
    std::erase(animators_, nullptr);
    PlayerPrefs::Flush();
}

void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested_; ++i) {
        Step();
    }
}

bool Engine::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        Step();
    }
    return done();
}

void Engine::ForEachLiveComponent(const std::function<void(Component&)>& fn) {
    // Components added during the pass wait for the next frame.
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        // enableCalled_ stands for enabled and active, and started_ keeps out components whose
        // Start has not run yet. Both are read just before the call, so one component can switch
        // off a later one within the same pass.
        if (c != nullptr && c->started_ && c->enableCalled_ && !c->destroying_) {
            fn(*c);
        }
    }
}

void Engine::CallStarts() {
    // Unlike the other component passes this one reads the size anew, so components created by a
    // Start also get theirs before Update.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c != nullptr && !c->started_ && c->enableCalled_ && !c->destroying_) {
            c->started_ = true;
            c->Start();
        }
    }
}

void Engine::SetPaused(bool paused) {
    paused_ = paused;
    Application::SetPaused(paused);
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->enableCalled_ && !c->destroying_) {
            c->OnApplicationPause(paused);
        }
    }
    // A paused app may be stopped without a quit: what it wrote must be on disk.
    if (paused) {
        FileStore::SyncDeferredWrites();
    }
}

void Engine::Quit() {
    if (quitRequested_) {
        return;
    }
    // Set before the callbacks, because an OnApplicationQuit that asks for a quit again would
    // otherwise start the round anew.
    quitRequested_ = true;
    const std::size_t n = components_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->enableCalled_ && !c->destroying_) {
            c->OnApplicationQuit();
        }
    }
    PlayerPrefs::Flush();
}

// ---- objects -----------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, Transform* parent, int sceneHandle) {
    auto owned = std::make_unique<GameObject>(std::move(name));
    GameObject& object = *owned;
    objects_.emplace(&object, std::move(owned));
    if (parent != nullptr) {
        object.transform_.parent_ = parent;
        parent->children_.push_back(&object.transform_);
    } else {
        object.scene_ = sceneHandle != 0 ? sceneHandle : activeScene_;
        roots_.push_back(&object);
    }
    return object;
}

void Engine::Attached(Component& component) {
    components_.push_back(&component);
    if (batchDepth_ > 0) {
        // Waking waits until the batch ends, so that Awake can find the batch's other objects and
        // their loaded fields. The component is listed already, but passes skip it while
        // enableCalled_ is false.
        pendingAwake_.push_back(&component);
    } else {
        ActivateComponent(component);
    }
}

// Can be called repeatedly: each flag is set before its callback, so Awake runs once and OnEnable
// once per enabling even if the callback leads back here. Awake also runs for a disabled component
// on an active object.
void Engine::ActivateComponent(Component& c) {
    if (c.destroying_ || !c.gameObject_->ActiveInHierarchy()) {
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (c.destroying_ || !c.gameObject_->ActiveInHierarchy()) {
            return;
        }
    }
    if (c.enabled_ && !c.enableCalled_) {
        c.enableCalled_ = true;
        c.OnEnable();
    }
}

void Engine::DeactivateComponent(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    // Outside the check because a disabled component on an active object can still own routines:
    // StartRoutine looks at the object, not at enabled_.
    routines_.StopAll(&c);
}

namespace {

// A copy of a list about to be walked while its owner may change it, on the
// stack for the handful an object usually has: a table set active or
// inactive visits hundreds of objects.
template <typename T>
class WalkCopy {
public:
    // Up to 16 items go into fixed_ and 17 or more into spill_. items_ then points into this
    // object's own storage, so an instance has to stay where it was built; a copy's items_ would
    // still refer to the source.
    template <typename Range, typename Project>
    WalkCopy(const Range& range, Project project) {
        const std::size_t n = std::size(range);
        T* out = fixed_.data();
        if (n > fixed_.size()) {
            spill_.resize(n);
            out = spill_.data();
        }
        std::size_t i = 0;
        for (const auto& item : range) {
            out[i++] = project(item);
        }
        items_ = std::span<T>(out, n);
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::array<T, 16> fixed_;
    std::vector<T> spill_;
    std::span<T> items_;
};

}  // namespace

// Works on the object's own components first, then goes down through the children. Callbacks may
// change either list, so both are copied; a component added meanwhile is missing from the copy but
// is woken through Attached.
void Engine::HierarchyActiveChanged(GameObject& object, bool nowActive) {
    // Children that are inactive themselves do not change.
    const WalkCopy<Component*> list(object.components_, [](const auto& c) { return c.get(); });
    for (Component* c : list) {
        if (nowActive) {
            if (batchDepth_ > 0 && !c->awoken_) {
                continue;  // the batch wakes it
            }
            ActivateComponent(*c);
        } else {
            DeactivateComponent(*c);
        }
    }
    const WalkCopy<Transform*> children(object.transform_.children_,
                                        [](Transform* t) { return t; });
    for (Transform* child : children) {
        GameObject& g = child->GetGameObject();
        if (g.activeSelf_ && !g.destroying_) {
            HierarchyActiveChanged(g, nowActive);
        }
    }
}

void Engine::RootChanged(GameObject& object, bool isRoot) {
    if (isRoot) {
        roots_.push_back(&object);
    } else {
        std::erase(roots_, &object);
    }
}

void Engine::MoveToScene(GameObject& root, int sceneHandle) {
    if (root.transform_.parent_ == nullptr) {
        root.scene_ = sceneHandle;
    }
}

std::vector<GameObject*> Engine::RootsOf(int sceneHandle) const {
    std::vector<GameObject*> out;
    for (GameObject* r : roots_) {
        if (r->scene_ == sceneHandle && !r->destroying_) {
            out.push_back(r);
        }
    }
    return out;
}

GameObject* Engine::FindActive(std::string_view name) const {
    for (GameObject* r : roots_) {
        std::vector<const Transform*> stack{&r->transform_};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            GameObject& g = t->GetGameObject();
            if (!g.destroying_ && g.Name() == name && g.ActiveInHierarchy()) {
                return &g;
            }
            // Pushed in reverse so that the first child is popped first: for children A and B, A
            // and everything below it is checked before B. Branches under an inactive object are
            // walked too, but nothing in them passes ActiveInHierarchy.
            for (auto it = t->children_.rbegin(); it != t->children_.rend(); ++it) {
                stack.push_back(*it);
            }
        }
    }
    return nullptr;
}

void Engine::RegisterAnimator(Animator& animator) {
    animators_.push_back(&animator);
}

void Engine::UnregisterAnimator(Animator& animator) {
    std::replace(animators_.begin(), animators_.end(), &animator, static_cast<Animator*>(nullptr));
}

// Marks the whole subtree at once, which ends its frame callbacks from now on, but queues only the
// top object because DestroyObjectNow collects the subtree again. Marked objects return early, so
// repeated requests queue nothing.
void Engine::RequestDestroy(GameObject& object) {
    if (object.destroying_) {
        return;
    }
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* g : subtree) {
        g->destroying_ = true;
        for (auto& c : g->components_) {
            c->destroying_ = true;
        }
        g->ForgetLookups();
    }
    destroyQueue_.push_back(&object);
}

void Engine::RequestDestroy(Component& component) {
    if (component.destroying_) {
        return;
    }
    component.destroying_ = true;
    if (component.gameObject_ != nullptr) {
        component.gameObject_->ForgetLookups();
    }
    componentDestroyQueue_.push_back(&component);
}

void Engine::CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (Transform* child : object.transform_.children_) {
        CollectSubtree(child->GetGameObject(), out);
    }
}

void Engine::DestroyPending() {
    if (inDestroy_) {
        return;
    }
    inDestroy_ = true;
    // OnDestroy may destroy more; run until nothing is left.
    for (int round = 0; round < 64 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty());
         ++round) {
        // The queue is emptied before any callback runs, so requests made by OnDisable or
        // OnDestroy land in a fresh queue for the next round, up to 64 rounds. Single components
        // go before whole objects, while their owners still exist.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (Component* c : comps) {
            GameObject* owner = c->gameObject_;
            if (owner == nullptr || !objects_.contains(owner)) {
                continue;
            }
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            if (c->awoken_) {
                c->OnDestroy();
            }
            routines_.StopAll(c);
            removedComponents_.insert(c);
            auto& list = owner->components_;
            std::erase_if(list, [c](const auto& p) { return p.get() == c; });
            owner->ForgetLookups();
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (GameObject* g : objs) {
            if (objects_.contains(g)) {
                DestroyObjectNow(*g);
            }
        }
    }
    if (!removedComponents_.empty()) {
        // Sweeps the long list once for the whole call rather than once per component. The
        // pointers are only compared here, as the components they named are freed.
        std::erase_if(components_, [this](Component* c) { return removedComponents_.contains(c); });
        std::erase_if(pendingAwake_,
                      [this](Component* c) { return removedComponents_.contains(c); });
        removedComponents_.clear();
    }
    inDestroy_ = false;
}

void Engine::DestroyObjectNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    // OnDisable goes through the whole subtree before the first OnDestroy, and nothing is freed
    // until both loops are done, so these callbacks can still reach the other objects of the
    // subtree. A component that never woke gets neither.
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (GameObject* g : subtree) {
        for (auto& c : g->components_) {
            if (c->awoken_) {
                c->awoken_ = false;
                c->OnDestroy();
            }
            routines_.StopAll(c.get());
            removedComponents_.insert(c.get());
        }
    }
    if (object.transform_.parent_ == nullptr) {
        std::erase(roots_, &object);
    }
    object.transform_.DetachFromParent();
    // Children first, so no object outlives its parent's storage.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        // The links are cut before the components go, because in this reverse order the children
        // named here have been freed already.
        g->transform_.children_.clear();
        g->transform_.parent_ = nullptr;
        auto node = objects_.find(g);
        if (node != objects_.end()) {
            // Components go before their object, newest first.
            while (!g->components_.empty()) {
                g->components_.pop_back();
                g->ForgetLookups();
            }
            objects_.erase(node);
        }
    }
}

Engine::InstantiationBatch::InstantiationBatch(Engine& engine) : engine_(engine) {
    ++engine_.batchDepth_;
}

Engine::InstantiationBatch::~InstantiationBatch() {
    if (--engine_.batchDepth_ == 0) {
        engine_.FinishBatch();
    }
}

void Engine::FinishBatch() {
    // Taken out first because Awake may open a batch of its own; with the depth at 0 that batch
    // fills and finishes a fresh list before this loop goes on. Components wake in the order they
    // were attached.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (Component* c : pending) {
        if (!removedComponents_.contains(c)) {
            ActivateComponent(*c);
        }
    }
}

// ---- scenes ------------------------------------------------------------------

int Engine::AddScene(int buildIndex, std::string name) {
    const int handle = nextSceneHandle_++;
    scenes_.push_back({handle, buildIndex, std::move(name), true});
    loadedScenes_.push_back(handle);
    return handle;
}

// Handles are numbered from 1 in the order scenes are made and a scene's
// record is never dropped, so a handle is its record's place in the list.
const Engine::SceneData* Engine::Scene(int handle) const {
    if (handle < 1 || handle > static_cast<int>(scenes_.size())) {
        return nullptr;
    }
    return &scenes_[static_cast<std::size_t>(handle - 1)];
}

bool Engine::SetActiveSceneHandle(int handle) {
    const SceneData* s = Scene(handle);
    if (s == nullptr || !s->loaded || handle == keptScene_) {
        return false;
    }
    activeScene_ = handle;
    return true;
}

int Engine::SceneHandleByBuildIndex(int buildIndex) const {
    // Without this check, -1 would match the kept scene and other scenes made without a build
    // index.
    if (buildIndex < 0) {
        return 0;
    }
    for (int handle : loadedScenes_) {
        if (Scene(handle)->buildIndex == buildIndex) {
            return handle;
        }
    }
    return 0;
}

int Engine::SceneHandleByName(std::string_view name) const {
    for (int handle : loadedScenes_) {
        if (handle != keptScene_ && Scene(handle)->name == name) {
            return handle;
        }
    }
    return 0;
}

int Engine::LoadedSceneCount() const {
    return static_cast<int>(std::count_if(loadedScenes_.begin(), loadedScenes_.end(),
                                          [this](int handle) { return handle != keptScene_; }));
}

std::shared_ptr<AsyncOperation> Engine::QueueSceneLoad(int buildIndex, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    sceneOps_.push_back({true, buildIndex, mode, op});
    return op;
}

std::shared_ptr<AsyncOperation> Engine::QueueSceneUnload(int buildIndex) {
    // Looks at what is loaded now, not at the queue: unloading a scene whose first load was queued
    // in the same frame is refused.
    if (SceneHandleByBuildIndex(buildIndex) == 0) {
        Log::Error("Unloading scene " + std::to_string(buildIndex) + " that is not loaded");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    sceneOps_.push_back({false, buildIndex, LoadSceneMode::Additive, op});
    return op;
}

void Engine::ProcessSceneOps() {
    auto ops = std::move(sceneOps_);
    sceneOps_.clear();
    for (auto& op : ops) {
        if (op.load) {
            LoadSceneNow(op.buildIndex, op.mode);
        } else if (int handle = SceneHandleByBuildIndex(op.buildIndex); handle != 0) {
            UnloadSceneNow(handle);
        }
        // Completes even when no scene matched, as after an earlier Single load already removed
        // it, so that nothing waits on the operation for good.
        op.op->Complete();
    }
}

bool Engine::LoadSceneNow(int buildIndex, LoadSceneMode mode) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " is not in the build list");
        return false;
    }
    if (mode == LoadSceneMode::Single) {
        // Copied because UnloadSceneNow erases from loadedScenes_. No replacement scene is made
        // meanwhile, as the new scene becomes active below.
        std::vector<int> loaded;
        for (int handle : loadedScenes_) {
            if (handle != keptScene_) {
                loaded.push_back(handle);
            }
        }
        for (int h : loaded) {
            UnloadSceneNow(h, /*replaceActive=*/false);
        }
    }
    const std::string name = buildScenes_[static_cast<std::size_t>(buildIndex)];
    const int handle = AddScene(buildIndex, name);
    const bool ok = LoadSceneObjects(name, handle);
    if (mode == LoadSceneMode::Single || Scene(activeScene_) == nullptr ||
        !Scene(activeScene_)->loaded) {
        activeScene_ = handle;
    }
    // Invoked even if LoadSceneObjects returned false, since the scene is registered either way;
    // only the return value tells the two apart.
    sceneLoaded_.Invoke(SceneRef(handle));
    return ok;
}

void Engine::UnloadSceneNow(int handle, bool replaceActive) {
    for (GameObject* root : RootsOf(handle)) {
        RequestDestroy(*root);
    }
    const bool wasInDestroy = inDestroy_;
    // DestroyPending does nothing while another pass is running, so the flag is lowered for this
    // call and put back: the scene's objects have to be gone before it is marked as unloaded.
    inDestroy_ = false;
    DestroyPending();
    inDestroy_ = wasInDestroy;
    if (handle >= 1 && handle <= static_cast<int>(scenes_.size())) {
        scenes_[static_cast<std::size_t>(handle - 1)].loaded = false;
    }
    std::erase(loadedScenes_, handle);
    if (activeScene_ == handle) {
        activeScene_ = 0;
        for (int loaded : loadedScenes_) {
            if (loaded != keptScene_) {
                // No break here, so the scene loaded last wins: with 2, 5 and 7 loaded and 5
                // active, unloading 5 makes 7 active.
                activeScene_ = loaded;
            }
        }
        if (activeScene_ == 0 && replaceActive) {
            // New objects always need a scene to live in.
            activeScene_ = AddScene(-1, "Untitled");
        }
    }
    sceneUnloaded_.Invoke(SceneRef(handle));
}

}  // namespace platform
