/*
 * Turns an image's sprite, fill settings and rectangle into textured quads or a polygon handed to
 * the draw context. Draw settles the rectangle with DrawRect and the style with GetType, then goes
 * one of three ways: up to nine quads for a bordered sprite, a polygon for a partial radial fill,
 * or one quad that may be cut short. Points are worked out in the object's own space, y up, and
 * pass through its local-to-world matrix last. Nothing is cached between frames, so a changed
 * setting shows at the next Draw.
 */
#include "platform/ui/ui_image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_fields.h"

namespace platform {

// The answer depends on the sprite while no type has been set, so swapping sprites can change it.
// Once typeSet_ is true, an explicit Simple stays Simple even with a bordered sprite.
Image::Type Image::GetType() const {
    if (!typeSet_ && sprite_ && sprite_->HasBorder()) {
        return Type::Sliced;
    }
    return type_;
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    if (!sprite_) {
        return;
    }
    // Going through the anchors' setter keeps the anchors as they are and changes only the size
    // delta, so a stretched image also ends up at the sprite's size.
    RectTransform& r = GetRectTransform();
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite_->Size().x);
    r.SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite_->Size().y);
}

UiRect Image::DrawRect() const {
    UiRect r = GetRectTransform().Rect();
    // Both aspects below are divisions, so a sprite or rectangle without area keeps the plain
    // rectangle.
    if (!preserveAspect_ || !sprite_ || sprite_->Size().x <= 0 || sprite_->Size().y <= 0 ||
        r.Width() <= 0 || r.Height() <= 0) {
        return r;
    }
    const float spriteAspect = sprite_->Size().x / sprite_->Size().y;
    const float rectAspect = r.Width() / r.Height();
    const glm::vec2 pivot = GetRectTransform().Pivot();
    glm::vec2 size = r.Size();
    // The relatively wider of the two shapes decides which side is kept. A 50x50 sprite in a
    // 200x100 rectangle has aspect 1 against 2, so the height stays 100 and the width becomes 100.
    if (spriteAspect > rectAspect) {
        size.y = size.x / spriteAspect;
    } else {
        size.x = size.y * spriteAspect;
    }
    // Shrinks towards the pivot, as the rectangle itself would.
    const glm::vec2 origin = r.min + r.Size() * pivot;
    // The pivot point stays where it was. With the 200 wide rectangle cut to 100, pivot x 0.5
    // leaves equal gaps on both sides, while pivot x 0 keeps the picture against the left edge.
    r.min = origin - size * pivot;
    r.max = r.min + size;
    return r;
}

namespace {

// Texture coordinates (v down) of a local point of the drawn rectangle.
glm::vec2 UvAt(const UiRect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec2 p) {
    // The floor on the size avoids dividing by zero for a flat rectangle. At the bottom edge t.y
    // is 0, which gives uvMax.y, the lowest row of the picture.
    const glm::vec2 t = (p - r.min) / glm::max(r.Size(), glm::vec2(1e-6f));
    return {uvMin.x + (uvMax.x - uvMin.x) * t.x, uvMax.y - (uvMax.y - uvMin.y) * t.y};
}

// Where a ray from the centre at this angle leaves the rectangle, with the
// angles measured in the rectangle's square-normalised space.
glm::vec2 EdgePoint(const UiRect& r, float radians) {
    const glm::vec2 d(std::cos(radians), std::sin(radians));
    // Dividing by the larger component pushes the unit vector out to the edge of a square, so 45
    // degrees gives (1, 1) and lands exactly on the corner whatever the rectangle's proportions.
    // The larger component of a unit vector is at least about 0.7, so the division holds.
    const float m = std::max(std::abs(d.x), std::abs(d.y));
    return r.Center() + d / m * (r.Size() * 0.5f);
}

}  // namespace

