#pragma once
// The touchable part of a table object: the touch dispatcher calls its five
// callbacks with the world point under the finger, and its owner can switch
// its collider off so that rays pass it by.
#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/physics.h"

namespace hearts {

class TouchInputObject : public platform::Component {
public:
    using TouchEvent = platform::Event<const glm::vec3&>;

    TouchEvent& OnEnter() { return onEnter_; }
    TouchEvent& OnStay() { return onStay_; }
    TouchEvent& OnExit() { return onExit_; }
    TouchEvent& OnDown() { return onDown_; }
    TouchEvent& OnUp() { return onUp_; }

    void OnTouchEnter(const glm::vec3& point) { onEnter_.Invoke(point); }
    void OnTouchStay(const glm::vec3& point) { onStay_.Invoke(point); }
    void OnTouchExit(const glm::vec3& point) { onExit_.Invoke(point); }
    void OnTouchDown(const glm::vec3& point) { onDown_.Invoke(point); }
    void OnTouchUp(const glm::vec3& point) { onUp_.Invoke(point); }

    void EnableTouch(bool enabled);

    platform::BoxCollider* InputCollider() const { return inputCollider_; }
    // Depth in front of the camera at which a held finger's point is taken.
    float HoldDistanceFromCamera() const { return holdDistanceFromCamera_; }

    // "inputCollider": {"$ref": collider}, "holdDistanceFromCamera": float.
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::BoxCollider* inputCollider_ = nullptr;
    float holdDistanceFromCamera_ = 20.0f;
    TouchEvent onEnter_;
    TouchEvent onStay_;
    TouchEvent onExit_;
    TouchEvent onDown_;
    TouchEvent onUp_;
};

}  // namespace hearts
