/*
 * Holds a number within a range and lets presses and drags along a track change it. The value
 * setters, range setters and drags all end in Set, which clamps, updates the visuals and then
 * tells listeners. DragTo turns a screen point into a 0..1 fraction of the track, and
 * UpdateVisuals turns the value back into anchors of the optional fill and handle rectangles.
 */
#include "platform/ui/ui_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_fields.h"
#include "platform/ui/ui_rect_transform.h"

namespace platform {

float Slider::Clamped(float v) const {
    // The range may be given backwards, and std::clamp needs its low bound not to exceed the high
    // one.
    const float lo = std::min(minValue_, maxValue_);
    const float hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    const float next = Clamped(v);
    const bool changed = next != value_;
    value_ = next;
    // Runs even when the value is unchanged, because the range may have moved: 0.5 sits halfway in
    // 0..1 but a quarter along in 0..2. Listeners come last, so they see the new value and
    // visuals.
    UpdateVisuals();
    if (changed && notify) {
        onValueChanged_.Invoke(value_);
    }
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    minValue_ = v;
    Set(value_, true);
}

void Slider::SetMaxValue(float v) {
    maxValue_ = v;
    Set(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    Set(value_, true);
}

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Avoids dividing by zero for an empty range. A backwards range works: min 10, max 0 and value
    // 7.5 give -2.5 / -10 = 0.25.
    if (maxValue_ == minValue_) {
        return 0.0f;
    }
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    // For 10..20, a fraction of 0.25 gives 12.5, which whole numbers round to 13.
    SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFillRect(RectTransform* r) {
    fillRect_ = r;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* r) {
    handleRect_ = r;
    UpdateVisuals();
}

bool Slider::Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

int Slider::AxisIndex() const {
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

void Slider::UpdateVisuals() {
    const float t = NormalizedValue();
    const int axis = AxisIndex();
    if (fillRect_ != nullptr) {
        glm::vec2 lo(0.0f);
        glm::vec2 hi(1.0f);
        if (Reversed()) {
            // The fill stretches from the starting edge: at t = 0.25 it spans 0.75 to 1 when
            // reversed, 0 to 0.25 otherwise. The other axis stays at full size.
            lo[axis] = 1.0f - t;
        } else {
            hi[axis] = t;
        }
        fillRect_->SetAnchorMin(lo);
        fillRect_->SetAnchorMax(hi);
    }
    if (handleRect_ != nullptr) {
        glm::vec2 lo = handleRect_->AnchorMin();
        glm::vec2 hi = handleRect_->AnchorMax();
        // Both anchors meet at one point on the sliding axis; those of the other axis keep their
        // values.
        lo[axis] = hi[axis] = Reversed() ? 1.0f - t : t;
        handleRect_->SetAnchorMin(lo);
        handleRect_->SetAnchorMax(hi);
    }
}

void Slider::DragTo(glm::vec2 screenPoint) {
    // The track is the area the handle (or else the fill) moves in.
    RectTransform* track = nullptr;
    if (handleRect_ != nullptr) {
        track = handleRect_->ParentRect();
    }
    if (track == nullptr && fillRect_ != nullptr) {
        track = fillRect_->ParentRect();
    }
    if (track == nullptr) {
        track = &RectTransform::Of(GetGameObject());
    }
    glm::vec2 local;
    if (!track->ScreenPointToLocalPoint(screenPoint, local)) {
        return;
    }
    const UiRect r = track->Rect();
    const int axis = AxisIndex();
    const float extent = r.Size()[axis];
    if (extent <= 0.0f) {
        return;
    }
    // With a track from -100 to 100, a local -50 gives 50 / 200 = 0.25, or 0.75 when reversed.
    float t = std::clamp((local[axis] - r.min[axis]) / extent, 0.0f, 1.0f);
    if (Reversed()) {
        t = 1.0f - t;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    DragTo(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // The control may have stopped accepting input since the press that began this drag.
    if (AcceptsPointer()) {
        DragTo(e.position);
    }
}

void Slider::Awake() {
    Selectable::Awake();
    // Assigned directly, not through Set, so correcting the initial value does not call listeners.
    value_ = Clamped(value_);
    UpdateVisuals();
}

void Slider::LoadFields(FieldReader& reader) {
    Selectable::LoadFields(reader);
    reader.Field("minValue", minValue_);
    reader.Field("maxValue", maxValue_);
    reader.Field("wholeNumbers", wholeNumbers_);
    reader.Field("value", value_);
    static constexpr std::array<std::pair<Direction, std::string_view>, 4> kDirections{{
        {Direction::LeftToRight, "LeftToRight"},
        {Direction::RightToLeft, "RightToLeft"},
        {Direction::BottomToTop, "BottomToTop"},
        {Direction::TopToBottom, "TopToBottom"},
    }};
    ui_fields::Enum(reader, "direction", kDirections, direction_);
    reader.Ref("fillRect", fillRect_);
    reader.Ref("handleRect", handleRect_);
}

}  // namespace platform