void Image::Draw(UiDrawContext& context) {
    const glm::vec4 color = DrawColor();
    if (color.a <= 0.0f) {
        return;
    }
    const UiRect full = DrawRect();
    const Texture* texture = sprite_ ? sprite_->GetTexture() : nullptr;
    const glm::vec2 uvMin = sprite_ ? sprite_->UvMin() : glm::vec2(0.0f);
    const glm::vec2 uvMax = sprite_ ? sprite_->UvMax() : glm::vec2(1.0f);
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto world = [&](glm::vec2 p) { return glm::vec3(m * glm::vec4(p, 0.0f, 1.0f)); };

    UiRect r = full;
    const Type type = GetType();
    // Sliced without a border to slice falls through to the single quad at the end. The sliced
    // path takes the whole rectangle and not DrawRect's, so preserveAspect has no effect on it.
    if (type == Type::Sliced && sprite_ && sprite_->HasBorder()) {
        DrawSliced(context, GetRectTransform().Rect(), color);
        return;
    }
    if (type == Type::Filled) {
        if (fillAmount_ <= 0.0f) {
            return;
        }
        // Straight fills only move one edge of r. Texture coordinates are still measured against
        // full, so the picture is cropped, not squeezed: a 200 wide image at 0.25 from the right
        // shows its last 50 units. An origin other than 1 counts as 0.
        if (fillMethod_ == FillMethod::Horizontal) {
            const float w = full.Width() * fillAmount_;
            if (fillOrigin_ == 1) {
                r.min.x = full.max.x - w;
            } else {
                r.max.x = full.min.x + w;
            }
        } else if (fillMethod_ == FillMethod::Vertical) {
            const float h = full.Height() * fillAmount_;
            if (fillOrigin_ == 1) {
                r.min.y = full.max.y - h;
            } else {
                r.max.y = full.min.y + h;
            }
        } else if (fillAmount_ < 1.0f) {
            constexpr float kPi = 3.14159265358979f;
            const float starts[4] = {-kPi / 2, 0.0f, kPi / 2, kPi};
            // Angles run anticlockwise from the right, in the order of the fill origins: bottom,
            // right, top, left. The clamp keeps an out-of-range origin inside the table.
            const float start = starts[std::clamp(fillOrigin_, 0, 3)];
            const float sweep = 2.0f * kPi * fillAmount_ * (fillClockwise_ ? -1.0f : 1.0f);
            // The centre comes first, then the outline in sweep order. For a quarter clockwise
            // from the top, the points are the centre, the top middle, the top right corner and
            // the right middle.
            std::vector<glm::vec2> local{full.Center(), EdgePoint(full, start)};
            // Pass every corner the sweep goes round, then the end.
            const float step = kPi / 2;
            const float dir = sweep < 0 ? -1.0f : 1.0f;
            const float k = (start - kPi / 4) / step;
            // Corners sit at 45 degrees plus multiples of 90. Rounding in the direction of the
            // sweep finds the first one ahead: starting at 90 degrees clockwise, k is 0.5, floor
            // gives 0 and the corner is at 45.
            float corner = kPi / 4 + step * (dir > 0 ? std::ceil(k) : std::floor(k));
            // A corner that coincides with the start would repeat the point already pushed, so it
            // moves on to the next.
            if ((corner - start) * dir <= 1e-6f) {
                corner += step * dir;
            }
            // The strict comparison leaves out a corner at the very end of the sweep, since the
            // end point is pushed separately.
            while ((corner - start) * dir < std::abs(sweep)) {
                local.push_back(EdgePoint(full, corner));
                corner += step * dir;
            }
            local.push_back(EdgePoint(full, start + sweep));
            std::vector<glm::vec3> points;
            std::vector<glm::vec2> uvs;
            for (const glm::vec2& p : local) {
                points.push_back(world(p));
                uvs.push_back(UvAt(full, uvMin, uvMax, p));
            }
            context.Polygon(texture, points, uvs, color);
            return;
        }
    }
    // The order is bottom-left, top-left, top-right, bottom-right, and the texture coordinates
    // must follow the same order.
    const std::array<glm::vec3, 4> corners{world(r.min), world({r.min.x, r.max.y}), world(r.max),
                                           world({r.max.x, r.min.y})};
    const std::array<glm::vec2, 4> uvs{
        UvAt(full, uvMin, uvMax, r.min), UvAt(full, uvMin, uvMax, {r.min.x, r.max.y}),
        UvAt(full, uvMin, uvMax, r.max), UvAt(full, uvMin, uvMax, {r.max.x, r.min.y})};
    context.Quad(texture, corners, uvs, color);
}

