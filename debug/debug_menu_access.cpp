/*
 * Decides whether the developer menu may open, and opens or closes it on the app's state stack.
 * Open runs through its refusals first, then loads the views if they are gone, and pushes the menu
 * as its last step. The switch is one value for the whole process, and the open state is not
 * stored here but asked of the app's state machine.
 */
#include "debug/debug_menu_access.h"

#include "debug/debug_state_machine.h"
#include "foundation/prefab_manager.h"
#include "foundation/scene_transition_manager.h"
#include "platform/io/log.h"
#include "screens/screen_machines.h"

#ifndef HEARTS_DEVELOPER_MENU_DEFAULT
// Off unless the build defines it otherwise.
#define HEARTS_DEVELOPER_MENU_DEFAULT 0
#endif

namespace hearts {
namespace {

// Hands out a reference to a single static, so Enabled and SetEnabled work on the same value, set
// to the default on first use.
bool& Switch() {
    static bool enabled = HEARTS_DEVELOPER_MENU_DEFAULT != 0;
    return enabled;
}

// Outside a scene change nobody serves the template queue, so the menu's
// requests are instantiated here, all at once.
void ServeQueuedViewsNow(PrefabManager& prefabs) {
    auto& queue = prefabs.PrefabRequests();
    // Runs until the queue is empty, so requests added by an initialize method are served in the
    // same pass.
    while (!queue.empty()) {
        // Taken out and popped before it is served, because serving it may add to the queue.
        PrefabRequest request = std::move(queue.front());
        queue.pop();
        platform::GameObject* object =
            prefabs.RequestPrefabImmediate(request.PrefabType, request.Position, request.Rotation);
        if (request.InitializeMethod) {
            request.InitializeMethod(object);
        }
    }
}

}  // namespace

bool DebugMenuAccess::Enabled() {
    return Switch();
}

void DebugMenuAccess::SetEnabled(bool enabled) {
    Switch() = enabled;
}

bool DebugMenuAccess::IsOpen(const AppUIStateMachine& app, const DebugStateMachine& debug) {
    return app.IsStateActive(debug);
}

bool DebugMenuAccess::Open(AppUIStateMachine& app, DebugStateMachine& debug) {
    // Being open already counts as a refusal, so the menu is not pushed twice.
    if (!Enabled() || !debug.HasState() || IsOpen(app, debug)) {
        return false;
    }
    auto* transitions = SceneTransitionManager::Instance();
    auto* prefabs = PrefabManager::Instance();
    if (transitions == nullptr || prefabs == nullptr || !transitions->Initialized() ||
        transitions->IsTransitioning()) {
        platform::Log::Warning("DebugMenuAccess: the menu opens only once a scene has settled");
        return false;
    }
    const auto scene = transitions->ActiveScene();
    if (scene != SceneEnums::Scenes::Lobby && scene != SceneEnums::Scenes::Game) {
        platform::Log::Warning("DebugMenuAccess: the menu opens over the lobby or the table only");
        return false;
    }
    // The views go with every scene change; the first opening in a scene
    // brings them back.
    if (debug.View() == nullptr) {
        debug.LoadCanvasView(true);
        // Loading puts requests in the queue, and the view exists only once they are served; the
        // test below depends on this.
        ServeQueuedViewsNow(*prefabs);
    }
    if (debug.View() == nullptr) {
        platform::Log::Error("DebugMenuAccess: the menu's view could not be loaded");
        return false;
    }
    // Comes after every refusal, so a failed opening leaves the stack as it was.
    app.PushState(debug);
    return true;
}

bool DebugMenuAccess::Close(AppUIStateMachine& app, DebugStateMachine& debug) {
    if (!IsOpen(app, debug)) {
        return false;
    }
    debug.Close();
    return true;
}

}  // namespace hearts
