/*
 * Loads PNG files into tightly packed RGBA bytes, shares them through a cache keyed by path, and
 * keeps a copy on a render device in step with them. SetPixels merely marks the pixels as changed;
 * the upload waits for HandleFor. A texture remembers one device copy at a time, identified by the
 * device's serial number and the handle.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <map>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/io/log.h"
#include "platform/io/resources.h"

#include <fmt/format.h>

namespace platform {
namespace {

// A function-local static is built on first use. The transparent comparator lets Load search with
// a string_view without making a string.
std::map<std::string, std::shared_ptr<const Texture>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const Texture>, std::less<>> cache;
    return cache;
}

std::shared_ptr<Texture> ReadPng(const std::filesystem::path& file, std::string name) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (loaded == nullptr) {
        Log::Error(fmt::format("Texture {} could not be read: {}", name, IMG_GetError()));
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        Log::Error(fmt::format("Texture {} could not be converted: {}", name, SDL_GetError()));
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // A surface row can be longer than its pixels, so rows are copied one by one and the
        // padding is left out. At width 3, row 2 starts at byte 24 of the result.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + rgba->w * 4,
                  pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    const int w = rgba->w;
    const int h = rgba->h;
    SDL_FreeSurface(rgba);
    return std::make_shared<Texture>(w, h, std::move(pixels), std::move(name));
}

}  // namespace

std::shared_ptr<const Texture> Texture::Load(std::string_view path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    if (!Resources::IsValidPath(path)) {
        Log::Error(fmt::format("Texture path refused: {}", path));
        return nullptr;
    }
    auto texture = ReadPng(Resources::FileOf(path, ".png"), std::string(path));
    // A failure is not cached, so the next Load of this path reads the file again.
    if (!texture) {
        return nullptr;
    }
    cache.emplace(std::string(path), texture);
    return texture;
}

std::size_t Texture::UnloadUnused() {
    // A use count of 1 means the cache's own pointer is the last one. The result is the number
    // dropped.
    return std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {
    // Forces exactly width * height * 4 bytes: missing ones become zero, extra ones are cut, and a
    // negative size counts as 0.
    pixels_.resize(static_cast<std::size_t>(std::max(width_, 0)) * std::max(height_, 0) * 4);
}

Texture::~Texture() {
    ReleaseDeviceCopy();
}

glm::vec4 Texture::Texel(int x, int y) const {
    // Checked first because an empty image has no valid range to clamp to and no byte to read.
    if (width_ <= 0 || height_ <= 0) {
        return glm::vec4(0.0f);
    }
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const auto* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    pixels_.resize(static_cast<std::size_t>(std::max(width_, 0)) * std::max(height_, 0) * 4);
    dirty_ = true;
}

TextureHandle Texture::HandleFor(RenderDevice& device) const {
    // Moving to another device gives up the old copy, so alternating between two devices uploads
    // on each switch. The serial is set after the release, which zeroes it.
    if (deviceSerial_ != device.Serial()) {
        ReleaseDeviceCopy();
        deviceSerial_ = device.Serial();
        dirty_ = true;
    }
    if (width_ <= 0 || height_ <= 0) {
        return 0;
    }
    // With an unchanged size the copy is overwritten and the handle survives. Going from 64x64 to
    // 128x64 destroys it and creates a new one. A handle of 0 leads to another attempt on the next
    // call.
    if (handle_ != 0 && dirty_ && uploadedWidth_ == width_ && uploadedHeight_ == height_) {
        device.UpdateTexture(handle_, pixels_);
        dirty_ = false;
    } else if (handle_ == 0 || dirty_) {
        if (handle_ != 0) {
            device.DestroyTexture(handle_);
        }
        handle_ = device.CreateTexture(width_, height_, pixels_);
        uploadedWidth_ = width_;
        uploadedHeight_ = height_;
        dirty_ = false;
    }
    return handle_;
}

void Texture::ReleaseDeviceCopy() const {
    if (handle_ != 0) {
        // The device may already be gone; then the lookup gives null and just the local record is
        // cleared.
        if (RenderDevice* device = RenderDevice::FindBySerial(deviceSerial_)) {
            device->DestroyTexture(handle_);
        }
    }
    handle_ = 0;
    deviceSerial_ = 0;
}

}  // namespace platform
