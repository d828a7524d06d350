#pragma once
// An RGBA8 image in memory, loaded from a PNG of the packaged data folder or
// made from pixels (rendered text). Each render device gets its own copy on
// first use; a texture whose pixels changed re-uploads on the next use.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/render_device.h"

namespace platform {

class Texture {
public:
    // "Textures/CardAtlas" reads <data>/Textures/CardAtlas.png. Cached by
    // path; null (logged) when the file is missing or not an image.
    static std::shared_ptr<const Texture> Load(std::string_view path);
    // Drops cached textures that only the cache still holds.
    static std::size_t UnloadUnused();

    Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = {});
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Straight-alpha RGBA of one texel; coordinates are clamped.
    glm::vec4 Texel(int x, int y) const;

    // Replaces the pixels (same or new size); device copies refresh on next use.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);

    // This texture's handle on the device, uploading it when needed.
    TextureHandle HandleFor(RenderDevice& device) const;

private:
    void ReleaseDeviceCopy() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
    mutable std::uint64_t deviceSerial_ = 0;
    mutable TextureHandle handle_ = 0;
    mutable int uploadedWidth_ = 0;
    mutable int uploadedHeight_ = 0;
    mutable bool dirty_ = true;
};

}  // namespace platform
