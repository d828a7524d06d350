#pragma once
// Position, rotation and scale of a scene object within its parent, and the
// ordered list of its children.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *owner_; }

    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        Changed();
    }
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s) {
        localScale_ = s;
        Changed();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }

    Transform* Parent() const { return parent_; }
    // Re-parents; keeps the world pose when worldPositionStays, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Re-parents keeping the world scale only: for a caller that sets the
    // local position and rotation right after (a card snapped into place).
    // It ends exactly as SetParent(parent, true) followed by those two sets,
    // without working out a world pose that would be overwritten.
    void SetParentKeepingScale(Transform* parent);
    bool IsChildOf(const Transform& other) const;
    Transform& Root();

    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // Finds a descendant by a slash-separated path of names ("a/b").
    Transform* Find(std::string_view path) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

private:
    friend class GameObject;
    friend class Engine;
    void DetachFromParent();
    enum class Kept { Local, Scale, World };
    void Reparent(Transform* parent, Kept kept);
    // Drops the world matrices kept for this transform and those below it.
    void Changed();

    // What a walk up the chain and a change of pose read come first, in
    // one stretch: a card changes parent and place thousands of times a
    // game, and each time every transform above it is read.
    GameObject* owner_;
    Transform* parent_ = nullptr;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    // Whether the matrices and rotation below are held (see them).
    mutable bool toWorldHeld_ = false;
    mutable bool toLocalHeld_ = false;
    mutable bool worldRotationHeld_ = false;
    std::vector<Transform*> children_;
    // The world matrix and its inverse, computed as before but once until
    // this transform or one above it changes: reparenting and placing a
    // card ask for its containers' matrices again and again. A transform
    // holds a matrix only while its parent holds one too, so dropping stops
    // where nothing is held.
    mutable glm::mat4 toWorld_{1.0f};
    mutable glm::mat4 toLocal_{1.0f};
    // The world rotation likewise (the same product, kept): every card taken
    // in asks its new container for it. Held only beside the world matrix,
    // so it is dropped with it.
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace platform
