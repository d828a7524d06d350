/*
 * Batches UI triangles and sends them to the render device, and holds the base behaviour of
 * graphics. Points arrive in screen units with y up and are stored in frame pixels with y down.
 * Triangles gather while the texture stays the same; a texture change, a clip change or the
 * context's destruction flushes them, which keeps the drawing order.
 */
#include "platform/ui/ui_graphic.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_fields.h"

namespace platform {

// ---- draw context ------------------------------------------------------------------

UiDrawContext::UiDrawContext(RenderDevice& device) : device_(device) {
    // UI space is the screen; the frame may have more pixels (high DPI).
    const glm::vec2 frame(device.FrameSize());
    const glm::vec2 screen(std::max(1, Application::ScreenWidth()),
                           std::max(1, Application::ScreenHeight()));
    frameScale_ = frame / screen;
    frameHeight_ = frame.y;
}

UiDrawContext::~UiDrawContext() {
    Flush();
    device_.SetClip(std::nullopt);
}

glm::vec2 UiDrawContext::ToFrame(const glm::vec3& p) const {
    // With a 2000x1000 frame on a 1000x500 screen the scale is 2, so point (10, 20) becomes (20,
    // 960).
    return {p.x * frameScale_.x, frameHeight_ - p.y * frameScale_.y};
}

TextureHandle UiDrawContext::HandleOf(const Texture* texture) {
    return texture != nullptr ? texture->HandleFor(device_) : 0;
}

void UiDrawContext::Quad(const Texture* texture, const std::array<glm::vec3, 4>& corners,
                         const std::array<glm::vec2, 4>& uvs, const glm::vec4& color) {
    Polygon(texture, corners, uvs, color);
}

void UiDrawContext::Polygon(const Texture* texture, std::span<const glm::vec3> points,
                            std::span<const glm::vec2> uvs, const glm::vec4& color) {
    if (points.size() < 3 || uvs.size() != points.size() || color.a <= 0.0f) {
        return;
    }
    const TextureHandle handle = HandleOf(texture);
    // Must happen before current_ changes, because Flush draws the whole batch with current_.
    if (handle != current_ && !vertices_.empty()) {
        Flush();
    }
    current_ = handle;
    const int base = static_cast<int>(vertices_.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        vertices_.push_back(RenderVertex{ToFrame(points[i]), color, uvs[i]});
    }
    // Five points give the triangles 0-1-2, 0-2-3 and 0-3-4, offset by base; the shape has to be
    // fully visible from its first point, as convex ones are.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void UiDrawContext::SetClip(std::optional<UiRect> clip) {
    // Triangles already gathered belong to the old clip and must be drawn under it.
    Flush();
    if (!clip) {
        device_.SetClip(std::nullopt);
        return;
    }
    // Screen rectangle (bottom-left origin) to frame pixels (top-left).
    const glm::vec2 a = ToFrame(glm::vec3(clip->min.x, clip->max.y, 0.0f));
    const glm::vec2 b = ToFrame(glm::vec3(clip->max.x, clip->min.y, 0.0f));
    PixelRect r;
    // Rounds outward so that partly covered edge pixels stay visible: 10.4 to 20.2 becomes x 10,
    // width 11. An inverted rectangle ends up with size 0 rather than a negative one.
    r.x = static_cast<int>(std::floor(a.x));
    r.y = static_cast<int>(std::floor(a.y));
    r.width = std::max(0, static_cast<int>(std::ceil(b.x)) - r.x);
    r.height = std::max(0, static_cast<int>(std::ceil(b.y)) - r.y);
    device_.SetClip(r);
}

void UiDrawContext::Flush() {
    if (!vertices_.empty()) {
        device_.DrawTriangles(current_, vertices_, indices_);
    }
    vertices_.clear();
    indices_.clear();
}

// ---- graphic -----------------------------------------------------------------------

RectTransform& Graphic::GetRectTransform() const {
    if (rect_ == nullptr || rect_->IsBeingDestroyed()) {
        rect_ = &RectTransform::Of(GetGameObject());
    }
    return *rect_;
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    return GetRectTransform().ContainsScreenPoint(screenPoint);
}

void Graphic::LoadFields(FieldReader& reader) {
    // A missing or malformed colour leaves the current one in place.
    ui_fields::Color(reader, "color", color_);
    reader.Field("raycastTarget", raycastTarget_);
}

}  // namespace platform
