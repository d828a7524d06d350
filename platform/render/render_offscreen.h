#pragma once
// The two windowless backends. The software renderer rasterises the frame
// into RGBA8 pixels in memory (for the headless host's screenshots and for
// tests that look at pixels); the null device keeps textures as handles and
// only counts what it is asked to draw.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/raster_workers.h"
#include "platform/render/render_device.h"

namespace platform {

// Writes RGBA8 rows from the top as a PNG; false (logged) on failure.
bool WritePng(const std::filesystem::path& file, int width, int height,
              std::span<const std::uint8_t> rgba);

class SoftwareRenderDevice final : public RenderDevice {
public:
    SoftwareRenderDevice(int width, int height);
    ~SoftwareRenderDevice() override;

    void Resize(int width, int height);
    glm::ivec2 FrameSize() const override { return {width_, height_}; }

    TextureHandle CreateTexture(int width, int height, std::span<const std::uint8_t> rgba) override;
    void UpdateTexture(TextureHandle texture, std::span<const std::uint8_t> rgba) override;
    void DestroyTexture(TextureHandle texture) override;
    std::size_t TextureCount() const;

    void BeginFrame(const glm::vec4& clearColor) override;
    void SetClip(std::optional<PixelRect> clip) override;
    void DrawTriangles(TextureHandle texture, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;
    void EndFrame() override;
    bool ReadFrame(std::vector<std::uint8_t>& rgba) const override;
    bool KeepBackdrop() override;
    bool RestoreBackdrop() override;

    // The last finished frame as a PNG.
    bool WriteFramePng(const std::filesystem::path& file) const;

    // Threads that draw a frame's bands of rows, the caller's among them
    // (at first RasterWorkers::DefaultThreads()). The frame is the same
    // whatever the number; 1 draws on the calling thread alone.
    void SetThreads(int threads);
    int Threads() const { return workers_->Threads(); }

private:
    struct Level {
        int width = 0;
        int height = 0;
        int stride = 0;                     // texels from one row to the next
        std::vector<std::uint32_t> texels;  // RGBA bytes in memory order
    };
    struct Image {
        int width = 0;
        int height = 0;
        // The texels, then halved copies (a mip chain): a minified triangle
        // samples the level nearest its own scale, which is both sharper than
        // skipping texels and far lighter on memory.
        std::vector<Level> levels;
        // Per level, summed counts of see-through texels; built when a
        // triangle first asks whether the region it samples is opaque.
        mutable std::vector<std::vector<std::uint32_t>> translucentSums;
        // Per level, summed counts of texels that differ from their right or
        // lower neighbour; built when a triangle first asks whether what it
        // samples is one colour.
        mutable std::vector<std::vector<std::uint32_t>> changeSums;
        // Per level and block of 8x8 texels, its one value with the bit above
        // the low 32 set, or 0 where its texels differ: small enough to stay
        // in cache for the spans that ask, row after row.
        mutable std::vector<std::vector<std::uint64_t>> blockValues;
        // The levels' buffers while the texels are stored anew.
        std::vector<std::vector<std::uint32_t>> spareLevels;
        bool opaque = false;
        bool live = false;
    };
    // One triangle as handed in, drawn when the frame is finished.
    struct Queued {
        TextureHandle texture = 0;
        PixelRect clip;
        RenderVertex a, b, c;
    };
    // The texels (rows padded where their length is a power of two) and
    // their halved copies; the summed counts are built again when asked.
    static void StoreTexels(Image& image, std::span<const std::uint8_t> rgba);
    static void BuildMips(Image& image);
    static bool RegionOpaque(const Image& image, int level, int x0, int y0, int x1, int y1);
    // Whether texels x0..x1, y0..y1 of a level are all one value.
    static bool RegionUniform(const Image& image, int level, int x0, int y0, int x1, int y1);
    // Whether the 8x8 blocks that hold texels x0..x1, y0..y1 of a level are
    // all of the one value given: a coarser answer from far less memory.
    // The level's map is built by EnsureBlocks beforehand.
    static bool BlocksUniform(const Image& image, int level, int x0, int y0, int x1, int y1,
                              std::uint32_t value);
    static void EnsureBlocks(const Image& image, int level);
    static constexpr int BlockSize = 8;
    void ApplyClear();
    // Draws the queued triangles; before anything reads or replaces pixels
    // or changes a texture they sample.
    void Flush();
    struct Edge;
    struct Prepared;
    // A triangle's set-up for drawing; false when it covers no pixel. Asks
    // (and so builds) every lookup table of its image that drawing reads.
    static bool Prepare(const Image* image, const RenderVertex& a, const RenderVertex& b,
                        const RenderVertex& c, const PixelRect& clip, std::uint32_t index,
                        Prepared& out);
    // The triangle's rows rowFrom..rowTo. coverPass: only marks the pixels
    // of an opaque triangle as its own in top_; otherwise shades the pixels
    // no later opaque triangle takes.
    void DrawRows(const Prepared& p, int rowFrom, int rowTo, bool coverPass);
    // Both passes over the rows of one band.
    void DrawBand(int band);
    // Puts the backdrop back in a band where it is pending and was drawn over.
    void RestoreBand(int band);

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;    // RGBA bytes in memory order
    std::vector<std::uint32_t> finished_;  // the last frame, as pixels_
    std::vector<std::uint32_t> backdrop_;
    std::optional<std::uint32_t> pendingClear_;
    // The backdrop is to be put back on the next flush.
    bool pendingRestore_ = false;
    // Per band of rows, whether pixels_ (and finished_) may differ there
    // from the backdrop.
    std::vector<std::uint8_t> pixelsChanged_;
    std::vector<std::uint8_t> finishedChanged_;
    PixelRect clip_;
    std::vector<Image> images_;  // handle - 1
    std::vector<Queued> queue_;
    std::vector<Prepared> prepared_;
    // Per band of rows, the prepared triangles that reach it, in order.
    static constexpr int BandHeight = 16;
    std::vector<std::vector<std::uint32_t>> bands_;
    std::vector<int> busyBands_;  // the bands that have triangles
    std::unique_ptr<RasterWorkers> workers_;
    std::vector<std::uint32_t> top_;  // per pixel, the mark of its topmost opaque triangle
    // The same per tile of pixels, the highest of its pixels' marks.
    static constexpr int TileWidth = 32;
    static constexpr int TileHeight = 8;
    std::vector<std::uint32_t> tileTop_;
    int tileColumns_ = 0;
    // Marks of earlier flushes are at most this; the next flush numbers on.
    std::uint32_t markBase_ = 0;
    static constexpr std::uint32_t MarkLimit = 0x7FFFFFFFu;
};

class NullRenderDevice final : public RenderDevice {
public:
    NullRenderDevice(int width = 720, int height = 1280) : size_(width, height) {}

    glm::ivec2 FrameSize() const override { return size_; }
    TextureHandle CreateTexture(int width, int height, std::span<const std::uint8_t> rgba) override;
    void UpdateTexture(TextureHandle, std::span<const std::uint8_t>) override {}
    void DestroyTexture(TextureHandle) override {}
    void BeginFrame(const glm::vec4&) override { triangles_ = 0; }
    void SetClip(std::optional<PixelRect>) override {}
    void DrawTriangles(TextureHandle, std::span<const RenderVertex>,
                       std::span<const int> indices) override {
        triangles_ += indices.size() / 3;
    }
    void EndFrame() override {}

    // Triangles handed in since the frame began.
    std::size_t TrianglesDrawn() const { return triangles_; }

private:
    glm::ivec2 size_;
    TextureHandle next_ = 1;
    std::size_t triangles_ = 0;
};

}  // namespace platform
