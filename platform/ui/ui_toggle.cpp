/*
 * Holds an on/off value and enables the linked graphic to match it.
 */
#include "platform/ui/ui_toggle.h"

#include "platform/ui/ui_graphic.h"

namespace platform {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) {
        return;
    }
    // The graphic changes before the listeners run, so they see the toggle in its new state.
    SetIsOnWithoutNotify(on);
    onValueChanged_.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::SetGraphic(Graphic* graphic) {
    graphic_ = graphic;
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (graphic_ != nullptr && !graphic_->IsBeingDestroyed()) {
        graphic_->SetEnabled(isOn_);
    }
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (AcceptsPointer()) {
        SetIsOn(!isOn_);
    }
}

void Toggle::Awake() {
    Selectable::Awake();
    // LoadFields only stores isOn_ and graphic_; this first brings them into line.
    ShowGraphic();
}

void Toggle::LoadFields(FieldReader& reader) {
    Selectable::LoadFields(reader);
    reader.Field("isOn", isOn_);
    reader.Ref("graphic", graphic_);
}

}  // namespace platform
