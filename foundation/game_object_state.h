#pragma once
// Screens as states on scene objects. A GameObjectState owns one State of a
// stack machine and shows its object while the state is on a stack; a
// UIGameObjectState adds a view instantiated from the template its
// FactoryObjectType names; a UIGameObjectStateMachine hosts a machine of child
// screen states. The whole tree lives under the root screen machine's object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/prefab_types.h"
#include "foundation/state_machine.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"

namespace hearts {

class GameObjectState : public platform::Component {
public:
    State& GetState() const { return *state_; }
    bool HasState() const { return state_ != nullptr; }

    virtual bool IsInitiallyDisabled() const { return true; }
    virtual void Initialize();
    virtual void OnEnter() {}
    virtual void OnEnabled() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnDisabled() {}
    virtual void OnExit() {}

protected:
    void Enter();
    void Enabled();
    void UpdateState(float deltaTime);
    void Disabled();
    void Exit();

private:
    std::unique_ptr<State> state_;
    platform::SubscriptionSet bindings_;
};

// A state hosting a machine of child states; no screen uses it.
class GameObjectStateMachine : public GameObjectState {
public:
    void SetStates(std::vector<GameObjectState*> states) { states_ = std::move(states); }
    StateMachine& GetStateMachine() { return stateMachine_; }

    void Initialize() override;
    void OnUpdate(float deltaTime) override;

    void LoadFields(platform::FieldReader& reader) override;

private:
    std::vector<GameObjectState*> states_;
    StateMachine stateMachine_;
};

// Base of every screen view.
class UIView : public platform::Component {
public:
    virtual void Initialize() {}
    virtual void OnEnter() {}
    virtual void OnEnabled() {}
    virtual void OnUpdate(float deltaTime) { (void)deltaTime; }
    virtual void OnDisabled() {}
    virtual void OnExit() {}
    virtual void Uninitialize() {}

    // The authored references that are not set, by field name; the template
    // check reports them, since a view missing one would fail on first use.
    virtual std::vector<std::string> MissingReferences() const { return {}; }
    // The animation cues that a flow waits on; every one must be called by
    // some clip of the view's animator, or that flow never ends.
    virtual std::vector<std::string> EndCues() const { return {}; }
};

class UIGameObjectState : public GameObjectState {
public:
    virtual ePrefabTypes FactoryObjectType() const { return static_cast<ePrefabTypes>(0); }
    virtual void LoadCanvasView(bool loadChildren) { (void)loadChildren; }
    virtual void UnloadCanvasView(bool unloadChildren);

    UIView* ViewObject() const { return viewObject_.Get(); }

    void OnEnter() override;
    void OnEnabled() override;
    void OnUpdate(float deltaTime) override;
    void OnDisabled() override;
    void OnExit() override;

protected:
    // The loading routine of every concrete screen state: queue the
    // template, and when it is served adopt its view of class TView as
    // typedView and as the loaded view, initialise it and let wire subscribe
    // to it. The typed reference is cleared again when the view is unloaded.
    template <class TView>
    void LoadView(TView*& typedView, std::function<void(TView&)> wire) {
        RequestView([this, &typedView, wire = std::move(wire)](platform::GameObject& object) {
            auto* view = FindView<TView>(object);
            if (view == nullptr) {
                return false;
            }
            typedView = view;
            clearTypedView_ = [&typedView]() { typedView = nullptr; };
            Adopt(*view);
            if (wire) {
                wire(*view);
            }
            return true;
        });
    }

private:
    template <class TView>
    static TView* FindView(platform::GameObject& object) {
        if (auto* view = object.GetComponent<TView>()) {
            return view;
        }
        return object.GetComponentInChildren<TView>(true);
    }
    void RequestView(std::function<bool(platform::GameObject&)> adopt);
    void Adopt(UIView& view);

    platform::WeakRef<UIView> viewObject_;
    std::function<void()> clearTypedView_;
};

class UIGameObjectStateMachine : public UIGameObjectState {
public:
    const std::vector<UIGameObjectState*>& States() const { return states_; }
    void SetStates(std::vector<UIGameObjectState*> states) { states_ = std::move(states); }
    StateMachine& GetStateMachine() { return stateMachine_; }

    void Initialize() override;
    void OnEnter() override;
    void OnUpdate(float deltaTime) override;
    void LoadCanvasView(bool loadChildren) override;
    void UnloadCanvasView(bool unloadChildren) override;

    void PushState(UIGameObjectState& child);
    void PopState();
    void AdvanceState(UIGameObjectState& child);
    void RemoveState(UIGameObjectState& child);
    State* GetCurrentState() const { return stateMachine_.GetCurrentState(); }
    bool IsStateActive(const UIGameObjectState& child) const;
    bool IsCurrent(const UIGameObjectState& child) const;
    void UpdateStateMachine(float deltaTime) { stateMachine_.Update(deltaTime); }
    void ResetStateMachine() { stateMachine_.Reset(); }

    // "states": [{"$ref": ...}, ...] in their fixed order.
    void LoadFields(platform::FieldReader& reader) override;

private:
    std::vector<UIGameObjectState*> states_;
    StateMachine stateMachine_;
};

}  // namespace hearts
