#pragma once
// A picture for the UI: a texture, or a rectangular region of an atlas
// texture.
//
// Resource paths: "UI/Panel" is the whole of <data>/UI/Panel.png;
// "UI/Icons#coin" is the region "coin" of the atlas described by
// <data>/UI/Icons.json: { "texture": "UI/IconsAtlas",
//                         "sprites": { "coin": [x, y, width, height] } }
// (pixels from the top-left of the texture).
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

private:
    std::shared_ptr<const Texture> texture_;
    glm::ivec4 region_{0};
    std::string name_;
};

}  // namespace platform
