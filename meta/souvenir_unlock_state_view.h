#pragma once
// The souvenir choice screen's class-wide moment that the tutorial follows:
// raised once the screen's intro has ended and its choices take touches.
// The screen itself is not built yet; it raises this when it is.
#include "platform/core/event.h"

namespace hearts {

class SouvenirUnlockStateView {
public:
    static platform::Event<>& OnSouvenirUnlockScreenOpen() {
        static platform::Event<> event;
        return event;
    }
};

}  // namespace hearts
