#pragma once
// A picture for the UI: a texture, or a rectangular region of an atlas
// texture.
//
// Resource paths: "UI/Panel" is the whole of <data>/UI/Panel.png;
// "UI/Icons#coin" is the region "coin" of the atlas described by
// <data>/UI/Icons.json: { "texture": "UI/IconsAtlas",
//                         "sprites": { "coin": [x, y, width, height] } }
// (pixels from the top-left of the texture).
//
// A whole-texture sprite takes its nine-slice border from the file
// "slices.json" beside it, when that lists the picture:
//   { "panel.png": { "left": 40, "top": 36, "right": 40, "bottom": 44 } }
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/texture.h"

namespace platform {

class Sprite {
public:
    // Cached by path; null (logged) when the texture or region is missing.
    static std::shared_ptr<const Sprite> Load(std::string_view path);
    // The whole texture.
    static std::shared_ptr<const Sprite> FromTexture(std::shared_ptr<const Texture> texture,
                                                     std::string name = {});
    // A region in pixels from the top-left of the texture.
    static std::shared_ptr<const Sprite> FromRegion(std::shared_ptr<const Texture> texture,
                                                    glm::ivec4 region, std::string name = {});

    const Texture* GetTexture() const { return texture_.get(); }
    const std::shared_ptr<const Texture>& TexturePtr() const { return texture_; }
    const std::string& Name() const { return name_; }
    // Width and height in pixels.
    glm::vec2 Size() const { return {region_.z, region_.w}; }
    // Texture coordinates (v down) of the region's top-left and bottom-right.
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;

    // Nine-slice border in pixels: left, top, right, bottom; zero when none.
    glm::vec4 Border() const { return border_; }
    bool HasBorder() const { return border_ != glm::vec4(0.0f); }
    static std::shared_ptr<const Sprite> WithBorder(const std::shared_ptr<const Sprite>& sprite,
                                                    glm::vec4 border);

private:
    std::shared_ptr<const Texture> texture_;
    glm::ivec4 region_{0};
    glm::vec4 border_{0.0f};
    std::string name_;
};

}  // namespace platform
