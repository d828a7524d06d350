// The software renderer draws a frame in bands of rows, on several threads:
// the frame must be exactly what drawing every triangle in turn leaves,
// whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/render/render_offscreen.h"

namespace {

using platform::RenderVertex;
using platform::SoftwareRenderDevice;

// Quads that cross the bands' edges, turned, textured or not, opaque or
// see-through, some clipped: a pile like the table's cards over a felt.
std::vector<std::uint8_t> Frame(int threads, bool flushEach) {
    constexpr int kTex = 32;
    std::vector<std::uint8_t> atlas;
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            // An opaque face with a clear corner, and see-through signs.
            const bool corner = x + y < 4;
            const bool sign = x >= kTex / 2 && (x * y) % 7 < 3;
            const int alpha = corner ? 0 : sign ? 90 + 5 * y : 255;
            atlas.insert(atlas.end(), {static_cast<std::uint8_t>(x < kTex / 2 ? 250 : x * 7),
                                       static_cast<std::uint8_t>(x < kTex / 2 ? 250 : y * 8),
                                       static_cast<std::uint8_t>(x < kTex / 2 ? 245 : 90),
                                       static_cast<std::uint8_t>(std::min(alpha, 255))});
        }
    }
    SoftwareRenderDevice device(96, 200);
    device.SetThreads(threads);
    const auto texture = device.CreateTexture(kTex, kTex, atlas);
    device.BeginFrame({0.1f, 0.3f, 0.2f, 1});
    unsigned seed = 12345u;
    auto next = [&](float range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000u) / 10000.0f * range;
    };
    for (int i = 0; i < 70; ++i) {
        const float cx = next(110.0f) - 7.0f;
        const float cy = next(220.0f) - 10.0f;
        const float angle = next(6.28f);
        const float w = 8.0f + next(30.0f);
        const float h = 10.0f + next(40.0f);
        const int kind = i % 5;
        const glm::vec4 tint = kind == 3   ? glm::vec4(1, 1, 1, 0.6f)
                               : kind == 4 ? glm::vec4(0.7f, 0.4f, 0.9f, 1)
                                           : glm::vec4(1);
        // Faces sample the opaque half, signs the other.
        const float u0 = kind == 1 ? 0.5f : 0.0f;
        const glm::vec2 axisX{std::cos(angle) * w / 2, std::sin(angle) * w / 2};
        const glm::vec2 axisY{-std::sin(angle) * h / 2, std::cos(angle) * h / 2};
        const glm::vec2 c{cx, cy};
        const RenderVertex v[4] = {{c - axisX - axisY, tint, {u0, 0}},
                                   {c + axisX - axisY, tint, {u0 + 0.5f, 0}},
                                   {c + axisX + axisY, tint, {u0 + 0.5f, 1}},
                                   {c - axisX + axisY, tint, {u0, 1}}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        device.SetClip(i % 6 == 5 ? std::optional(platform::PixelRect{10, 30, 60, 120})
                                  : std::nullopt);
        device.DrawTriangles(kind == 2 ? 0 : texture, v, indices);
        if (flushEach) {
            device.KeepBackdrop();
        }
    }
    device.EndFrame();
    std::vector<std::uint8_t> frame;
    EXPECT_TRUE(device.ReadFrame(frame));
    return frame;
}

