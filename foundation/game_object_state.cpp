/*
 * Ties game objects to states: an object is switched on when its state is entered and off when it
 * exits, and UI states pass each step on to their view if one is loaded. Initialize creates the
 * inner State and binds its events, so it has to run before the state is pushed on a machine. The
 * machines initialize their children and drive the current ones through stateMachine_ from their
 * own update. Views come and go separately, through RequestView with Adopt and through
 * UnloadCanvasView.
 */
#include "foundation/game_object_state.h"

#include <exception>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "foundation/prefab_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/io/log.h"

namespace hearts {

// ---- GameObjectState ----

void GameObjectState::Initialize() {
    GetGameObject().SetActive(!IsInitiallyDisabled());
    state_ = std::make_unique<State>();
    // Emptied first so that after a repeated Initialize the list holds only the bindings to the
    // new State.
    bindings_.Clear();
    bindings_ += state_->OnEnterEvent.Add([this]() { Enter(); });
    bindings_ += state_->OnEnabledEvent.Add([this]() { Enabled(); });
    bindings_ += state_->OnUpdateEvent.Add([this](float dt) { UpdateState(dt); });
    bindings_ += state_->OnDisabledEvent.Add([this]() { Disabled(); });
    bindings_ += state_->OnExitEvent.Add([this]() { Exit(); });
}

void GameObjectState::Enter() {
    // Switched on before the hook, so OnEnter works on an active object. Exit mirrors this: its
    // hook runs first, while the object is still active.
    GetGameObject().SetActive(true);
    OnEnter();
}

void GameObjectState::Enabled() {
    OnEnabled();
}

void GameObjectState::UpdateState(float deltaTime) {
    OnUpdate(deltaTime);
}

void GameObjectState::Disabled() {
    OnDisabled();
}

void GameObjectState::Exit() {
    OnExit();
    GetGameObject().SetActive(false);
}

// ---- GameObjectStateMachine ----

void GameObjectStateMachine::LoadFields(platform::FieldReader& reader) {
    reader.Refs("states", states_);
}

void GameObjectStateMachine::Initialize() {
    GameObjectState::Initialize();
    for (GameObjectState* child : states_) {
        // An empty slot is skipped and the remaining children are still initialized, whereas the
        // UI machine stops at the first one.
        if (child != nullptr) {
            child->Initialize();
        }
    }
}

void GameObjectStateMachine::OnUpdate(float deltaTime) {
    stateMachine_.Update(deltaTime);
}

// ---- UIGameObjectState ----

void UIGameObjectState::OnEnter() {
    GameObjectState::OnEnter();
    // The view is looked up again at each step because it may arrive or be unloaded between two of
    // them. Without one, the state still runs its own part.
    if (UIView* view = ViewObject()) {
        view->OnEnter();
    }
}

void UIGameObjectState::OnEnabled() {
    GameObjectState::OnEnabled();
    if (UIView* view = ViewObject()) {
        view->OnEnabled();
    }
}

void UIGameObjectState::OnUpdate(float deltaTime) {
    GameObjectState::OnUpdate(deltaTime);
    if (UIView* view = ViewObject()) {
        view->OnUpdate(deltaTime);
    }
}

void UIGameObjectState::OnDisabled() {
    GameObjectState::OnDisabled();
    if (UIView* view = ViewObject()) {
        view->OnDisabled();
    }
}

void UIGameObjectState::OnExit() {
    GameObjectState::OnExit();
    if (UIView* view = ViewObject()) {
        view->OnExit();
    }
}

// The flag is ignored because a plain state has no children; the state machine's version handles
// them.
void UIGameObjectState::UnloadCanvasView(bool /*unloadChildren*/) {
    // The typed reference goes with the view: a state must never reach a
    // destroyed view through it.
    if (clearTypedView_) {
        clearTypedView_();
        clearTypedView_ = nullptr;
    }
    UIView* view = ViewObject();
    if (view == nullptr) {
        viewObject_.Reset();
        return;
    }
    // The view closes down while its object still exists; then the whole object is destroyed and
    // the reference dropped.
    view->Uninitialize();
    platform::GameObject::Destroy(&view->GetGameObject());
    viewObject_.Reset();
}

void UIGameObjectState::RequestView(std::function<bool(platform::GameObject&)> adopt) {
    auto* prefabs = PrefabManager::Instance();
    if (prefabs == nullptr) {
        DebugLogger::LogError("UIGameObjectState: no template manager to load a view");
        return;
    }
    // The template may arrive after this state has been destroyed, so the callback holds a weak
    // reference and its own copy of the type for the error message.
    platform::WeakRef<UIGameObjectState> self(this);
    const auto type = FactoryObjectType();
    prefabs->RequestPrefab(
        type, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
        [self, type, adopt = std::move(adopt)](platform::GameObject* object) {
            if (object == nullptr) {
                return;
            }
            // The order matters: adopt is not called once the state is gone. An object that finds
            // no taker is destroyed, since nothing else here would hold it.
            if (self.Get() == nullptr || !adopt(*object)) {
                DebugLogger::LogError(FormatComposite("The template {0} has no view for its screen",
                                                      static_cast<int>(type)));
                platform::GameObject::Destroy(object);
            }
        });
}

void UIGameObjectState::Adopt(UIView& view) {
    // The reference and the parent are set before Initialize, so the view starts up already in its
    // place under the state.
    viewObject_ = &view;
    view.GetGameObject().GetTransform().SetParent(&GetGameObject().GetTransform(), true);
    view.Initialize();
}

// ---- UIGameObjectStateMachine ----

void UIGameObjectStateMachine::LoadFields(platform::FieldReader& reader) {
    reader.Refs("states", states_);
}

// Stops at the first missing or throwing child. With the states A, none, C, A is initialized,
// index 1 is logged and C stays without a State, which is why IsStateActive and IsCurrent ask
// HasState first.
void UIGameObjectStateMachine::Initialize() {
    GameObjectState::Initialize();
    for (std::size_t i = 0; i < states_.size(); ++i) {
        UIGameObjectState* child = states_[i];
        if (child == nullptr) {
            platform::Log::Error(FormatComposite("Missing state at index {0} in object {1}",
                                                 static_cast<int>(i), GetGameObject().Name()));
            return;
        }
        try {
            child->Initialize();
        } catch (const std::exception& e) {
            platform::Log::Exception(GetGameObject().Name() + ": " + e.what());
            return;
        }
    }
}

void UIGameObjectStateMachine::OnEnter() {
    UIGameObjectState::OnEnter();
    // Done at each entry, so the machine does not resume with the child states of an earlier
    // visit.
    stateMachine_.Reset();
}

void UIGameObjectStateMachine::OnUpdate(float deltaTime) {
    UIGameObjectState::OnUpdate(deltaTime);
    stateMachine_.Update(deltaTime);
}

// Loads nothing for the machine itself; the request only travels down to the children, and false
// makes the call do nothing.
void UIGameObjectStateMachine::LoadCanvasView(bool loadChildren) {
    if (!loadChildren) {
        return;
    }
    for (UIGameObjectState* child : states_) {
        if (child != nullptr) {
            child->LoadCanvasView(true);
        }
    }
}

void UIGameObjectStateMachine::UnloadCanvasView(bool unloadChildren) {
    // The child states are cleared before any view goes. The base call gets false because the loop
    // below takes care of the children.
    stateMachine_.Reset();
    UIGameObjectState::UnloadCanvasView(false);
    if (!unloadChildren) {
        return;
    }
    for (UIGameObjectState* child : states_) {
        if (child != nullptr) {
            child->UnloadCanvasView(true);
        }
    }
}

// The child must be initialized, since its State is used here without a HasState check. Moving it
// to the last sibling keeps the object order in step with the stack, newest last.
void UIGameObjectStateMachine::PushState(UIGameObjectState& child) {
    stateMachine_.PushState(&child.GetState());
    child.GetGameObject().GetTransform().SetAsLastSibling();
}

void UIGameObjectStateMachine::PopState() {
    stateMachine_.PopState();
}

// The child is moved to the end here too, so a state reached by advancing is ordered like a pushed
// one.
void UIGameObjectStateMachine::AdvanceState(UIGameObjectState& child) {
    stateMachine_.AdvanceState(&child.GetState());
    child.GetGameObject().GetTransform().SetAsLastSibling();
}

void UIGameObjectStateMachine::RemoveState(UIGameObjectState& child) {
    stateMachine_.RemoveState(&child.GetState());
}

bool UIGameObjectStateMachine::IsStateActive(const UIGameObjectState& child) const {
    return child.HasState() && stateMachine_.IsStateActive(&child.GetState());
}

bool UIGameObjectStateMachine::IsCurrent(const UIGameObjectState& child) const {
    // Compares addresses, so it holds for the single state that the machine names as current.
    // HasState comes first because a child that was never initialized has no State to compare.
    return child.HasState() && stateMachine_.GetCurrentState() == &child.GetState();
}

}  // namespace hearts
