#pragma once
// Box colliders and ray casts against them; touch input finds cards this way.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/component.h"

namespace platform {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // normalised by the caster
};

// An oriented box in its object's space: centre and size, scaled and rotated
// with the object's transform.
class BoxCollider : public Component {
public:
    const glm::vec3& Center() const { return center_; }
    void SetCenter(const glm::vec3& c) { center_ = c; }
    const glm::vec3& Size() const { return size_; }
    void SetSize(const glm::vec3& s) { size_ = s; }

    // Distance along the ray to the box's surface, when the ray hits it.
    std::optional<float> Intersect(const Ray& ray) const;

    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    GameObject* gameObject = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    static constexpr int kAllLayers = ~0;

    // The nearest enabled collider on an active object whose layer is in the
    // mask, within maxDistance.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = 1e30f,
                                             int layerMask = kAllLayers);

    // Used by the colliders themselves.
    static void Register(BoxCollider& collider);
    static void Unregister(BoxCollider& collider);
};

}  // namespace platform
