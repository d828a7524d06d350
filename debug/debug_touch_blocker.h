#pragma once
// Keeps table touches away from the game while a developer screen shows:
// the screen blocks when its view becomes active and releases when it goes,
// and the table's touch manager is left as it was before.
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace hearts {

class TouchInputManager;

class DebugTouchBlocker {
public:
    DebugTouchBlocker();

    void Block();
    void Release();
    TouchInputManager* Manager() const { return manager_.Get(); }

private:
    // The menu's views may be loaded after the table announced its manager.
    TouchInputManager* FindManager();

    platform::WeakRef<TouchInputManager> manager_;
    platform::Subscription announced_;
    bool blocking_ = false;
    bool enabledBefore_ = true;
};

}  // namespace hearts
