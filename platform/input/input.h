#pragma once
// The first touch, as the game reads it. Window mouse and touch events and
// scripted touches in tests go through the same calls, so a test's tap takes
// the path a player's does.
//
// Positions are pixels from the bottom-left corner of the screen (the camera's
// screen space). A touch that begins in a frame reports Began that frame; on
// later frames Moved when its position changed, else Stationary; the frame it
// is released reports Ended (or Canceled); the frame after, there is no touch.
// The pointer position stays where the last touch was.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/event.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// The few keys a desktop or developer build listens to.
enum class Key { Backquote, F12 };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // ---- read by the game ----
    static int TouchCount();
    // The first touch; nullopt when there is none this frame.
    static std::optional<Touch> GetTouch();
    static glm::vec2 PointerPosition();
    // Whether the point lies over an element of the UI (the event system
    // answers; false when none is registered).
    static bool IsPointerOverUI(glm::vec2 screenPoint);
    // Whether the key went down since the frame before this one.
    static bool GetKeyDown(Key key);

    // ---- fed by the window and by tests ----
    static void PointerDown(glm::vec2 screenPoint);
    static void PointerMove(glm::vec2 screenPoint);
    static void PointerUp(glm::vec2 screenPoint);
    static void PointerCancel();
    static void KeyDown(Key key);

    // Called by the engine at the start of each frame: turns what arrived
    // since the last frame into this frame's touch phase.
    static void BeginFrame();
    static void Reset();

    using PointerOverUiTest = std::function<bool(glm::vec2)>;
    // The UI event system answers IsPointerOverUI while the handle is held.
    [[nodiscard]] static Subscription SetPointerOverUiTest(PointerOverUiTest test);
};

}  // namespace platform
