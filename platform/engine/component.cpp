/*
 * Switches a component on and off and passes its routines to the current engine, which runs them
 * with this component as owner. The enabled flag changes even on a detached or dying component,
 * but no callback follows then. Disabling calls OnDisable and leaves routines running;
 * DeactivateComponent stops those when the object goes inactive.
 */
#include "platform/engine/component.h"

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"

namespace platform {

Transform& Component::GetTransform() const {
    return gameObject_->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroying_ && gameObject_ != nullptr && gameObject_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (destroying_ || gameObject_ == nullptr) {
        return;
    }
    if (enabled) {
        Engine::Current().ActivateComponent(*this);
    } else if (enableCalled_) {
        // Cleared before the callback so that OnDisable runs at most once for each OnEnable, even
        // if it changes the enabled state itself.
        enableCalled_ = false;
        OnDisable();
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (gameObject_ == nullptr || !gameObject_->ActiveInHierarchy() || destroying_) {
        Log::Error("Routine couldn't be started because the object '" +
                   (gameObject_ != nullptr ? gameObject_->Name() : std::string("?")) +
                   "' is inactive");
        return {};
    }
    startedRoutine_ = true;
    return Engine::Current().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (handle.IsValid()) {
        Engine::Current().Routines().Stop(handle.Id());
    }
}

void Component::StopAllRoutines() {
    if (!startedRoutine_) {
        return;
    }
    Engine::Current().Routines().StopAll(this);
}

std::size_t Component::RunningRoutineCount() const {
    return Engine::Current().Routines().CountFor(this);
}

}  // namespace platform
