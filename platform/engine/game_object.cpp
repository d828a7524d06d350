/*
 * Passes creation, destruction, search by name and scene moves to the current engine, and keeps
 * only the object's own flag, components and lookup cache here. Whether an object is active and
 * which scene it is in are worked out by walking up the parents on request, so children hold no
 * copy that could go stale.
 */
#include "platform/engine/game_object.h"

#include "platform/engine/engine.h"

namespace platform {

GameObject& GameObject::Create(std::string name, Transform* parent) {
    return Engine::Current().CreateObject(std::move(name), parent);
}

void GameObject::Destroy(GameObject* object) {
    if (object != nullptr) {
        Engine::Current().RequestDestroy(*object);
    }
}

void GameObject::Destroy(Component* component) {
    if (component != nullptr) {
        Engine::Current().RequestDestroy(*component);
    }
}

void GameObject::DontDestroyOnLoad(GameObject& object) {
    Engine& engine = Engine::Current();
    engine.MoveToScene(object.GetTransform().Root().GetGameObject(), engine.KeptSceneHandle());
}

GameObject* GameObject::Find(std::string_view name) {
    return Engine::Current().FindActive(name);
}

GameObject::GameObject(std::string name) : Object(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
        if (!t->GetGameObject().activeSelf_) {
            return false;
        }
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    // Compared before and after the flag flips, because under an inactive parent the flag alone
    // changes nothing: both come out false and the engine is not told.
    const bool was = ActiveInHierarchy();
    activeSelf_ = active;
    const bool now = ActiveInHierarchy();
    if (was != now && !destroying_) {
        Engine::Current().HierarchyActiveChanged(*this, now);
    }
}

int GameObject::SceneHandle() const {
    const Transform* t = &transform_;
    while (t->Parent() != nullptr) {
        t = t->Parent();
    }
    return t->GetGameObject().scene_;
}

void GameObject::RememberLookup(const std::type_info* type, const void* found) const {
    // A handful of types per object is the common case; an object asked for
    // many more starts over rather than growing without bound.
    constexpr std::size_t MaxLookups = 8;
    if (lookups_.size() >= MaxLookups) {
        lookups_.clear();
    }
    lookups_.push_back({type, found});
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    // A null remembered for this type would hide the new component, so the cache is emptied before
    // the engine hears of it.
    ForgetLookups();
    Engine::Current().Attached(c);
}

}  // namespace platform
