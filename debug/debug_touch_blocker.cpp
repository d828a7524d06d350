/*
 * Switches the table's touch input off and later puts back the setting it found. The manager comes
 * from its announcement or, failing that, from a lookup by object name.
 */
#include "debug/debug_touch_blocker.h"

#include "platform/engine/game_object.h"
#include "table/touch_input_manager.h"

namespace hearts {
namespace {
constexpr const char* kTouchInputObject = "TouchInput";
}

DebugTouchBlocker::DebugTouchBlocker() {
    // The handler captures this object's address, so the blocker must stay where it was built
    // while subscribed.
    announced_ = TouchInputManager::OnTouchInputManagerInitialized().Add(
        [this](TouchInputManager& manager) { manager_ = &manager; });
}

TouchInputManager* DebugTouchBlocker::FindManager() {
    if (manager_.Get() == nullptr) {
        if (platform::GameObject* object = platform::GameObject::Find(kTouchInputObject)) {
            manager_ = object->GetComponent<TouchInputManager>();
        }
    }
    return manager_.Get();
}

void DebugTouchBlocker::Block() {
    TouchInputManager* manager = FindManager();
    if (manager == nullptr || blocking_) {
        return;
    }
    // Saved on the first block only. Saving again while blocked would record false, and Release
    // would then leave touches off.
    enabledBefore_ = manager->IsInputEnabled();
    manager->SetInputEnabled(false);
    blocking_ = true;
}

void DebugTouchBlocker::Release() {
    if (!blocking_) {
        return;
    }
    blocking_ = false;
    if (TouchInputManager* manager = manager_.Get()) {
        manager->SetInputEnabled(enabledBefore_);
    }
}

}  // namespace hearts
