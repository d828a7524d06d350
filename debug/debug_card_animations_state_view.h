#pragma once
// The developer card-animation screen. Only its class-wide selection-type
// event exists so far: the screen raises it with the index chosen in its
// list (0 single tap, 1 double tap) and the human's hand follows it.
#include "platform/core/event.h"

namespace hearts {

class DebugCardAnimationsStateView {
public:
    static inline platform::Event<int> CardSelectionTypeChangedEvent;
};

}  // namespace hearts
