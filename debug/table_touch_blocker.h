#pragma once
// Keeps table touches away from the game while a developer screen shows
// over the table. It learns the table's touch dispatcher from its
// announcement and, since a screen's view is often made after the table
// scene has woken, also finds it in the table scene when first needed.
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace hearts {

class TouchInputManager;

class TableTouchBlocker {
public:
    // Listens for the dispatcher's announcement while the blocker lives.
    void Listen();
    void Stop();
    void Learn(TouchInputManager& manager);

    // Turns table input off while the screen shows, and back on after; an
    // unblock without a block changes nothing, so input that someone else
    // turned off stays off.
    void Block();
    void Unblock();
    bool Blocking() const { return blocking_; }

    TouchInputManager* Manager() const { return manager_.Get(); }

private:
    TouchInputManager* Find();

    platform::WeakRef<TouchInputManager> manager_;
    platform::Subscription announcement_;
    bool blocking_ = false;
};

}  // namespace hearts
