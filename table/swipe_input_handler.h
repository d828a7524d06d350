#pragma once
// Turns a quick one-finger flick into a direction. Only the start and the end
// of a touch count, both measured in screen widths so that a vertical flick
// needs the same finger travel as a horizontal one.
#include <glm/glm.hpp>

#include "platform/core/event.h"
#include "platform/engine/component.h"

namespace hearts {

class SwipeInputHandler : public platform::Component {
public:
    static constexpr float minSwipeDistance = 0.1f;  // screen widths
    static constexpr float maxSwipeTime = 0.35f;     // seconds of game time

    // The unit direction of the swipe, x to the right and y up.
    platform::Event<const glm::vec2&>& OnSwipe() { return onSwipe_; }

    bool IsTouchInProgress() const { return isTouchInProgress_; }

protected:
    void Update(float deltaTime) override;

private:
    platform::Event<const glm::vec2&> onSwipe_;
    bool isTouchInProgress_ = false;
    glm::vec2 touchStartPosition_{0.0f};
    float touchStartTime_ = 0.0f;
};

}  // namespace hearts
