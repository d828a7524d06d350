/*
 * Turns table touches off only if they were on, so unblocking can always set them back to true
 * without a saved value. Listen and Stop start and end the wait for a manager's announcement, and
 * Find searches the Game scene when none is held.
 */
#include "debug/table_touch_blocker.h"

#include "foundation/scene_enums.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "table/touch_input_manager.h"

namespace hearts {

void TableTouchBlocker::Listen() {
    announcement_ = TouchInputManager::OnTouchInputManagerInitialized().Add(
        [this](TouchInputManager& manager) { Learn(manager); });
}

// Ends the announcements only; a block already taken lasts until Unblock.
void TableTouchBlocker::Stop() {
    announcement_.Reset();
}

void TableTouchBlocker::Learn(TouchInputManager& manager) {
    manager_ = &manager;
}

TouchInputManager* TableTouchBlocker::Find() {
    if (manager_.Get() == nullptr) {
        const auto scene = platform::SceneManager::GetSceneByBuildIndex(
            static_cast<int>(SceneEnums::Scenes::Game));
        for (platform::GameObject* root : scene.RootObjects()) {
            if (auto* manager = root->GetComponentInChildren<TouchInputManager>(true)) {
                manager_ = manager;
                break;
            }
        }
    }
    return manager_.Get();
}

void TableTouchBlocker::Block() {
    if (blocking_) {
        return;
    }
    // If touches are already off, no block is recorded, so Unblock won't switch on input that
    // something else had disabled.
    if (auto* manager = Find(); manager != nullptr && manager->IsInputEnabled()) {
        manager->SetInputEnabled(false);
        blocking_ = true;
    }
}

void TableTouchBlocker::Unblock() {
    if (!blocking_) {
        return;
    }
    blocking_ = false;
    // Uses the manager already held and starts no search; if it is gone, only the flag is reset.
    if (auto* manager = manager_.Get()) {
        manager->SetInputEnabled(true);
    }
}

}  // namespace hearts
