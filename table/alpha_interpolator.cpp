/*
 * Sets a text's alpha from a curve sampled at elapsed time over duration, and deactivates the
 * object on the first update after the time is used up.
 */
#include "table/alpha_interpolator.h"

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_text.h"

namespace hearts {

void AlphaInterpolator::LoadFields(platform::FieldReader& reader) {
    reader.Field("duration", duration_);
    reader.Field("opacityCurve", opacityCurve_);
    reader.Ref("text", text_);
}

void AlphaInterpolator::OnEnable() {
    elapsed_ = 0.0f;
}

void AlphaInterpolator::Update(float deltaTime) {
    // Elapsed time starts at zero, so passing this test means the divisor below is above zero; a
    // duration of 0 skips the curve and hides the object on its first update.
    if (duration_ > elapsed_) {
        elapsed_ += deltaTime;
        if (text_ != nullptr) {
            glm::vec4 color = text_->Color();
            color.a = opacityCurve_.Evaluate(elapsed_ / duration_);
            text_->SetColor(color);
        }
    } else {
        GetGameObject().SetActive(false);
    }
}

}  // namespace hearts
