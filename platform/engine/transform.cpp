#include "platform/engine/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/mathf.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"

namespace platform {

void Transform::Changed() {
    if (!toWorldHeld_) {
        return;  // nor is anything below held
    }
    toWorldHeld_ = false;
    toLocalHeld_ = false;
    worldRotationHeld_ = false;
    for (Transform* child : children_) {
        child->Changed();
    }
}

void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    Changed();
}

glm::vec3 Transform::LocalEulerAngles() const {
    return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation_ = Euler(degrees);
    Changed();
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    return m;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    if (toWorldHeld_) {
        return toWorld_;
    }
    if (parent_ != nullptr) {
        parent_->LocalToWorldMatrix();  // held first: see toWorldHeld_
    }
    // Multiplied from this transform up, as always, so the result is the
    // same to the last bit.
    glm::mat4 m = LocalMatrix();
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        m = p->LocalMatrix() * m;
    }
    toWorld_ = m;
    toWorldHeld_ = true;
    return m;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    if (!toLocalHeld_) {
        toLocal_ = glm::inverse(LocalToWorldMatrix());
        toLocalHeld_ = true;
    }
    return toLocal_;
}

glm::vec3 Transform::Position() const {
    if (parent_ == nullptr) {
        return localPosition_;
    }
    return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ = parent_ == nullptr ? p : parent_->InverseTransformPoint(p);
    Changed();
}

glm::quat Transform::Rotation() const {
    if (worldRotationHeld_) {
        return worldRotation_;
    }
    glm::quat q = localRotation_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        q = p->localRotation_ * q;
    }
    if (toWorldHeld_) {
        worldRotation_ = q;
        worldRotationHeld_ = true;
    }
    return q;
}

void Transform::SetRotation(const glm::quat& q) {
    localRotation_ = parent_ == nullptr ? glm::normalize(q)
                                        : glm::normalize(glm::inverse(parent_->Rotation()) * q);
    Changed();
}

glm::vec3 Transform::EulerAngles() const {
    return ToEuler(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(Euler(degrees));
}

glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        s *= p->localScale_;
    }
    return s;
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return Rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(Rotation()) * d;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &other) {
            return true;
        }
    }
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_ != nullptr) {
        t = t->parent_;
    }
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return children_[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* child : current->children_) {
            if (child->owner_->Name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (parent_ == nullptr) {
        return 0;
    }
    const auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) {
        return;
    }
    auto& s = parent_->children_;
    s.erase(std::find(s.begin(), s.end(), this));
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // A card taken into a container is appended there and then asked to be
    // last: it already is.
    if (parent_ != nullptr && parent_->children_.back() != this) {
        SetSiblingIndex(parent_->ChildCount());
    }
}

void Transform::DetachFromParent() {
    if (parent_ != nullptr) {
        auto& s = parent_->children_;
        s.erase(std::find(s.begin(), s.end(), this));  // a child is listed once
        parent_ = nullptr;
        Changed();
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    Reparent(parent, worldPositionStays ? Kept::World : Kept::Local);
}

void Transform::SetParentKeepingScale(Transform* parent) {
    Reparent(parent, Kept::Scale);
}

void Transform::Reparent(Transform* parent, Kept kept) {
    if (parent == parent_) {
        return;  // no change
    }
    // One walk up each chain answers what the move needs of it: whether the
    // new parent lies below this transform, whether each chain is active,
    // and each chain's scale, multiplied upward as LossyScale does. Cards
    // change parent thousands of times a game.
    bool parentChainActive = true;
    glm::vec3 parentScale(1.0f);
    if (parent != nullptr) {
        parentScale = parent->localScale_;
        for (const Transform* t = parent; t != nullptr; t = t->parent_) {
            if (t == this) {
                return;  // a cycle
            }
            parentChainActive = parentChainActive && t->owner_->activeSelf_;
            if (t != parent) {
                parentScale *= t->localScale_;
            }
        }
    }
    GameObject& object = *owner_;
    bool wasActive = object.activeSelf_;
    glm::vec3 worldScale = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_) {
        wasActive = wasActive && p->owner_->activeSelf_;
        worldScale *= p->localScale_;
    }
    if (kept == Kept::Local) {
        worldScale = glm::vec3(1.0f);
    }
    // Read before the detach; only a transform that becomes a root needs it.
    const int oldScene = parent == nullptr && parent_ != nullptr ? object.SceneHandle() : 0;
    glm::vec3 worldPos{0.0f};
    glm::quat worldRot{1.0f, 0.0f, 0.0f, 0.0f};
    if (kept == Kept::World) {
        worldPos = Position();
        worldRot = Rotation();
    }
    const bool wasRoot = parent_ == nullptr;

    DetachFromParent();
    if (parent != nullptr) {
        parent_ = parent;
        parent->children_.push_back(this);
        Changed();
    }
    if (kept == Kept::World) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    if (kept != Kept::Local) {
        localScale_ = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
        Changed();
    }
    // Most moves go from one parent to another within the same active
    // hierarchy: the engine hears only of what changed.
    const bool rootChanged = wasRoot != (parent_ == nullptr);
    const bool nowActive = object.activeSelf_ && parentChainActive;
    const bool activeChanged = wasActive != nowActive && !object.IsBeingDestroyed();
    if ((rootChanged || activeChanged) && Engine::HasCurrent()) {
        Engine& engine = Engine::Current();
        if (rootChanged) {
            if (parent_ == nullptr) {
                object.scene_ = oldScene;
            }
            engine.RootChanged(object, parent_ == nullptr);
        }
        if (activeChanged) {
            engine.HierarchyActiveChanged(object, nowActive);
        }
    }
}

}  // namespace platform
