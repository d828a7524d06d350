#pragma once
// A stack of states: the top one is enabled, the ones under it stay entered
// but disabled, and every stacked state is updated each frame. Owners create,
// initialise and destroy their states; the machine only points at them.
#include <vector>

#include "platform/core/event.h"

namespace hearts {

class State {
public:
    State() = default;
    virtual ~State() = default;
    // Machines compare states by address, so a state has one identity.
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Owners that wrap a bare State listen here instead of subclassing.
    platform::Event<> OnEnterEvent;
    platform::Event<> OnEnabledEvent;
    platform::Event<float> OnUpdateEvent;
    platform::Event<> OnDisabledEvent;
    platform::Event<> OnExitEvent;

    virtual void Initialize() {}
    virtual void Uninitialize() {}
    virtual void OnEnter() {}
    virtual void OnEnabled() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnDisabled() {}
    virtual void OnExit() {}

    // Called by the machine: the hook first, then the event.
    void Enter();
    void Enabled();
    void Update(float deltaTime);
    void Disabled();
    void Exit();
};

class StateMachine {
public:
    StateMachine() = default;
    virtual ~StateMachine() = default;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    virtual void PushState(State* state);
    virtual void PopState();
    // Replaces the top state, or pushes when the stack is empty.
    virtual void AdvanceState(State* state);
    virtual void RemoveState(State* state);
    // Undo of a push and of a pop: the stack changes, no hook runs.
    virtual void UnpushState();
    virtual void UnpopState(State* state);
    virtual void Reset();
    virtual void Update(float deltaTime);

    State* GetCurrentState() const { return states_.empty() ? nullptr : states_.back(); }
    // True for covered states as well as the top one.
    bool IsStateActive(const State* state) const;

    // While silent only enter and exit run; replayed or undone commands must
    // not wake screens. Leaving silent mode replays nothing.
    bool SilentMode() const { return silentMode_; }
    void SetSilentMode(bool silent) { silentMode_ = silent; }

    // Bottom first; for debug screens.
    const std::vector<State*>& States() const { return states_; }

private:
    void Erase(const State* state);

    std::vector<State*> states_;
    bool silentMode_ = false;
};

}  // namespace hearts
