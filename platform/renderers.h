#pragma once
// Renderer state without drawing: which materials a mesh shows in its slots,
// and a sprite's colour. Shown or hidden is the component's enabled flag; a
// sprite's size is its transform's scale.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/material.h"

namespace platform {

class MeshRenderer : public Component {
public:
    // One material per sub-mesh slot, in sub-mesh order.
    const std::vector<std::shared_ptr<const Material>>& Materials() const { return materials_; }
    void SetMaterials(std::vector<std::shared_ptr<const Material>> materials) {
        materials_ = std::move(materials);
    }
    // Null for an empty or missing slot.
    const Material* GetMaterial(std::size_t slot) const {
        return slot < materials_.size() ? materials_[slot].get() : nullptr;
    }

    // "materials": [resource paths].
    void LoadFields(FieldReader& reader) override;

private:
    std::vector<std::shared_ptr<const Material>> materials_;
};

class SpriteRenderer : public Component, public AnimatedColor {
public:
    const glm::vec4& Color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }
    const std::string& Sprite() const { return sprite_; }
    void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }

    glm::vec4 GetAnimatedColor() const override { return color_; }
    void SetAnimatedColor(const glm::vec4& color) override { color_ = color; }

    // "color": [r, g, b, a], "sprite": texture path.
    void LoadFields(FieldReader& reader) override;

private:
    glm::vec4 color_{1.0f};
    std::string sprite_;
};

}  // namespace platform
