/*
 * Keeps one shared list of box colliders, which add themselves when enabled and drop out when
 * disabled, and answers ray casts by walking it. Raycast normalises the ray, filters by activity
 * and layer, asks Intersect for each remaining distance and keeps the nearest. The list holds bare
 * pointers, so a collider must be unregistered before it is destroyed.
 */
#include "platform/engine/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"

namespace platform {
namespace {

std::vector<BoxCollider*>& Colliders() {
    static std::vector<BoxCollider*> colliders;
    return colliders;
}

}  // namespace

void BoxCollider::LoadFields(FieldReader& reader) {
    reader.Field("center", center_);
    reader.Field("size", size_);
}

void BoxCollider::OnEnable() {
    Physics::Register(*this);
}
void BoxCollider::OnDisable() {
    Physics::Unregister(*this);
}

std::optional<float> BoxCollider::Intersect(const Ray& ray) const {
    // Work in the box's own space, where it is axis aligned; distances are
    // measured back in world space.
    const glm::mat4 toLocal = GetTransform().WorldToLocalMatrix();
    // The w of 1 applies the object's translation to the origin; the 0 below keeps it out of the
    // direction.
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f)) - center_;
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    const glm::vec3 half = glm::abs(size_) * 0.5f;
    float tMin = 0.0f;
    float tMax = std::numeric_limits<float>::max();
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces would divide by nearly zero; it can hit only if it
        // starts between them.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) {
                return std::nullopt;
            }
            continue;
        }
        // With half 0.5, o -5 and d 1 the ray enters at 4.5 and leaves at 5.5. The box is hit
        // where all three intervals overlap; tMin starts at 0, so boxes behind miss and a start
        // inside gives 0.
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        tMin = std::max(tMin, t1);
        tMax = std::min(tMax, t2);
        if (tMin > tMax) {
            return std::nullopt;
        }
    }
    // The local parameter equals the world one because the local direction is
    // the mapped world direction.
    return tMin * glm::length(ray.direction);
}

void Physics::Register(BoxCollider& collider) {
    auto& list = Colliders();
    if (std::find(list.begin(), list.end(), &collider) == list.end()) {
        list.push_back(&collider);
    }
}

void Physics::Unregister(BoxCollider& collider) {
    std::erase(Colliders(), &collider);
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    Ray unit = ray;
    if (glm::length(unit.direction) <= 0.0f) {
        return std::nullopt;
    }
    unit.direction = glm::normalize(unit.direction);
    std::optional<RaycastHit> best;
    for (BoxCollider* c : Colliders()) {
        GameObject& g = c->GetGameObject();
        const int layer = g.Layer();
        // The range test must precede the shift, which is undefined for 32 or more. Mask 8 admits
        // only layer 3.
        if (!c->IsActiveAndEnabled() || layer < 0 || layer > 31 ||
            (static_cast<unsigned>(layerMask) & (1u << layer)) == 0) {
            continue;
        }
        auto distance = c->Intersect(unit);
        if (!distance || *distance > maxDistance) {
            continue;
        }
        // On equal distances the collider registered first wins.
        if (!best || *distance < best->distance) {
            best = RaycastHit{c, &g, unit.origin + unit.direction * *distance, *distance};
        }
    }
    return best;
}

}  // namespace platform
