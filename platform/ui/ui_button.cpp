/*
 * Pointer clicks pass through Click's gate, so a blocked button stays silent.
 */
#include "platform/ui/ui_button.h"

namespace platform {

void Button::Click() {
    if (AcceptsPointer()) {
        onClick_.Invoke();
    }
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

}  // namespace platform
