/*
 * Turns the frame's touch into pointer calls on UI components. Enabling a system puts it last in a
 * shared list; just that last one acts in Update, and the next newest takes over when it is
 * disabled. The first phase of a touch finds a handler by ray cast and a walk up the parents, and
 * that handler is held, with a weak reference to its component, until the release. Later phases go
 * to the held handler wherever the touch moves, and Release clears the press before it calls out.
 */
#include "platform/ui/ui_event_system.h"

#include <algorithm>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_graphic.h"

namespace platform {

namespace {

// Enabled event systems, the newest last: the newest one routes touches and
// answers the pointer-over-UI test, so that two scenes with one each never
// handle a touch twice.
std::vector<EventSystem*>& EnabledSystems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

}  // namespace

// Climbs from the hit graphic to the root, so a press on a label reaches the button above it. A
// disabled component is skipped and the climb goes on, while an enabled handler that refuses ends
// it. component is written only when a handler is returned.
PointerHandler* FindPointerHandler(Graphic& graphic, Component** component) {
    for (Transform* t = &graphic.GetTransform(); t != nullptr; t = t->Parent()) {
        for (const auto& c : t->GetGameObject().Components()) {
            if (c->IsBeingDestroyed() || !c->Enabled()) {
                continue;
            }
            if (auto* handler = dynamic_cast<PointerHandler*>(c.get())) {
                // The nearest handler decides, also when it refuses: a press
                // on a disabled button must not fall through to its parent.
                if (!handler->AcceptsPointer()) {
                    return nullptr;
                }
                if (component != nullptr) {
                    *component = c.get();
                }
                return handler;
            }
        }
    }
    return nullptr;
}

EventSystem* EventSystem::Current() {
    const auto& systems = EnabledSystems();
    return systems.empty() ? nullptr : systems.back();
}

void EventSystem::TakeOver() {
    // The test captures this, so OnDisable has to reset the subscription before the system goes
    // away.
    overUiTest_ =
        Input::SetPointerOverUiTest([this](glm::vec2 point) { return IsPointerOverUI(point); });
}

Graphic* EventSystem::RaycastTopmost(glm::vec2 screenPoint) const {
    auto canvases = Canvas::RootCanvases();
    // Walks from the last root canvas to the first; the first canvas with a hit wins, and those
    // behind it are not asked.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto hits = (*it)->RaycastAll(screenPoint);
        if (!hits.empty()) {
            return hits.front();
        }
    }
    return nullptr;
}

void EventSystem::OnEnable() {
    auto& systems = EnabledSystems();
    if (!systems.empty()) {
        Log::Warning("More than one event system is enabled; the newest routes touches");
        systems.back()->ForgetPress();
    }
    systems.push_back(this);
    TakeOver();
}

void EventSystem::OnDisable() {
    ForgetPress();
    overUiTest_.Reset();
    auto& systems = EnabledSystems();
    // Read before the erase, which would hide it. Disabling an older system leaves the current
    // one's test in place.
    const bool wasCurrent = !systems.empty() && systems.back() == this;
    std::erase(systems, this);
    if (wasCurrent && !systems.empty()) {
        systems.back()->TakeOver();
    }
}

void EventSystem::OnDestroy() {
    ForgetPress();
}

void EventSystem::Update(float) {
    if (Current() == this) {
        Process();
    }
}

void EventSystem::ForgetPress() {
    pressed_ = nullptr;
    pressedComponent_.Reset();
    dragging_ = nullptr;
}

bool EventSystem::PressAlive() const {
    // pressed_ is a raw pointer and can outlive its object; the weak reference to the same
    // component tells whether it may still be called.
    return pressed_ != nullptr && pressedComponent_.Get() != nullptr &&
           !pressedComponent_->IsBeingDestroyed();
}

void EventSystem::Process() {
    const auto touch = Input::GetTouch();
    if (!touch) {
        if (pressed_ != nullptr) {
            // The touch ended without our seeing its last phase.
            Release(data_.position, true);
        }
        return;
    }
    const glm::vec2 position = touch->position;
    if (touch->phase == TouchPhase::Began) {
        if (pressed_ != nullptr) {
            // A new touch began while a press was held: the old handler gets its OnPointerUp, but
            // no click, before the new press starts.
            Release(data_.position, true);
        }
        data_ = PointerEventData{position, glm::vec2(0.0f), position, false};
        Component* component = nullptr;
        Graphic* hit = RaycastTopmost(position);
        PointerHandler* handler = hit != nullptr ? FindPointerHandler(*hit, &component) : nullptr;
        if (handler == nullptr) {
            // With pressed_ still null, the later phases of this touch do nothing, even when it
            // slides onto a button.
            return;
        }
        pressed_ = handler;
        pressedComponent_ = component;
        handler->OnPointerDown(data_);
        return;
    }
    if (pressed_ == nullptr) {
        return;
    }
    if (!PressAlive()) {
        ForgetPress();
        return;
    }
    data_.delta = position - data_.position;
    data_.position = position;
    if (touch->phase == TouchPhase::Moved || touch->phase == TouchPhase::Stationary) {
        if (dragging_ == nullptr && pressed_->HandlesDrag() && touch->phase == TouchPhase::Moved) {
            // Measured from the press point, not from the last frame, so slow drags add up: with a
            // threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and
            // begins the drag.
            const bool far =
                glm::length(position - data_.pressPosition) >= std::max(dragThreshold_, 0.0f);
            if (pressed_->DragsFromPress() || far) {
                dragging_ = pressed_;
                data_.dragging = true;
                dragging_->OnBeginDrag(data_);
            }
        }
        // Checked again because OnBeginDrag may have destroyed the handler. The frame that begins
        // a drag also delivers its first OnDrag.
        if (dragging_ != nullptr && touch->phase == TouchPhase::Moved && PressAlive()) {
            dragging_->OnDrag(data_);
        }
        return;
    }
    Release(position, touch->phase == TouchPhase::Canceled);
}

void EventSystem::Release(glm::vec2 position, bool canceled) {
    if (!PressAlive()) {
        ForgetPress();
        return;
    }
    PointerHandler* pressed = pressed_;
    PointerHandler* dragging = dragging_;
    data_.position = position;
    // Forget first: a handler may start a new press or destroy itself.
    ForgetPress();
    pressed->OnPointerUp(data_);
    if (dragging != nullptr) {
        dragging->OnEndDrag(data_);
    }
    if (canceled) {
        return;
    }
    // A click needs a fresh ray cast at the release point to lead to the same handler; it may hit
    // another child graphic of the same button.
    Graphic* hit = RaycastTopmost(position);
    if (hit != nullptr && FindPointerHandler(*hit) == pressed) {
        pressed->OnPointerClick(data_);
    }
}

void EventSystem::LoadFields(FieldReader& reader) {
    reader.Field("dragThreshold", dragThreshold_);
}

}  // namespace platform
