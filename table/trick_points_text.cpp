/*
 * Connects a pooled text to its label and two tweens, either from code or from authored fields.
 */
#include "table/trick_points_text.h"

#include "platform/engine/object_template.h"
#include "platform/ui/ui_text.h"
#include "table/alpha_interpolator.h"
#include "table/transform_interpolator.h"

namespace hearts {

// Call this before the fly-out's Initialize, which hands the label to the fade. The parts are not
// owned here.
void TrickTakingPointsText::SetParts(platform::Text* text,
                                     TransformInterpolator* transformInterpolator,
                                     AlphaInterpolator* alphaInterpolator) {
    text_ = text;
    transformInterpolator_ = transformInterpolator;
    alphaInterpolator_ = alphaInterpolator;
}

void TrickTakingPointsText::LoadFields(platform::FieldReader& reader) {
    reader.Ref("text", text_);
    reader.Ref("transformInterpolator", transformInterpolator_);
    reader.Ref("alphaInterpolator", alphaInterpolator_);
}

}  // namespace hearts
