/*
 * Copies a slider's value into a text label on every update instead of listening for changes, and
 * does nothing until both references are set.
 */
#include "debug/debug_slider_value.h"

#include <fmt/format.h>

#include "platform/engine/object_template.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"

namespace hearts {

// Always two decimals: 0.5 gives "0.50" and 3 gives "3.00".
std::string DebugSliderValue::Format(float value) {
    return fmt::format("{:.2f}", value);
}

void DebugSliderValue::LoadFields(platform::FieldReader& reader) {
    reader.Ref("slider", slider_);
    reader.Ref("text", text_);
}

void DebugSliderValue::Update(float /*deltaTime*/) {
    if (slider_ != nullptr && text_ != nullptr) {
        text_->SetText(Format(slider_->Value()));
    }
}

}  // namespace hearts
