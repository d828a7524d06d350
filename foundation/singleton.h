#pragma once
// Base of the long-lived managers: one registered instance per type, kept
// across scene changes, with a flag that says when its set-up is complete
// (possibly frames after Initialize, when it waits on a service).
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace hearts {

template <class T>
class Singleton : public platform::Component {
public:
    // Null until Initialize has run, and again once the object is gone.
    static T* Instance() { return instance_.Get(); }

    bool Initialized() const { return initialized_; }
    void SetInitialized(bool value) { initialized_ = value; }

    // Registers this object as the instance and keeps it across scenes.
    // Overrides return at once when already initialised, call this, do their
    // own set-up and set Initialized when ready.
    virtual void Initialize() {
        instance_ = static_cast<T*>(this);
        platform::GameObject::DontDestroyOnLoad(GetGameObject());
    }

private:
    static inline platform::WeakRef<T> instance_;
    bool initialized_ = false;
};

}  // namespace hearts
