#pragma once
// The table's one touch dispatcher. Each frame it reads the first touch,
// casts a ray from the table camera and calls the touchable object under the
// finger: enter and exit as the finger crosses objects, down on the object
// the touch began on, stay while it is held and up when it ends. A touch that
// ends over nothing while nothing is held is a dead tap; the human's hand
// uses it to drop its selection.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"
#include "platform/render/camera.h"

namespace hearts {

class TouchInputObject;

// What a frame's first touch says, as the dispatcher and the swipe handler
// read it: no touch gives position (0, 0) and no flags.
struct FirstTouch {
    glm::vec2 position{0.0f};
    bool down = false;
    bool held = false;
    bool up = false;

    static FirstTouch Read();
};

class TouchInputManager : public platform::Component {
public:
    using PointEvent = platform::Event<const glm::vec3&>;

    // Raised when a manager's object is created, for views built before it
    // (the pause menu switches input off through it).
    static platform::Event<TouchInputManager&>& OnTouchInputManagerInitialized();

    bool IsInputEnabled() const { return isInputEnabled_; }
    // While off, touches are not looked at; the held and hovered objects stay
    // as they were, so a touch in progress goes on when input returns.
    void SetInputEnabled(bool enabled) { isInputEnabled_ = enabled; }

    // A touch that ended over no touchable object while nothing was held.
    PointEvent& OnDeadTap() { return onDeadTap_; }

    platform::Camera* RaycastCamera() const { return raycastCamera_; }
    void SetRaycastCamera(platform::Camera* camera) { raycastCamera_ = camera; }
    int LayerMask() const { return layerMask_; }
    void SetLayerMask(int mask) { layerMask_ = mask; }
    float RayCastDistance() const { return rayCastDistance_; }

    const std::optional<platform::RaycastHit>& Hit() const { return hit_; }
    TouchInputObject* LastTouchObject() const { return lastTouchObject_.Get(); }
    TouchInputObject* LastHeldTouchObject() const { return lastHeldTouchObject_.Get(); }

    // "raycastCamera": {"$ref": camera}, "layerMask": int, "rayCastDistance": float.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;
    void Update(float deltaTime) override;

private:
    platform::Camera* Camera() const;
    // The finger's world point at the hovered object's hold depth.
    glm::vec3 HeldWorldPoint(const glm::vec2& touchPosition) const;
    void Dispatch();

    platform::Camera* raycastCamera_ = nullptr;
    int layerMask_ = platform::Physics::kAllLayers;
    float rayCastDistance_ = 100.0f;
    std::optional<platform::RaycastHit> hit_;
    // Weak: a card may be destroyed while the finger is on it.
    platform::WeakRef<TouchInputObject> lastTouchObject_;
    platform::WeakRef<TouchInputObject> lastHeldTouchObject_;
    PointEvent onDeadTap_;
    bool isInputEnabled_ = true;
};

}  // namespace hearts
