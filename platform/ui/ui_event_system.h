#pragma once
// Routes the first touch to the UI. Each frame it reads Input's touch: when a
// touch begins, the topmost ray-cast target under it is found (canvas sort
// order, then drawing order) and the nearest PointerHandler on it or above it
// that wants presses gets OnPointerDown; moves go to the pressed handler's
// drag (at once for handlers that drag from the press, as sliders do, else
// after the drag threshold); on release the pressed handler gets OnPointerUp,
// and OnPointerClick when the release is over the same handler and no drag
// took it. While enabled it answers Input::IsPointerOverUI.
#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace platform {

class Graphic;

struct PointerEventData {
    glm::vec2 position{0.0f};       // screen pixels from the bottom-left
    glm::vec2 delta{0.0f};          // since the last event
    glm::vec2 pressPosition{0.0f};  // where the touch began
    bool dragging = false;
};

// Implemented by UI components that react to the pointer; every handler is
// optional.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    // Whether this handler currently takes presses (a non-interactable button
    // does not; the press then goes to nobody).
    virtual bool AcceptsPointer() const { return true; }
    // Drags start at the press instead of after the threshold (sliders).
    virtual bool DragsFromPress() const { return false; }
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    // Wants drags at all; when not, a drag over it still clicks on release
    // over it.
    virtual bool HandlesDrag() const { return false; }
};

class EventSystem : public Component {
public:
    // The enabled event system (the newest, when several are), or null.
    static EventSystem* Current();

    // Pixels a touch must move before it counts as a drag.
    float DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

    // The topmost ray-cast target under the point, or null.
    Graphic* RaycastTopmost(glm::vec2 screenPoint) const;
    bool IsPointerOverUI(glm::vec2 screenPoint) const { return RaycastTopmost(screenPoint); }

    // The handler that holds the current press, or null.
    PointerHandler* PressedHandler() const { return pressed_; }

    // One pass over this frame's touch (Update calls it).
    void Process();

    // "dragThreshold".
    void LoadFields(FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float) override;
    void OnDestroy() override;

private:
    void Release(glm::vec2 position, bool canceled);
    void ForgetPress();
    bool PressAlive() const;
    void TakeOver();

    float dragThreshold_ = 10.0f;
    Subscription overUiTest_;
    PointerHandler* pressed_ = nullptr;
    WeakRef<Component> pressedComponent_;
    PointerHandler* dragging_ = nullptr;
    PointerEventData data_;
};

// The nearest handler on the graphic's object or its ancestors that accepts
// the pointer, with its component; null when none.
PointerHandler* FindPointerHandler(Graphic& graphic, Component** component = nullptr);

}  // namespace platform
