#pragma once
// The window's backend: an SDL renderer (hardware when available, vsync on)
// drawing the textured triangles with SDL_RenderGeometry.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/render_device.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlRenderDevice final : public RenderDevice {
public:
    // Does not own the renderer; the window that made it outlives the device.
    explicit SdlRenderDevice(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;

    glm::ivec2 FrameSize() const override;
    TextureHandle CreateTexture(int width, int height, std::span<const std::uint8_t> rgba) override;
    void UpdateTexture(TextureHandle texture, std::span<const std::uint8_t> rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    void BeginFrame(const glm::vec4& clearColor) override;
    void SetClip(std::optional<PixelRect> clip) override;
    void DrawTriangles(TextureHandle texture, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;
    void EndFrame() override;
    bool ReadFrame(std::vector<std::uint8_t>& rgba) const override;

    // Reading pixels back stalls the GPU, so frames are only kept on request
    // (for a screenshot).
    void SetKeepFrames(bool keep) { keepFrames_ = keep; }

private:
    struct Slot {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    SDL_Renderer* renderer_;
    std::vector<Slot> textures_;  // handle - 1
    bool keepFrames_ = false;
    std::vector<std::uint8_t> kept_;
    glm::ivec2 keptSize_{0};
    std::vector<float> xy_;
    std::vector<int> colors_;
    std::vector<float> uv_;
};

}  // namespace platform
