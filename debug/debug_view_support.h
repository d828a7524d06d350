/*
 * Lets views act on optional controls without testing each pointer, and collects the names of the
 * references that are unset.
 */
#pragma once
// Small null-safe helpers the developer screens share.
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_selectable.h"
#include "platform/ui/ui_text.h"

namespace hearts::debug_view {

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

// Acts on the game object that holds the component, not on the component alone.
inline void SetActive(platform::Component* component, bool active) {
    if (component != nullptr) {
        component->GetGameObject().SetActive(active);
    }
}

// Appends to the caller's list, so several calls build one report in call order.
template <class T>
void Require(std::vector<std::string>& missing, const T* ref, const char* name) {
    if (ref == nullptr) {
        missing.emplace_back(name);
    }
}

}  // namespace hearts::debug_view
