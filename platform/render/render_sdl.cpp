/*
 * Turns texture handles and triangle lists into calls on an SDL renderer. A handle is a slot's
 * index plus one, which leaves 0 free to mean no texture. BeginFrame clears, SetClip and
 * DrawTriangles then act in the order they are called, and EndFrame presents. When frames are
 * kept, EndFrame copies the pixels out first and ReadFrame serves that copy.
 */
#include "platform/render/render_sdl.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "platform/io/log.h"

namespace platform {

SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer) : renderer_(renderer) {
    // Untextured triangles take their blending from the renderer, textured ones from their
    // texture, so CreateTexture sets the same mode again.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderDevice::~SdlRenderDevice() {
    // Slots emptied by DestroyTexture hold null. SDL textures belong to their renderer, so this
    // must run while it still exists.
    for (auto& slot : textures_) {
        if (slot.texture != nullptr) {
            SDL_DestroyTexture(slot.texture);
        }
    }
}

glm::ivec2 SdlRenderDevice::FrameSize() const {
    // Starting from 0, a query that fills nothing in comes out as 1x1, so neither side is ever
    // zero.
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
}

TextureHandle SdlRenderDevice::CreateTexture(int width, int height,
                                             std::span<const std::uint8_t> rgba) {
    // Four bytes per texel: 2x2 needs at least 16, and extra bytes are ignored. The sides are
    // widened first so that the product is not computed in int.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        Log::Error(
            fmt::format("Texture of {}x{} with {} bytes refused", width, height, rgba.size()));
        return 0;
    }
    // SDL reads this hint when a texture is created, so it has to come first; "1" asks for linear
    // filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                             SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture == nullptr) {
        Log::Error(
            fmt::format("Texture of {}x{} could not be made: {}", width, height, SDL_GetError()));
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_UpdateTexture(texture, nullptr, rgba.data(), width * 4);
    // The first emptied slot is reused: with handles 1 to 3 and 2 destroyed, the next texture gets
    // 2. A handle must therefore not be used after DestroyTexture.
    auto slot = std::find_if(textures_.begin(), textures_.end(),
                             [](const Slot& s) { return s.texture == nullptr; });
    if (slot == textures_.end()) {
        textures_.push_back(Slot{texture, width, height});
        return static_cast<TextureHandle>(textures_.size());
    }
    *slot = Slot{texture, width, height};
    return static_cast<TextureHandle>(slot - textures_.begin() + 1);
}

void SdlRenderDevice::UpdateTexture(TextureHandle texture, std::span<const std::uint8_t> rgba) {
    if (texture == 0 || texture > textures_.size() || textures_[texture - 1].texture == nullptr) {
        return;
    }
    const Slot& slot = textures_[texture - 1];
    // The size stays as created, and SDL reads that many full rows, so shorter data leaves the
    // texture unchanged.
    if (rgba.size() < static_cast<std::size_t>(slot.width) * slot.height * 4) {
        return;
    }
    SDL_UpdateTexture(slot.texture, nullptr, rgba.data(), slot.width * 4);
}

void SdlRenderDevice::DestroyTexture(TextureHandle texture) {
    if (texture == 0 || texture > textures_.size()) {
        return;
    }
    Slot& slot = textures_[texture - 1];
    if (slot.texture != nullptr) {
        SDL_DestroyTexture(slot.texture);
    }
    // The null texture marks the slot as free and makes a second destroy harmless.
    slot = Slot{};
}

void SdlRenderDevice::BeginFrame(const glm::vec4& clearColor) {
    auto byte = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    // A clip left from the last frame would otherwise still cut this frame's triangles.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, byte(clearColor.r), byte(clearColor.g), byte(clearColor.b),
                           byte(clearColor.a));
    SDL_RenderClear(renderer_);
}

void SdlRenderDevice::SetClip(std::optional<PixelRect> clip) {
    if (!clip) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // A negative side becomes 0, giving an empty clip, which differs from the null above that
    // lifts clipping.
    const SDL_Rect rect{clip->x, clip->y, std::max(clip->width, 0), std::max(clip->height, 0)};
    SDL_RenderSetClipRect(renderer_, &rect);
}

void SdlRenderDevice::DrawTriangles(TextureHandle texture, std::span<const RenderVertex> vertices,
                                    std::span<const int> indices) {
    // Handle 0 keeps this null and draws plain vertex colours; an unknown or destroyed handle
    // draws nothing.
    SDL_Texture* sdlTexture = nullptr;
    if (texture != 0) {
        if (texture > textures_.size() || textures_[texture - 1].texture == nullptr) {
            return;
        }
        sdlTexture = textures_[texture - 1].texture;
    }
    if (vertices.empty() || indices.empty()) {
        return;
    }
    const int count = static_cast<int>(vertices.size());
    // One bad index drops the whole call: with 4 vertices, 0 to 3 are accepted.
    if (std::any_of(indices.begin(), indices.end(), [&](int i) { return i < 0 || i >= count; })) {
        Log::Error("DrawTriangles: an index lies outside the vertices; nothing drawn");
        return;
    }
    std::vector<SDL_Vertex> converted(vertices.size());
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5, then 128.
    auto byte = [](float v) {
        return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const RenderVertex& v = vertices[i];
        converted[i].position = SDL_FPoint{v.position.x, v.position.y};
        converted[i].color =
            SDL_Color{byte(v.color.r), byte(v.color.g), byte(v.color.b), byte(v.color.a)};
        converted[i].tex_coord = SDL_FPoint{v.uv.x, v.uv.y};
    }
    if (SDL_RenderGeometry(renderer_, sdlTexture, converted.data(), count, indices.data(),
                           static_cast<int>(indices.size())) != 0) {
        Log::Error(fmt::format("SDL_RenderGeometry failed: {}", SDL_GetError()));
    }
}

void SdlRenderDevice::EndFrame() {
    // The read-back comes before the present, after which the back buffer's contents are no longer
    // defined.
    if (keepFrames_) {
        const glm::ivec2 size = FrameSize();
        kept_.resize(static_cast<std::size_t>(size.x) * size.y * 4);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, kept_.data(),
                                 size.x * 4) == 0) {
            keptSize_ = size;
        } else {
            Log::Error(fmt::format("The frame could not be read back: {}", SDL_GetError()));
            // Emptied so that ReadFrame reports failure instead of handing out a partial or older
            // picture.
            kept_.clear();
        }
    }
    SDL_RenderPresent(renderer_);
}

bool SdlRenderDevice::ReadFrame(std::vector<std::uint8_t>& rgba) const {
    // The copy outlives SetKeepFrames(false), so it can be older than the frame on screen.
    if (kept_.empty()) {
        return false;
    }
    rgba = kept_;
    return true;
}

}  // namespace platform
