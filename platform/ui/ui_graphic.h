#pragma once
// The base of everything a canvas draws: a colour (which the animator's
// colour and alpha tracks drive), whether ray casts stop at it, and the quads
// it draws into the canvas's draw context.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/animator.h"
#include "platform/engine/component.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_rect_transform.h"

namespace platform {

class Texture;

// Collects a canvas's triangles in screen space and hands them to the device
// in as few calls as the textures and clips allow.
class UiDrawContext {
public:
    explicit UiDrawContext(RenderDevice& device);
    ~UiDrawContext();
    UiDrawContext(const UiDrawContext&) = delete;
    UiDrawContext& operator=(const UiDrawContext&) = delete;

    // A quad through four world (screen) points, bottom-left, top-left,
    // top-right, bottom-right, with the matching texture coordinates (v down).
    void Quad(const Texture* texture, const std::array<glm::vec3, 4>& corners,
              const std::array<glm::vec2, 4>& uvs, const glm::vec4& color);
    // A fan of triangles around corners[0] (for radial fills).
    void Polygon(const Texture* texture, std::span<const glm::vec3> points,
                 std::span<const glm::vec2> uvs, const glm::vec4& color);
    // Clips later triangles to a screen rectangle (nullopt: no clip).
    void SetClip(std::optional<UiRect> clip);
    void Flush();

    RenderDevice& Device() { return device_; }

private:
    TextureHandle HandleOf(const Texture* texture);
    glm::vec2 ToFrame(const glm::vec3& p) const;

    RenderDevice& device_;
    glm::vec2 frameScale_{1.0f};
    float frameHeight_ = 0;
    TextureHandle current_ = 0;
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
};

class Graphic : public Component, public AnimatedColor {
public:
    const glm::vec4& Color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }
    // A multiplier over the colour that controls (a button's pressed or
    // disabled look) set without touching the authored colour.
    const glm::vec4& Tint() const { return tint_; }
    void SetTint(const glm::vec4& tint) { tint_ = tint; }
    // What is drawn: colour times tint.
    glm::vec4 DrawColor() const { return color_ * tint_; }

    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool target) { raycastTarget_ = target; }

    RectTransform& GetRectTransform() const;

    // Whether a ray cast at the screen point stops here.
    virtual bool Raycast(glm::vec2 screenPoint) const;
    // Adds this graphic's triangles; nothing when fully transparent.
    virtual void Draw(UiDrawContext& context) = 0;

    glm::vec4 GetAnimatedColor() const override { return color_; }
    void SetAnimatedColor(const glm::vec4& color) override { SetColor(color); }

    // "color": [r, g, b, a] or "#RRGGBB[AA]" or a colour name, "raycastTarget".
    void LoadFields(FieldReader& reader) override;

protected:
    glm::vec4 color_{1.0f};
    glm::vec4 tint_{1.0f};
    bool raycastTarget_ = true;
    mutable RectTransform* rect_ = nullptr;
};

}  // namespace platform
