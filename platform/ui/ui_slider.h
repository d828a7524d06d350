#pragma once
// A value between a minimum and a maximum, set by pressing or dragging along
// its track; a fill rectangle and a handle show it.
#include "platform/core/event.h"
#include "platform/ui/ui_selectable.h"

namespace platform {

class RectTransform;

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float MinValue() const { return minValue_; }
    float MaxValue() const { return maxValue_; }
    // Changing the range clamps the value into it (listeners hear a change).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool WholeNumbers() const { return wholeNumbers_; }
    void SetWholeNumbers(bool whole);
    Direction GetDirection() const { return direction_; }
    void SetDirection(Direction d);

    float Value() const { return value_; }
    // Clamped to the range (and rounded with whole numbers); the listeners
    // are called when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    Event<float>& OnValueChanged() { return onValueChanged_; }

    RectTransform* FillRect() const { return fillRect_; }
    void SetFillRect(RectTransform* r);
    RectTransform* HandleRect() const { return handleRect_; }
    void SetHandleRect(RectTransform* r);

    bool HandlesDrag() const override { return true; }
    bool DragsFromPress() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    // Selectable's fields, and "minValue", "maxValue", "wholeNumbers",
    // "value", "direction": "LeftToRight" | "RightToLeft" | "BottomToTop" |
    // "TopToBottom", "fillRect", "handleRect": refs.
    void LoadFields(FieldReader& reader) override;

protected:
    void Awake() override;

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void DragTo(glm::vec2 screenPoint);
    bool Reversed() const;
    int AxisIndex() const;

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
    Direction direction_ = Direction::LeftToRight;
    RectTransform* fillRect_ = nullptr;
    RectTransform* handleRect_ = nullptr;
    Event<float> onValueChanged_;
};

}  // namespace platform
