#pragma once
// An on/off control: a click flips it; its graphic (a check mark) shows while
// it is on.
#include "platform/core/event.h"
#include "platform/ui/ui_selectable.h"

namespace platform {

class Toggle : public Selectable {
public:
    bool IsOn() const { return isOn_; }
    // Calls the listeners when the value changes.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    Event<bool>& OnValueChanged() { return onValueChanged_; }

    Graphic* GetGraphic() const { return graphic_; }
    void SetGraphic(Graphic* graphic);

    void OnPointerClick(const PointerEventData&) override;

    // Selectable's fields, and "isOn", "graphic": ref.
    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;

private:
    void ShowGraphic();

    bool isOn_ = false;
    Graphic* graphic_ = nullptr;
    Event<bool> onValueChanged_;
};

}  // namespace platform
