#pragma once
// A scene object: a name, an active flag, a Transform and components. The
// engine owns every object; hierarchy links are non-owning. Destruction is
// deferred to the end of the frame so iteration and routines stay safe.
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace platform {

class Engine;
class SceneRef;

class GameObject : public Object {
public:
    // Creates an object in the active scene, or under parent when given.
    static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Keeps a root object (and its children) alive across scene unloads.
    static void DontDestroyOnLoad(GameObject& object);
    // First active object with this name anywhere, or null.
    static GameObject* Find(std::string_view name);

    explicit GameObject(std::string name);
    ~GameObject() override;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsBeingDestroyed() const { return destroying_; }

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // The scene of the root of this object's hierarchy.
    int SceneHandle() const;

    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    // Removes the first component of type T at the end of the frame.
    template <class T>
    bool RemoveComponent() {
        T* c = GetComponent<T>();
        if (c == nullptr) {
            return false;
        }
        Destroy(c);
        return true;
    }

    // The answer per type is kept until a component is added, removed or
    // marked for destruction: frames ask the same objects for the same types
    // over and over, and the search casts through RTTI.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const LookupEntry& entry : lookups_) {
            if (entry.type == type) {
                return static_cast<T*>(const_cast<void*>(entry.found));
            }
        }
        T* found = nullptr;
        for (const auto& c : components_) {
            if (!c->destroying_) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    break;
                }
            }
        }
        RememberLookup(type, found);
        return found;
    }

    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents<T>(out);
        return out;
    }

    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : transform_.Children()) {
            if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
            if (auto* c = t->GetGameObject().GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;

    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        // An object known to hold no T (the usual answer) is not searched;
        // a search notes the first it finds, which is GetComponent's answer.
        const std::type_info* type = &typeid(T);
        bool known = false;
        for (const LookupEntry& entry : lookups_) {
            if (entry.type == type) {
                if (entry.found == nullptr) {
                    return;
                }
                known = true;
                break;
            }
        }
        T* first = nullptr;
        for (const auto& c : components_) {
            if (!c->destroying_) {
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    out.push_back(t);
                    first = first == nullptr ? t : first;
                }
            }
        }
        if (!known) {
            RememberLookup(type, first);
        }
    }

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        AppendComponents<T>(out);
        for (Transform* child : transform_.Children()) {
            child->GetGameObject().CollectInChildren<T>(out, includeInactive);
        }
    }

    void Attach(std::unique_ptr<Component> component);
    void PropagateActive(bool wasActive);

    struct LookupEntry {
        const std::type_info* type;
        const void* found;  // the cast pointer (or null), as GetComponent<type> returns it
    };
    void RememberLookup(const std::type_info* type, const void* found) const;
    // Called whenever the list of live components changes.
    void ForgetLookups() { lookups_.clear(); }

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    mutable std::vector<LookupEntry> lookups_;
    bool activeSelf_ = true;
    bool destroying_ = false;
    int layer_ = 0;
    int scene_ = 0;  // only meaningful on roots
};

}  // namespace platform
