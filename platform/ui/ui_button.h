#pragma once
// A button: a press and a release over it while interactable is a click.
#include <functional>

#include "platform/core/event.h"
#include "platform/ui/ui_selectable.h"

namespace platform {

class Button : public Selectable {
public:
    // Listeners are called in the order added; the handle removes one.
    Event<>& OnClick() { return onClick_; }
    [[nodiscard]] Subscription AddClickListener(std::function<void()> listener) {
        return onClick_.Add(std::move(listener));
    }

    // Clicks as a release over the button would (nothing when not
    // interactable or not active).
    void Click();

    void OnPointerClick(const PointerEventData&) override;

private:
    Event<> onClick_;
};

}  // namespace platform
