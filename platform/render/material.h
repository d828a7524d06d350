#pragma once
// Rendering state of a surface: a colour that tints its main texture, and
// named float and texture properties set at run time (read by whatever draws
// with the material). Texture coordinates repeat: a coordinate outside 0..1
// samples the texture as if tiled, as the card atlas rectangles expect.
//
// Asset: { "name": "CardRed", "color": [r, g, b, a], "texture": "Textures/CardAtlas",
//          "floats": { "_Glossiness": 0.2 }, "textures": { "_DetailTex": "..." } }
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/io/json.h"

namespace platform {

class Texture;

class Material {
public:
    static std::shared_ptr<Material> LoadAsset(const json::Json& data, std::string_view path);

    Material() = default;
    explicit Material(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }

    const glm::vec4& Color() const { return color_; }
    void SetColor(const glm::vec4& color) { color_ = color; }

    const std::string& MainTexture() const { return mainTexture_; }
    void SetMainTexture(std::string path);
    // The main texture, read once per path; null when unset or unreadable.
    const std::shared_ptr<const Texture>& MainTextureAsset() const;

    bool HasFloat(std::string_view name) const;
    // 0 when the property was never set.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);

    bool HasTexture(std::string_view name) const;
    // Empty when the property was never set.
    const std::string& GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::string path);

private:
    std::string name_;
    glm::vec4 color_{1.0f};
    std::string mainTexture_;
    mutable std::shared_ptr<const Texture> mainTextureAsset_;
    mutable bool mainTextureLoaded_ = false;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::string, std::less<>> textures_;
};

}  // namespace platform
