/*
 * Update remembers where and when a touch began and, when it ends, raises the swipe event if the
 * travel was long enough and quick enough.
 */
#include "table/swipe_input_handler.h"

#include <algorithm>

#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "table/touch_input_manager.h"

namespace hearts {

void SwipeInputHandler::Update(float /*deltaTime*/) {
    const FirstTouch touch = FirstTouch::Read();
    // Both axes are divided by the width: at 1000 pixels, 150 pixels of travel is 0.15 either way.
    // The floor of 1 prevents division by zero.
    const float screenWidth = static_cast<float>(std::max(1, platform::Application::ScreenWidth()));
    const glm::vec2 position = touch.position / screenWidth;
    if (touch.down) {
        isTouchInProgress_ = true;
        touchStartPosition_ = position;
        touchStartTime_ = platform::Time::GameTime();
        return;
    }
    if (!touch.up || !isTouchInProgress_) {
        return;
    }
    isTouchInProgress_ = false;
    const glm::vec2 delta = position - touchStartPosition_;
    const float length = glm::length(delta);
    if (length >= minSwipeDistance &&
        platform::Time::GameTime() - touchStartTime_ <= maxSwipeTime) {
        onSwipe_.Invoke(delta / length);
    }
}

}  // namespace hearts
