#pragma once
// Clips the drawing and the ray casts of its object's subtree to its
// rectangle on the screen (its axis-aligned bounds when rotated).
#include "platform/engine/component.h"
#include "platform/ui/ui_rect_transform.h"

namespace platform {

class UiMask : public Component {
public:
    RectTransform& GetRectTransform() const { return RectTransform::Of(GetGameObject()); }
};

}  // namespace platform