TEST(SoftwareRendererBands, AnyNumberOfThreadsLeavesTheFrameOfDrawingInTurn) {
    const auto oneByOne = Frame(1, true);
    for (const int threads : {1, 2, 4}) {
        const auto together = Frame(threads, false);
        ASSERT_EQ(together.size(), oneByOne.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < together.size(); ++i) {
            differing += together[i] != oneByOne[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << threads << " threads";
    }
}

// The backdrop is put back only where the buffer was drawn on since it
// last held it; the two buffers take turns, so a frame starts from what was
// drawn two frames before. Every frame must still show the backdrop and its
// own drawing alone.
TEST(SoftwareRendererBands, RestoredBackdropShowsNothingOfEarlierFrames) {
    auto felt = [](SoftwareRenderDevice& device) {
        const RenderVertex v[3] = {{{-10, -10}, {0.1f, 0.5f, 0.2f, 1}},
                                   {{90, -10}, {0.3f, 0.2f, 0.6f, 1}},
                                   {{-10, 150}, {0.8f, 0.7f, 0.1f, 1}}};
        const int indices[3] = {0, 1, 2};
        device.DrawTriangles(0, v, indices);
    };
    auto quad = [](SoftwareRenderDevice& device, float y0, glm::vec4 color) {
        const RenderVertex v[4] = {
            {{3, y0}, color}, {{29, y0}, color}, {{29, y0 + 11}, color}, {{3, y0 + 11}, color}};
        const int indices[6] = {0, 1, 2, 0, 2, 3};
        device.DrawTriangles(0, v, indices);
    };
    struct Step {
        float y0;  // where the frame draws over the backdrop; < 0: nothing
        glm::vec4 color;
    };
    const Step steps[] = {
        {2, {1, 0, 0, 1}}, {41, {0, 0, 1, 0.5f}}, {-1, {}}, {20, {0, 1, 0, 1}}, {-1, {}},
        {-1, {}},          {50, {1, 1, 1, 0.3f}}};
    SoftwareRenderDevice device(32, 64);
    device.BeginFrame({0, 0, 0, 1});
    felt(device);
    ASSERT_TRUE(device.KeepBackdrop());
    bool first = true;
    for (const Step& step : steps) {
        if (!first) {
            device.BeginFrame({0, 0, 0, 1});
            ASSERT_TRUE(device.RestoreBackdrop());
        }
        first = false;
        if (step.y0 >= 0) {
            quad(device, step.y0, step.color);
        }
        device.EndFrame();
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(device.ReadFrame(got));

        SoftwareRenderDevice fresh(32, 64);
        fresh.BeginFrame({0, 0, 0, 1});
        felt(fresh);
        fresh.KeepBackdrop();
        if (step.y0 >= 0) {
            quad(fresh, step.y0, step.color);
        }
        fresh.EndFrame();
        std::vector<std::uint8_t> want;
        ASSERT_TRUE(fresh.ReadFrame(want));
        EXPECT_EQ(got, want) << "frame " << (&step - steps);
    }
}

// An updated texture (a score's text, every frame) is drawn from its new
// texels alone: nothing the device worked out from the old ones (its
// smaller copies, which regions are opaque or one colour) is left over.
TEST(SoftwareRendererBands, UpdatedTextureDrawsItsNewTexels) {
    constexpr int kTex = 64;
    std::vector<std::uint8_t> plain;
    for (int i = 0; i < kTex * kTex; ++i) {
        plain.insert(plain.end(), {10, 20, 30, 255});
    }
    std::vector<std::uint8_t> varied;
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            // A rim of one colour, so the corners alone cannot tell it
            // from a one-coloured texture.
            const bool rim = x < 2 || y < 2 || x >= kTex - 2 || y >= kTex - 2;
            varied.insert(varied.end(),
                          {static_cast<std::uint8_t>(rim ? 10 : x * 4),
                           static_cast<std::uint8_t>(rim ? 20 : y * 4),
                           static_cast<std::uint8_t>(rim ? 30 : (x ^ y) * 4),
                           static_cast<std::uint8_t>(rim || (x + y) % 3 != 0 ? 255 : 0)});
        }
    }
    auto draw = [&](SoftwareRenderDevice& device, platform::TextureHandle texture) {
        device.BeginFrame({0.2f, 0.2f, 0.2f, 1});
        // At full size and at a quarter, so the smaller copies are sampled,
        // and rows that start and end on the rim.
        for (const float size : {64.0f, 16.0f, 50.0f}) {
            const float t0 = size == 50.0f ? 1.2f / kTex : 0.0f;
            const float t1 = 1.0f - t0;
            const RenderVertex v[4] = {{{1, 1}, glm::vec4(1), {t0, t0}},
                                       {{1 + size, 1}, glm::vec4(1), {t1, t0}},
                                       {{1 + size, 1 + size}, glm::vec4(1), {t1, t1}},
                                       {{1, 1 + size}, glm::vec4(1), {t0, t1}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            device.DrawTriangles(texture, v, indices);
        }
        device.EndFrame();
        std::vector<std::uint8_t> frame;
        EXPECT_TRUE(device.ReadFrame(frame));
        return frame;
    };
    SoftwareRenderDevice fresh(70, 70);
    const auto want = draw(fresh, fresh.CreateTexture(kTex, kTex, varied));
    SoftwareRenderDevice device(70, 70);
    const auto texture = device.CreateTexture(kTex, kTex, plain);
    draw(device, texture);
    device.UpdateTexture(texture, varied);
    EXPECT_EQ(draw(device, texture), want);
    // And back: the plain texels again, as a fresh texture of them draws.
    SoftwareRenderDevice freshPlain(70, 70);
    const auto wantPlain = draw(freshPlain, freshPlain.CreateTexture(kTex, kTex, plain));
    device.UpdateTexture(texture, plain);
    EXPECT_EQ(draw(device, texture), wantPlain);
}

}  // namespace
