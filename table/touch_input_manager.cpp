/*
 * Update runs Dispatch while input is enabled. Dispatch reads the touch, casts the ray and then
 * takes one of two paths, for a touchable object hit or for none. Two weak references carry state
 * between frames: the object last hovered, which drives enter and exit and supplies the hold
 * depth, and the object held, which receives stay and up wherever the finger has gone.
 */
#include "table/touch_input_manager.h"

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/input/input.h"
#include "table/touch_input_object.h"

namespace hearts {

FirstTouch FirstTouch::Read() {
    FirstTouch read;
    const auto touch = platform::Input::GetTouch();
    if (!touch) {
        return read;
    }
    read.position = touch->position;
    read.down = touch->phase == platform::TouchPhase::Began;
    read.held = touch->phase == platform::TouchPhase::Moved ||
                touch->phase == platform::TouchPhase::Stationary;
    // A canceled touch counts as ended, so the held object still gets its up call and is let go.
    read.up = touch->phase == platform::TouchPhase::Ended ||
              touch->phase == platform::TouchPhase::Canceled;
    return read;
}

platform::Event<TouchInputManager&>& TouchInputManager::OnTouchInputManagerInitialized() {
    // Created on first use and shared by all managers, so a view can subscribe before any manager
    // exists.
    static platform::Event<TouchInputManager&> event;
    return event;
}

void TouchInputManager::LoadFields(platform::FieldReader& reader) {
    reader.Ref("raycastCamera", raycastCamera_);
    reader.Field("layerMask", layerMask_);
    reader.Field("rayCastDistance", rayCastDistance_);
}

void TouchInputManager::Awake() {
    OnTouchInputManagerInitialized().Invoke(*this);
}

void TouchInputManager::Update(float /*deltaTime*/) {
    if (isInputEnabled_) {
        Dispatch();
    }
}

platform::Camera* TouchInputManager::Camera() const {
    return raycastCamera_ != nullptr ? raycastCamera_ : platform::Camera::Main();
}

// The depth comes from the hovered object, not the held one, and is 0 when there is none. Without
// a camera the result is the world origin.
glm::vec3 TouchInputManager::HeldWorldPoint(const glm::vec2& touchPosition) const {
    const TouchInputObject* hovered = lastTouchObject_.Get();
    const float depth = hovered != nullptr ? hovered->HoldDistanceFromCamera() : 0.0f;
    const platform::Camera* camera = Camera();
    if (camera == nullptr) {
        return glm::vec3(0.0f);
    }
    return camera->ScreenToWorldPoint({touchPosition.x, touchPosition.y, depth});
}

void TouchInputManager::Dispatch() {
    const FirstTouch touch = FirstTouch::Read();

    // The ray follows the pointer, which stays where the last touch was, so
    // objects are entered and left between touches too.
    hit_.reset();
    if (const platform::Camera* camera = Camera()) {
        const platform::Ray ray = camera->ScreenPointToRay(platform::Input::PointerPosition());
        hit_ = platform::Physics::Raycast(ray, rayCastDistance_, layerMask_);
    }
    // This blocks only a new touch down. A touch already holding an object still sends it stay and
    // up while over the UI.
    const bool overUi = platform::Input::IsPointerOverUI(touch.position);

    TouchInputObject* touched = hit_ && hit_->gameObject != nullptr
                                    ? hit_->gameObject->GetComponent<TouchInputObject>()
                                    : nullptr;
    if (touched != nullptr) {
        const glm::vec3 point = hit_->point;
        TouchInputObject* last = lastTouchObject_.Get();
        // The old object's exit comes before the new one's enter; staying on the same object sends
        // neither.
        if (touched != last) {
            if (last != nullptr) {
                last->OnTouchExit(point);
            }
            touched->OnTouchEnter(point);
            lastTouchObject_ = touched;
        }
        if (touch.down && !overUi) {
            touched->OnTouchDown(point);
            lastHeldTouchObject_ = touched;
            return;
        }
        if (touch.up) {
            // Up goes to the object the touch began on, even if the finger ended over another one.
            if (TouchInputObject* held = lastHeldTouchObject_.Get()) {
                held->OnTouchUp(point);
            }
            lastHeldTouchObject_.Reset();
            return;
        }
        if (touch.held) {
            if (TouchInputObject* held = lastHeldTouchObject_.Get()) {
                held->OnTouchStay(HeldWorldPoint(touch.position));
            }
        }
        return;
    }

    // Taken before lastTouchObject_ can be reset, since its depth is needed. That reference
    // survives until the touch ends, so a card dragged over empty space keeps its depth.
    const glm::vec3 point = HeldWorldPoint(touch.position);
    if (TouchInputObject* last = lastTouchObject_.Get()) {
        last->OnTouchExit(point);
    }
    if (touch.up) {
        TouchInputObject* held = lastHeldTouchObject_.Get();
        if (held == nullptr) {
            onDeadTap_.Invoke(point);
        } else {
            held->OnTouchUp(point);
        }
        lastHeldTouchObject_.Reset();
        lastTouchObject_.Reset();
        return;
    }
    if (touch.held) {
        if (TouchInputObject* held = lastHeldTouchObject_.Get()) {
            held->OnTouchStay(point);
        }
    }
}

}  // namespace hearts
