#include "foundation/state_machine.h"

#include <algorithm>

namespace hearts {

void State::Enter() {
    OnEnter();
    OnEnterEvent.Invoke();
}

void State::Enabled() {
    OnEnabled();
    OnEnabledEvent.Invoke();
}

void State::Update(float deltaTime) {
    OnUpdate(deltaTime);
    OnUpdateEvent.Invoke(deltaTime);
}

void State::Disabled() {
    OnDisabled();
    OnDisabledEvent.Invoke();
}

void State::Exit() {
    OnExit();
    OnExitEvent.Invoke();
}

bool StateMachine::IsStateActive(const State* state) const {
    return std::find(states_.begin(), states_.end(), state) != states_.end();
}

// By identity rather than by position: a hook may already have changed the
// stack when the state is taken out.
void StateMachine::Erase(const State* state) {
    auto it = std::find(states_.begin(), states_.end(), state);
    if (it != states_.end()) {
        states_.erase(it);
    }
}

void StateMachine::PushState(State* state) {
    if (state == nullptr || IsStateActive(state)) {
        return;
    }
    if (!states_.empty() && !silentMode_) {
        states_.back()->Disabled();
    }
    states_.push_back(state);
    state->Enter();
    if (!silentMode_) {
        state->Enabled();
    }
}

void StateMachine::PopState() {
    if (states_.empty()) {
        return;
    }
    State* top = states_.back();
    if (!silentMode_) {
        top->Disabled();
    }
    top->Exit();
    Erase(top);
    if (!states_.empty() && !silentMode_) {
        states_.back()->Enabled();
    }
}

void StateMachine::AdvanceState(State* state) {
    if (state == nullptr || IsStateActive(state)) {
        return;
    }
    if (!states_.empty()) {
        State* top = states_.back();
        if (!silentMode_) {
            top->Disabled();
        }
        top->Exit();
        Erase(top);
    }
    states_.push_back(state);
    state->Enter();
    if (!silentMode_) {
        state->Enabled();
    }
}

void StateMachine::RemoveState(State* state) {
    if (state == nullptr || !IsStateActive(state)) {
        return;
    }
    const bool wasTop = states_.back() == state;
    // A covered state was disabled when it was covered; only its exit runs.
    if (wasTop && !silentMode_) {
        state->Disabled();
    }
    state->Exit();
    Erase(state);
    if (wasTop && !states_.empty() && !silentMode_) {
        states_.back()->Enabled();
    }
}

void StateMachine::UnpushState() {
    if (!states_.empty()) {
        states_.pop_back();
    }
}

void StateMachine::UnpopState(State* state) {
    if (state != nullptr && !IsStateActive(state)) {
        states_.push_back(state);
    }
}

void StateMachine::Reset() {
    // Through the virtual pop, so each uncovered state is enabled before it
    // is in turn disabled and exited, exactly as single pops would do.
    const std::size_t count = states_.size();
    for (std::size_t i = 0; i < count; ++i) {
        PopState();
    }
}

void StateMachine::Update(float deltaTime) {
    if (silentMode_) {
        return;
    }
    // The count is re-read every step: a state may push or pop from its own
    // update, and a state pushed now is updated in this same pass.
    for (std::size_t i = 0; i < states_.size(); ++i) {
        State* state = states_[i];
        state->Update(deltaTime);
    }
}

}  // namespace hearts
