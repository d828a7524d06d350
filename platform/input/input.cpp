#include "platform/input/input.h"

#include <bitset>
#include <memory>

namespace platform {
namespace {

struct InputState {
    // What arrived since the last frame.
    bool downPending = false;
    bool upPending = false;
    bool cancelPending = false;
    glm::vec2 latest{0.0f};
    // Held by the pointer after the pending events are applied.
    bool held = false;

    std::optional<Touch> current;
    glm::vec2 pointer{0.0f};
    glm::vec2 lastReported{0.0f};

    std::shared_ptr<Input::PointerOverUiTest> overUi;

    static constexpr std::size_t kKeyCount = 2;
    std::bitset<kKeyCount> keysPending;
    std::bitset<kKeyCount> keysDown;
};

InputState& State() {
    static InputState state;
    return state;
}

}  // namespace

int Input::TouchCount() {
    return State().current ? 1 : 0;
}

std::optional<Touch> Input::GetTouch() {
    return State().current;
}

glm::vec2 Input::PointerPosition() {
    return State().pointer;
}

bool Input::IsPointerOverUI(glm::vec2 screenPoint) {
    const auto& test = State().overUi;
    return test && *test && (*test)(screenPoint);
}

bool Input::GetKeyDown(Key key) {
    return State().keysDown.test(static_cast<std::size_t>(key));
}

void Input::KeyDown(Key key) {
    State().keysPending.set(static_cast<std::size_t>(key));
}

void Input::PointerDown(glm::vec2 screenPoint) {
    auto& s = State();
    s.downPending = true;
    s.latest = screenPoint;
    s.pointer = screenPoint;
}

void Input::PointerMove(glm::vec2 screenPoint) {
    auto& s = State();
    s.latest = screenPoint;
    s.pointer = screenPoint;
}

void Input::PointerUp(glm::vec2 screenPoint) {
    auto& s = State();
    s.upPending = true;
    s.latest = screenPoint;
    s.pointer = screenPoint;
}

void Input::PointerCancel() {
    State().cancelPending = true;
}

void Input::BeginFrame() {
    auto& s = State();
    s.keysDown = s.keysPending;
    s.keysPending.reset();
    const bool wasActive = s.current && s.current->phase != TouchPhase::Ended &&
                           s.current->phase != TouchPhase::Canceled;
    if (wasActive) {
        Touch touch = *s.current;
        touch.deltaPosition = s.latest - s.lastReported;
        touch.position = s.latest;
        if (s.cancelPending) {
            touch.phase = TouchPhase::Canceled;
        } else if (s.upPending) {
            touch.phase = TouchPhase::Ended;
        } else {
            touch.phase =
                touch.deltaPosition == glm::vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        s.current = touch;
        s.lastReported = s.latest;
        // A press and release inside one frame of a held touch: the release
        // ends this touch; the new press begins on the next frame.
        s.upPending = false;
        s.cancelPending = false;
        // A press after the release waits in downPending for the next frame.
        return;
    }
    if (s.downPending) {
        Touch touch;
        touch.position = s.latest;
        touch.phase = TouchPhase::Began;
        s.current = touch;
        s.lastReported = s.latest;
        s.downPending = false;
        // A tap that went down and up between two frames still shows its
        // Began frame; its release is reported on the next frame.
        s.cancelPending = false;
        return;
    }
    s.current.reset();
    s.upPending = false;
    s.cancelPending = false;
}

void Input::Reset() {
    auto overUi = State().overUi;
    State() = InputState{};
    State().overUi = std::move(overUi);
}

Subscription Input::SetPointerOverUiTest(PointerOverUiTest test) {
    auto shared = std::make_shared<PointerOverUiTest>(std::move(test));
    State().overUi = shared;
    auto connection = std::make_shared<detail::EventConnection>();
    std::weak_ptr<PointerOverUiTest> weak = shared;
    connection->disconnect = [weak] {
        auto& current = State().overUi;
        if (current && current == weak.lock()) {
            current.reset();
        }
    };
    return Subscription(connection);
}

}  // namespace platform
