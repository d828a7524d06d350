#pragma once
// What every drawing backend offers: textures and alpha-blended, coloured,
// textured triangles in window pixels. The scene renderer projects meshes
// through the camera into these triangles (back to front by camera depth);
// the UI canvases then draw theirs in canvas order. Backends: the SDL window,
// the offscreen software renderer (whose frame can be written as PNG) and an
// empty one for tests that draw nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/event.h"

namespace platform {

// 0 is "no texture": triangles are drawn in their vertex colours alone.
using TextureHandle = std::uint32_t;

struct RenderVertex {
    glm::vec2 position;     // pixels from the top-left corner of the frame, y down
    glm::vec4 color{1.0f};  // multiplies the texel; straight (not premultiplied) alpha
    glm::vec2 uv{0.0f};     // 0..1 across the texture, v down
};

struct PixelRect {
    int x = 0;
    int y = 0;  // from the top
    int width = 0;
    int height = 0;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // Unique for the process, so that a texture can tell whether the device
    // that holds its copy is still alive.
    std::uint64_t Serial() const { return serial_; }
    static RenderDevice* FindBySerial(std::uint64_t serial);

    // Size of the frame in pixels (for the window, its drawable size).
    virtual glm::ivec2 FrameSize() const = 0;

    // RGBA8 pixels, rows from the top, straight alpha. Returns 0 on failure.
    virtual TextureHandle CreateTexture(int width, int height,
                                        std::span<const std::uint8_t> rgba) = 0;
    virtual void UpdateTexture(TextureHandle texture, std::span<const std::uint8_t> rgba) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    virtual void BeginFrame(const glm::vec4& clearColor) = 0;
    // Later triangles are clipped to the rectangle; nullopt: the whole frame.
    virtual void SetClip(std::optional<PixelRect> clip) = 0;
    // Alpha-blended over what is already drawn, in call order.
    virtual void DrawTriangles(TextureHandle texture, std::span<const RenderVertex> vertices,
                               std::span<const int> indices) = 0;
    virtual void EndFrame() = 0;

    // Backends that draw on the CPU can keep what is drawn so far as a
    // backdrop and start a later frame from it, so an unchanged background
    // (the felt) is not drawn again. False: not supported, draw as usual.
    virtual bool KeepBackdrop() { return false; }
    virtual bool RestoreBackdrop() { return false; }

    // The last finished frame as RGBA8 rows from the top; false when the
    // backend keeps no pixels.
    virtual bool ReadFrame(std::vector<std::uint8_t>& rgba) const {
        (void)rgba;
        return false;
    }

private:
    std::uint64_t serial_;
};

// Drawers called after the scene, lowest order first (the UI canvases).
class RenderLayers {
public:
    using Drawer = std::function<void(RenderDevice&)>;
    [[nodiscard]] static Subscription Add(int order, Drawer drawer);
    static void DrawAll(RenderDevice& device);
};

}  // namespace platform
