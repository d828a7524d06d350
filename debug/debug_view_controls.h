#pragma once
// Small helpers the developer screens share: binding a control's listener
// to a handle set, writing a label, and listing the references a template
// left unset.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_selectable.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_toggle.h"

namespace hearts::debug_controls {

inline void OnClick(platform::SubscriptionSet& set, platform::Button* button,
                    std::function<void()> handler) {
    if (button != nullptr) {
        set += button->AddClickListener(std::move(handler));
    }
}

inline void OnToggle(platform::SubscriptionSet& set, platform::Toggle* toggle,
                     std::function<void(bool)> handler) {
    if (toggle != nullptr) {
        set += toggle->OnValueChanged().Add(std::move(handler));
    }
}

inline void OnChoose(platform::SubscriptionSet& set, platform::Dropdown* dropdown,
                     std::function<void(int)> handler) {
    if (dropdown != nullptr) {
        set += dropdown->OnValueChanged().Add(std::move(handler));
    }
}

inline void OnSlide(platform::SubscriptionSet& set, platform::Slider* slider,
                    std::function<void(float)> handler) {
    if (slider != nullptr) {
        set += slider->OnValueChanged().Add(std::move(handler));
    }
}

inline void SetText(platform::Text* text, const std::string& value) {
    if (text != nullptr) {
        text->SetText(value);
    }
}

inline void SetInteractable(platform::Selectable* control, bool interactable) {
    if (control != nullptr) {
        control->SetInteractable(interactable);
    }
}

// Raises a request only when somebody listens for it.
template <class... Args, class... Values>
void Raise(platform::Event<Args...>& event, Values&&... values) {
    if (event.HasListeners()) {
        event.Invoke(std::forward<Values>(values)...);
    }
}

// Collects the names of the references a template did not set.
class Missing {
public:
    template <class T>
    Missing& Check(const T* ref, const char* name) {
        if (ref == nullptr) {
            names_.emplace_back(name);
        }
        return *this;
    }
    std::vector<std::string> Names() { return std::move(names_); }

private:
    std::vector<std::string> names_;
};

}  // namespace hearts::debug_controls