// Needs a sprite, which Draw checks before calling. The rectangle and the picture are each cut by
// four lines across and four up, and cell (i, j) of one is drawn with cell (i, j) of the other.
void Image::DrawSliced(UiDrawContext& context, const UiRect& r, glm::vec4 color) {
    const glm::vec2 size = sprite_->Size();
    const glm::vec4 border = sprite_->Border();  // left, top, right, bottom
    // A rectangle narrower than the two borders shrinks both alike.
    const float sx = std::min(1.0f, r.Width() / std::max(border.x + border.z, 1e-6f));
    const float sy = std::min(1.0f, r.Height() / std::max(border.y + border.w, 1e-6f));
    const float xs[4] = {r.min.x, r.min.x + border.x * sx, r.max.x - border.z * sx, r.max.x};
    // Rows count from the bottom, so the bottom border (w) comes before the top one (y).
    const float ys[4] = {r.min.y, r.min.y + border.w * sy, r.max.y - border.y * sy, r.max.y};
    const glm::vec2 uvMin = sprite_->UvMin();
    const glm::vec2 uvMax = sprite_->UvMax();
    // Texture coordinates per sprite pixel. The cuts in the picture use the unscaled border, so a
    // shrunken border still shows its whole artwork.
    const glm::vec2 du = (uvMax - uvMin) / glm::max(size, glm::vec2(1e-6f));
    const float us[4] = {uvMin.x, uvMin.x + du.x * border.x, uvMax.x - du.x * border.z, uvMax.x};
    // v runs down the picture while y runs up the rectangle.
    const float vs[4] = {uvMax.y, uvMax.y - du.y * border.w, uvMin.y + du.y * border.y, uvMin.y};
    const glm::mat4 m = GetTransform().LocalToWorldMatrix();
    auto world = [&m](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    const Texture* texture = sprite_->GetTexture();
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // A zero border or a middle squeezed to nothing leaves a cell without area, which is
            // skipped.
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) {
                continue;
            }
            const std::array<glm::vec3, 4> corners{world(xs[i], ys[j]), world(xs[i], ys[j + 1]),
                                                   world(xs[i + 1], ys[j + 1]),
                                                   world(xs[i + 1], ys[j])};
            const std::array<glm::vec2, 4> uvs{glm::vec2(us[i], vs[j]), glm::vec2(us[i], vs[j + 1]),
                                               glm::vec2(us[i + 1], vs[j + 1]),
                                               glm::vec2(us[i + 1], vs[j])};
            context.Quad(texture, corners, uvs, color);
        }
    }
}

void Image::LoadFields(FieldReader& reader) {
    Graphic::LoadFields(reader);
    ui_fields::SpritePath(reader, "sprite", sprite_);
    static constexpr std::array<std::pair<Type, std::string_view>, 3> kTypes{{
        {Type::Simple, "Simple"},
        {Type::Filled, "Filled"},
        {Type::Sliced, "Sliced"},
    }};
    // The flag is raised only when Enum reports success; otherwise GetType goes on choosing from
    // the sprite.
    if (ui_fields::Enum(reader, "type", kTypes, type_)) {
        typeSet_ = true;
    }
    static constexpr std::array<std::pair<FillMethod, std::string_view>, 3> kMethods{{
        {FillMethod::Horizontal, "Horizontal"},
        {FillMethod::Vertical, "Vertical"},
        {FillMethod::Radial360, "Radial360"},
    }};
    ui_fields::Enum(reader, "fillMethod", kMethods, fillMethod_);
    reader.Field("fillOrigin", fillOrigin_);
    reader.Field("fillClockwise", fillClockwise_);
    // The raw value is read into the member first, then put through the setter to bring it into
    // 0..1.
    if (reader.Field("fillAmount", fillAmount_)) {
        SetFillAmount(fillAmount_);
    }
    reader.Field("preserveAspect", preserveAspect_);
}

}  // namespace platform
