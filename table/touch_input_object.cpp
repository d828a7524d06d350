/*
 * Switches the collider that rays hit on or off, and loads that collider and the hold depth from a
 * template.
 */
#include "table/touch_input_object.h"

#include "platform/engine/object_template.h"

namespace hearts {

void TouchInputObject::EnableTouch(bool enabled) {
    // Without a collider the call does nothing.
    if (inputCollider_ != nullptr) {
        inputCollider_->SetEnabled(enabled);
    }
}

void TouchInputObject::LoadFields(platform::FieldReader& reader) {
    reader.Ref("inputCollider", inputCollider_);
    reader.Field("holdDistanceFromCamera", holdDistanceFromCamera_);
}

}  // namespace hearts
