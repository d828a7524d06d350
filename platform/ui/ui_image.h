#pragma once
// A sprite drawn over its rect transform, tinted by its colour; optionally
// only a filled part of it (horizontal, vertical or radial), which the
// animator's fillAmount track drives.
#include <memory>

#include "platform/engine/animator.h"
#include "platform/ui/ui_graphic.h"
#include "platform/ui/ui_sprite.h"

namespace platform {

class Image : public Graphic, public AnimatedFill {
public:
    // Sliced keeps the sprite's border at its pixel size and stretches the
    // middle; it is what an image whose sprite has a border draws unless its
    // type is set.
    enum class Type { Simple, Filled, Sliced };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top;
    // Radial360: 0 bottom, 1 right, 2 top, 3 left (where the sweep starts).
    using FillOrigin = int;

    const std::shared_ptr<const Sprite>& GetSprite() const { return sprite_; }
    // No sprite draws a plain rectangle in the colour.
    void SetSprite(std::shared_ptr<const Sprite> sprite) { sprite_ = std::move(sprite); }

    Type GetType() const;
    void SetType(Type type) {
        type_ = type;
        typeSet_ = true;
    }
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    FillOrigin GetFillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin) { fillOrigin_ = origin; }
    // Radial: clockwise when true.
    bool FillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    float FillAmount() const { return fillAmount_; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);

    // Fits the sprite inside the rectangle keeping its width to height.
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve) { preserveAspect_ = preserve; }
    // Sizes the rectangle to the sprite's pixels.
    void SetNativeSize();

    // The rectangle drawn, in the object's own space (after preserveAspect).
    UiRect DrawRect() const;

    void Draw(UiDrawContext& context) override;

    float GetAnimatedFill() const override { return fillAmount_; }
    void SetAnimatedFill(float amount) override { SetFillAmount(amount); }

    // Graphic's fields, and "sprite": sprite path, "type": "Simple" | "Filled" | "Sliced",
    // "fillMethod": "Horizontal" | "Vertical" | "Radial360", "fillOrigin",
    // "fillClockwise", "fillAmount", "preserveAspect".
    void LoadFields(FieldReader& reader) override;

private:
    void DrawSliced(UiDrawContext& context, const UiRect& r, glm::vec4 color);

    std::shared_ptr<const Sprite> sprite_;
    Type type_ = Type::Simple;
    bool typeSet_ = false;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    FillOrigin fillOrigin_ = 0;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

}  // namespace platform
