// Drawing: the camera's screen mapping, the software rasteriser's pixels, the
// PNG it writes, and the scene renderer's culling and order.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/renderers.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_data_dir.h"

namespace {

using platform::RenderVertex;
using platform::SoftwareRenderDevice;

struct Rgba {
    int r, g, b, a;
};

Rgba PixelAt(const std::vector<std::uint8_t>& frame, int width, int x, int y) {
    const auto* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(Rgba got, Rgba want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// An axis-aligned quad from (x0, y0) to (x1, y1) in frame pixels.
void DrawQuad(SoftwareRenderDevice& device, platform::TextureHandle texture, float x0, float y0,
              float x1, float y1, glm::vec4 color) {
    const RenderVertex v[4] = {{{x0, y0}, color, {0, 0}},
                               {{x1, y0}, color, {1, 0}},
                               {{x1, y1}, color, {1, 1}},
                               {{x0, y1}, color, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    device.DrawTriangles(texture, v, indices);
}

TEST(SoftwareRenderer, TexturedQuadLandsOnItsPixelsBlendedAndClipped) {
    SoftwareRenderDevice device(16, 16);
    // 2x2 texture: left column opaque red, right column half-transparent blue.
    const std::vector<std::uint8_t> texels = {255, 0, 0, 255, 0, 0, 255, 128,
                                              255, 0, 0, 255, 0, 0, 255, 128};
    const auto texture = device.CreateTexture(2, 2, texels);
    ASSERT_NE(texture, 0u);
    device.BeginFrame({0, 1, 0, 1});
    DrawQuad(device, texture, 4, 4, 12, 12, glm::vec4(1));
    // A second quad, entirely outside the clip rectangle, must leave no trace.
    device.SetClip(platform::PixelRect{0, 0, 3, 16});
    DrawQuad(device, 0, 5, 0, 16, 16, {1, 1, 1, 1});
    device.EndFrame();
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(device.ReadFrame(frame));

    ExpectNear(PixelAt(frame, 16, 0, 0), {0, 255, 0, 255}, 0, "outside: clear colour");
    ExpectNear(PixelAt(frame, 16, 3, 8), {0, 255, 0, 255}, 0, "left of the quad");
    ExpectNear(PixelAt(frame, 16, 4, 8), {255, 0, 0, 255}, 2, "first column: red texel");
    ExpectNear(PixelAt(frame, 16, 11, 8), {0, 127, 128, 255}, 3,
               "last column: half blue over green");
    ExpectNear(PixelAt(frame, 16, 12, 8), {0, 255, 0, 255}, 0, "right of the quad");
    ExpectNear(PixelAt(frame, 16, 8, 3), {0, 255, 0, 255}, 0, "above the quad");
    ExpectNear(PixelAt(frame, 16, 8, 12), {0, 255, 0, 255}, 0, "below the quad");
}

TEST(SoftwareRenderer, SharedEdgeIsBlendedOnceAndClipLimitsDrawing) {
    SoftwareRenderDevice device(8, 8);
    device.BeginFrame({0, 0, 0, 1});
    device.SetClip(platform::PixelRect{0, 0, 8, 4});
    // Half-white over black; the diagonal runs through pixel centres.
    DrawQuad(device, 0, 0, 0, 8, 8, {1, 1, 1, 0.5f});
    device.EndFrame();
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(device.ReadFrame(frame));
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int want = y < 4 ? 128 : 0;
            ASSERT_NEAR(PixelAt(frame, 8, x, y).r, want, 1) << x << "," << y;
        }
    }
}

// A span drawn whole goes through the wide path; clipped to one column at a
// time every pixel takes the single-pixel path. Both must agree, for
// opaque and transparent texels, tints, rows crossing the texture's rim,
// and spans within one colour (drawn at once) next to lone odd texels.
TEST(SoftwareRenderer, WideSpansMatchPixelByPixelDrawing) {
    constexpr int kTex = 16;
    std::vector<std::uint8_t> graded;
    std::vector<std::uint8_t> blocks;
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            // Opaque left half, a transparent band, and graded alpha to the right.
            const int alpha = x < 6 ? 255 : x < 9 ? 0 : 40 + 20 * (x - 9) + y;
            graded.insert(
                graded.end(),
                {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                 static_cast<std::uint8_t>(255 - x * 8), static_cast<std::uint8_t>(alpha)});
            // Opaque white, see-through pink and clear quarters, each with
            // or beside a texel of another colour.
            std::array<std::uint8_t, 4> texel =
                x < 8   ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                : y < 8 ? std::array<std::uint8_t, 4>{200, 40, 90, 128}
                        : std::array<std::uint8_t, 4>{0, 0, 0, 0};
            if ((x == 3 && y == 11) || (x == 12 && y == 12)) {
                texel = {30, 200, 60, 255};
            }
            blocks.insert(blocks.end(), texel.begin(), texel.end());
        }
    }
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* texels;
        glm::vec4 tint;
        float x0, y0, x1, y1;
        glm::vec2 uv0{0, 0};
        glm::vec2 uv1{1, 1};
    };
    const Case cases[] = {
        {"white, magnified", &graded, {1, 1, 1, 1}, 2.3f, 1.7f, 45.6f, 40.2f},
        {"white, about 1:1", &graded, {1, 1, 1, 1}, 5.0f, 3.0f, 21.5f, 19.0f},
        {"half transparent", &graded, {1, 1, 1, 0.5f}, 1.0f, 2.0f, 47.0f, 30.0f},
        {"coloured", &graded, {0.8f, 0.3f, 0.6f, 1}, 0.5f, 0.5f, 40.0f, 47.5f},
        {"minified", &graded, {1, 1, 1, 1}, 3.0f, 3.0f, 9.7f, 11.2f},
        {"blocks, magnified", &blocks, {1, 1, 1, 1}, 2.3f, 1.7f, 45.6f, 40.2f},
        {"blocks, about 1:1", &blocks, {1, 1, 1, 1}, 5.0f, 3.0f, 21.5f, 19.0f},
        {"blocks, coloured", &blocks, {0.8f, 0.3f, 0.6f, 1}, 0.5f, 0.5f, 40.0f, 47.5f},
        {"blocks, half transparent", &blocks, {1, 1, 1, 0.5f}, 1.0f, 2.0f, 47.0f, 30.0f},
        // Rows that end a fraction of a texel before another colour.
        {"blocks, white to its edge",
         &blocks,
         {1, 1, 1, 1},
         1.0f,
         1.0f,
         47.0f,
         47.0f,
         {0, 0},
         {0.49f, 0.6f}},
        {"blocks, pink to its edge",
         &blocks,
         {1, 1, 1, 1},
         1.0f,
         1.0f,
         47.0f,
         47.0f,
         {0.53f, 0.02f},
         {0.97f, 0.49f}},
    };
    for (const Case& c : cases) {
        SoftwareRenderDevice device(48, 48);
        const auto texture = device.CreateTexture(kTex, kTex, *c.texels);
        ASSERT_NE(texture, 0u);
        auto draw = [&](bool columns) {
            device.BeginFrame({0.1f, 0.5f, 0.3f, 0.6f});
            // Skewed, so rows start and end at varied texture positions.
            const glm::vec2 t0 = c.uv0;
            const glm::vec2 t1 = c.uv1;
            const RenderVertex v[4] = {{{c.x0, c.y0}, c.tint, t0},
                                       {{c.x1, c.y0 + 3.0f}, c.tint, {t1.x, t0.y}},
                                       {{c.x1 - 2.0f, c.y1}, c.tint, t1},
                                       {{c.x0, c.y1 - 1.0f}, c.tint, {t0.x, t1.y}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            for (int x = 0; x < (columns ? 48 : 1); ++x) {
                if (columns) {
                    device.SetClip(platform::PixelRect{x, 0, 1, 48});
                }
                device.DrawTriangles(texture, v, indices);
            }
            device.EndFrame();
            std::vector<std::uint8_t> frame;
            EXPECT_TRUE(device.ReadFrame(frame));
            return frame;
        };
        const auto whole = draw(false);
        const auto byColumn = draw(true);
        ASSERT_EQ(whole.size(), byColumn.size());
        // Each column starts its texture walk afresh rather than stepping to
        // it, which may move a filter weight by one step: a byte or so.
        int worst = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            worst = std::max(worst, std::abs(int{whole[i]} - int{byColumn[i]}));
        }
        EXPECT_LE(worst, 2) << c.name;
    }
}

// A triangle that samples one colour only (most of a card's face) is drawn
// as that colour at once; it must leave exactly what an untextured
// triangle of the colour the texel and tint make leaves, opaque or not.
TEST(SoftwareRenderer, OneColourRegionDrawsAsItsColour) {
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < 32 * 32; ++i) {
        // White, with a black rim the quads below never come near.
        const bool rim = i % 32 == 0 || i % 32 == 31 || i / 32 == 0 || i / 32 == 31;
        const std::uint8_t v = rim ? 0 : 255;
        texels.insert(texels.end(), {v, v, v, 255});
    }
    for (const glm::vec4 tint :
         {glm::vec4(1), glm::vec4(0.8f, 0.3f, 0.6f, 1), glm::vec4(0.2f, 0.9f, 0.4f, 0.5f)}) {
        auto draw = [&](bool textured) {
            SoftwareRenderDevice device(40, 40);
            const auto texture = device.CreateTexture(32, 32, texels);
            device.BeginFrame({0.1f, 0.5f, 0.3f, 0.6f});
            // Skewed, turned and magnified, sampling well inside the white.
            const RenderVertex v[4] = {{{3.2f, 2.1f}, tint, {0.2f, 0.25f}},
                                       {{35.5f, 6.3f}, tint, {0.75f, 0.2f}},
                                       {{31.4f, 37.0f}, tint, {0.8f, 0.7f}},
                                       {{1.3f, 30.2f}, tint, {0.3f, 0.8f}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            device.DrawTriangles(textured ? texture : 0, v, indices);
            device.EndFrame();
            std::vector<std::uint8_t> frame;
            EXPECT_TRUE(device.ReadFrame(frame));
            return frame;
        };
        EXPECT_EQ(draw(true), draw(false)) << "tint alpha " << tint.a;
    }
}

// Pixels hidden behind a later opaque triangle are not shaded at all; what
// is left must be exactly what drawing every triangle in turn leaves. A
// flush after each triangle (keeping the backdrop) is that reference.
TEST(SoftwareRenderer, HiddenPixelsSkippedLeaveTheSameFrame) {
    constexpr int kTex = 32;
    // An atlas of an opaque left half (card faces) and a right half with
    // see-through signs, so some triangles hide what is below and some not.
    std::vector<std::uint8_t> atlas;
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            const bool sign = x >= kTex / 2 && ((x + y) % 5 < 2);
            const int alpha = x < kTex / 2 ? 255 : sign ? 0 : 120 + 4 * y;
            atlas.insert(atlas.end(),
                         {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 8),
                          static_cast<std::uint8_t>(200 - x * 3),
                          static_cast<std::uint8_t>(std::min(alpha, 255))});
        }
    }
    std::vector<std::uint8_t> solid(4 * 4 * 4, 255);
    struct Quad {
        int texture;  // 0 none, 1 atlas, 2 solid
        glm::vec4 tint;
        float x0, y0, x1, y1, skew;
        glm::vec2 uv0, uv1;
    };
    const Quad quads[] = {
        {0, {0.1f, 0.4f, 0.2f, 1}, -5, -5, 70, 70, 0, {0, 0}, {1, 1}},  // the felt
        {1, {1, 1, 1, 1}, 4, 6, 40, 50, 3, {0, 0}, {0.5f, 1}},          // opaque face
        {1, {1, 1, 1, 1}, 8, 10, 30, 30, -2, {0.5f, 0}, {1, 1}},        // signs on it
        {2, {0.3f, 0.5f, 1, 0.6f}, 12, 14, 50, 46, 2, {0, 0}, {1, 1}},  // one colour, faded, below
        {2, {0.9f, 0.8f, 0.7f, 1}, 20, 20, 60, 58, 5, {0, 0}, {1, 1}},  // opaque, on top
        {1, {1, 1, 1, 0.5f}, 2, 30, 50, 62, 1, {0, 0}, {0.5f, 1}},      // faded
        {1, {0.6f, 0.6f, 1, 1}, 25, 1, 63, 40, -4, {0.1f, 0.1f}, {0.45f, 0.9f}},  // tinted
        {1, {1, 1, 1, 1}, 30, 33, 34.5f, 37.2f, 0, {0, 0}, {0.5f, 1}},            // minified face
        {0, {1, 0.2f, 0.2f, 0.4f}, 10, 40, 55, 55, 2, {0, 0}, {1, 1}},  // see-through colour
        {1, {1, 1, 1, 1}, 35, 35, 64, 64, 0, {0.6f, 0}, {1.4f, 1.2f}},  // past the edge
    };
    auto draw = [&](bool flushEach, bool clipped) {
        SoftwareRenderDevice device(64, 64);
        const platform::TextureHandle textures[3] = {0, device.CreateTexture(kTex, kTex, atlas),
                                                     device.CreateTexture(4, 4, solid)};
        device.BeginFrame({0, 0, 0, 1});
        for (const Quad& q : quads) {
            if (clipped) {
                device.SetClip(&q == &quads[4] ? std::optional(platform::PixelRect{24, 0, 30, 50})
                                               : std::nullopt);
            }
            const RenderVertex v[4] = {{{q.x0, q.y0}, q.tint, q.uv0},
                                       {{q.x1, q.y0 + q.skew}, q.tint, {q.uv1.x, q.uv0.y}},
                                       {{q.x1 - q.skew, q.y1}, q.tint, q.uv1},
                                       {{q.x0, q.y1}, q.tint, {q.uv0.x, q.uv1.y}}};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            device.DrawTriangles(textures[q.texture], v, indices);
            if (flushEach) {
                device.KeepBackdrop();
            }
        }
        device.EndFrame();
        std::vector<std::uint8_t> frame;
        EXPECT_TRUE(device.ReadFrame(frame));
        return frame;
    };
    for (bool clipped : {false, true}) {
        const auto together = draw(false, clipped);
        const auto oneByOne = draw(true, clipped);
        ASSERT_EQ(together.size(), oneByOne.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < together.size(); ++i) {
            differing += together[i] != oneByOne[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << (clipped ? "with a clip" : "unclipped");
    }
}

// A texture drawn at a half and a quarter of its size samples its smaller
// copies; each pixel must show the texel rows and columns it covers.
TEST(SoftwareRenderer, MinifiedTextureShowsTheTexelsItCovers) {
    constexpr int kTex = 256;
    std::vector<std::uint8_t> texels;
    for (int y = 0; y < kTex; ++y) {
        for (int x = 0; x < kTex; ++x) {
            texels.insert(texels.end(),
                          {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 0, 255});
        }
    }
    for (int shrink : {2, 4}) {
        const int size = kTex / shrink;
        SoftwareRenderDevice device(size, size);
        const auto texture = device.CreateTexture(kTex, kTex, texels);
        device.BeginFrame({0, 0, 0, 1});
        DrawQuad(device, texture, 0, 0, static_cast<float>(size), static_cast<float>(size),
                 glm::vec4(1));
        device.EndFrame();
        std::vector<std::uint8_t> frame;
        ASSERT_TRUE(device.ReadFrame(frame));
        // The mean of the texels under a pixel, within a step of filtering,
        // along a diagonal that crosses every row of the smaller copy.
        auto mean = [&](int p) { return shrink * p + (shrink - 1) / 2.0; };
        for (int x = 1; x + 1 < size; x += 3) {
            const int y = size - 1 - x;
            const Rgba got = PixelAt(frame, size, x, y);
            EXPECT_NEAR(got.r, mean(y), shrink) << shrink << " at " << x << "," << y;
            EXPECT_NEAR(got.g, mean(x), shrink) << shrink << " at " << x << "," << y;
        }
    }
}

// What hid pixels in one flush must hide nothing in the next: a frame that
// no longer has the opaque square on top shows what is drawn there, in the
// flush that has it as well as in the one after, and after a resize.
TEST(SoftwareRenderer, EarlierFlushesHideNothingLater) {
    auto draw = [](SoftwareRenderDevice& device, bool withSquare) {
        device.BeginFrame({0, 0, 0, 1});
        // See-through, so its own marks do not replace the earlier ones.
        DrawQuad(device, 0, 0, 0, 16, 16, {0, 0, 1, 0.5f});
        if (withSquare) {
            DrawQuad(device, 0, 2, 2, 14, 14, {1, 1, 1, 1});
        }
        // Its own flush, as a texture update mid-frame would cause.
        device.KeepBackdrop();
        DrawQuad(device, 0, 4, 4, 12, 12, {1, 0, 0, 0.5f});
        device.EndFrame();
        std::vector<std::uint8_t> frame;
        EXPECT_TRUE(device.ReadFrame(frame));
        return frame;
    };
    SoftwareRenderDevice fresh(16, 16);
    const auto want = draw(fresh, false);
    for (bool resized : {false, true}) {
        // As many pixels in rows of another length.
        SoftwareRenderDevice device(resized ? 32 : 16, resized ? 8 : 16);
        draw(device, true);
        if (resized) {
            device.Resize(16, 16);
        }
        EXPECT_EQ(draw(device, false), want) << (resized ? "after a resize" : "same size");
    }
}

TEST(SoftwareRenderer, FrameWrittenAsPngReadsBack) {
    SoftwareRenderDevice device(5, 3);
    device.BeginFrame({0.2f, 0.4f, 0.6f, 1});
    DrawQuad(device, 0, 1, 1, 3, 2, {1, 0, 0, 1});
    device.EndFrame();
    hearts::test_support::TempDataDir dir;
    const auto file = dir.Path() / "frame.png";
    ASSERT_TRUE(device.WriteFramePng(file));

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 5);
    EXPECT_EQ(rgba->h, 3);
    std::vector<std::uint8_t> original;
    ASSERT_TRUE(device.ReadFrame(original));
    for (int y = 0; y < 3; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int i = 0; i < 5 * 4; ++i) {
            EXPECT_EQ(row[i], original[static_cast<std::size_t>(y * 20 + i)]);
        }
    }
    SDL_FreeSurface(rgba);
    EXPECT_FALSE(platform::WritePng(dir.Path() / "none.png", 0, 0, {})) << "no frame, no file";
}

class SceneRenderTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        previousScreen_ = {platform::Application::ScreenWidth(),
                           platform::Application::ScreenHeight()};
        platform::Application::SetScreenSize(64, 64);
        auto& cameraObject = platform::GameObject::Create("Camera");
        // Above the origin, looking straight down, +Z of the world up on screen.
        cameraObject.GetTransform().SetPosition({0, 10, 0});
        cameraObject.GetTransform().SetEulerAngles({90, 0, 0});
        camera_ = &cameraObject.AddComponent<platform::Camera>();
        camera_->SetFieldOfView(60);
        engine().RunFrames(1);
    }

    void TearDown() override {
        EngineTest::TearDown();
        // The drawer sets the screen to its frame; later tests expect theirs.
        platform::Application::SetScreenSize(previousScreen_.x, previousScreen_.y);
    }

    static std::shared_ptr<platform::Material> Colored(glm::vec4 color) {
        auto material = std::make_shared<platform::Material>("m");
        material->SetColor(color);
        return material;
    }

    // A two-sided quad in the XZ plane: sub-mesh 0 faces +Y, sub-mesh 1 faces -Y.
    static std::shared_ptr<platform::Mesh> TwoSidedQuad() {
        auto mesh = std::make_shared<platform::Mesh>();
        mesh->SetVertices({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}});
        mesh->SetSubMeshCount(2);
        mesh->SetTriangles({0, 2, 1, 1, 2, 3}, 0);
        mesh->SetTriangles({0, 1, 2, 1, 3, 2}, 1);
        return mesh;
    }

    Rgba CentrePixel(SoftwareRenderDevice& device) {
        platform::SceneRenderer renderer(device);
        renderer.RenderFrame();
        std::vector<std::uint8_t> frame;
        EXPECT_TRUE(device.ReadFrame(frame));
        return PixelAt(frame, 64, 32, 32);
    }

    platform::Camera* camera_ = nullptr;
    glm::ivec2 previousScreen_{0};
};

TEST_F(SceneRenderTest, WorldToScreenAndBackRoundTrip) {
    camera_->GetTransform().SetPosition({1, 8, -6});
    camera_->GetTransform().SetEulerAngles({55, 10, 0});
    const glm::vec3 points[] = {{0, 0, 0}, {2.5f, 0.3f, 1}, {-3, 0, 4}, {0.5f, 2, -1}};
    for (const glm::vec3& world : points) {
        const glm::vec3 screen = camera_->WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0.0f);
        const glm::vec3 back = camera_->ScreenToWorldPoint(screen);
        EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
        const platform::Ray ray = camera_->ScreenPointToRay(glm::vec2(screen));
        const glm::vec3 toPoint = glm::normalize(world - ray.origin);
        EXPECT_NEAR(glm::dot(toPoint, ray.direction), 1.0f, 1e-4f) << "ray through the point";
    }
    // The centre of the screen is straight ahead.
    const glm::vec3 ahead = camera_->ScreenToWorldPoint({32, 32, 5});
    EXPECT_NEAR(glm::distance(ahead, camera_->GetTransform().Position() +
                                         5.0f * camera_->GetTransform().Forward()),
                0.0f, 1e-4f);
}

TEST_F(SceneRenderTest, FrontShowsFromAboveAndTheBackOnceTurnedOver) {
    auto& card = platform::GameObject::Create("Card");
    auto& filter = card.AddComponent<platform::MeshFilter>();
    filter.SetSharedMesh(TwoSidedQuad());
    auto& renderer = card.AddComponent<platform::MeshRenderer>();
    renderer.SetMaterials({Colored({1, 0, 0, 1}), Colored({0, 0, 1, 1})});
    SoftwareRenderDevice device(64, 64);

    ExpectNear(CentrePixel(device), {255, 0, 0, 255}, 0, "face up: the front");
    // Half a turn about each axis in the table plane shows the back; a flip
    // midway through (a quarter turn) shows neither side's full face.
    for (const glm::vec3 euler : {glm::vec3(0, 0, 180), glm::vec3(180, 0, 0)}) {
        card.GetTransform().SetEulerAngles(euler);
        ExpectNear(CentrePixel(device), {0, 0, 255, 255}, 0, "turned over: the back");
    }
    card.GetTransform().SetEulerAngles({0, 0, 45});
    ExpectNear(CentrePixel(device), {255, 0, 0, 255}, 0, "tilted toward the camera: front");
    card.GetTransform().SetEulerAngles({0, 0, 135});
    ExpectNear(CentrePixel(device), {0, 0, 255, 255}, 0, "past the edge: back");

    renderer.SetEnabled(false);
    ExpectNear(CentrePixel(device), {0, 0, 0, 255}, 0, "disabled: nothing drawn");
}

TEST_F(SceneRenderTest, LowerSortingOrderFirstThenBackToFront) {
    auto sprite = [](const char* name, glm::vec3 position, glm::vec4 color, int order) {
        auto& object = platform::GameObject::Create(name);
        object.GetTransform().SetPosition(position);
        auto& s = object.AddComponent<platform::SpriteRenderer>();
        s.SetColor(color);
        s.SetSize({4, 4});
        s.SetSortingOrder(order);
        return &s;
    };
    // Declared near first, so that only the depth sort can put it on top.
    const auto* nearer = sprite("near", {0, 1, 0}, {0, 1, 0, 1}, 0);
    const auto* farther = sprite("far", {0, 0, 0}, {1, 0, 0, 1}, 0);
    // Nearest of all, but a lower sorting order draws it first (the felt).
    const auto* felt = sprite("felt", {0, 2, 0}, {0, 0, 1, 1}, -10);
    SoftwareRenderDevice device(64, 64);
    platform::SceneRenderer renderer(device);
    renderer.RenderFrame();
    ASSERT_EQ(renderer.LastOrder().size(), 3u);
    EXPECT_EQ(renderer.LastOrder()[0], felt);
    EXPECT_EQ(renderer.LastOrder()[1], farther);
    EXPECT_EQ(renderer.LastOrder()[2], nearer);
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(device.ReadFrame(frame));
    ExpectNear(PixelAt(frame, 64, 32, 32), {0, 255, 0, 255}, 0, "the nearest one on top");
}

}  // namespace

namespace {

TEST_F(SceneRenderTest, UnchangedBackdropIsRestoredAndAMovedOneRedrawn) {
    auto& felt = platform::GameObject::Create("felt");
    auto& feltSprite = felt.AddComponent<platform::SpriteRenderer>();
    feltSprite.SetColor({0, 0, 1, 1});
    feltSprite.SetSize({4, 4});
    feltSprite.SetSortingOrder(-1);
    auto& card = platform::GameObject::Create("card");
    card.GetTransform().SetPosition({0, 0.5f, 0});
    auto& cardSprite = card.AddComponent<platform::SpriteRenderer>();
    cardSprite.SetColor({1, 1, 1, 1});
    cardSprite.SetSize({1, 1});
    SoftwareRenderDevice device(64, 64);
    platform::SceneRenderer renderer(device);

    renderer.RenderFrame();
    EXPECT_FALSE(renderer.LastStats().backdropReused);
    std::vector<std::uint8_t> first;
    ASSERT_TRUE(device.ReadFrame(first));
    // The card moves; the felt does not.
    card.GetTransform().SetPosition({1.2f, 0.5f, 0});
    renderer.RenderFrame();
    EXPECT_TRUE(renderer.LastStats().backdropReused);
    std::vector<std::uint8_t> second;
    ASSERT_TRUE(device.ReadFrame(second));
    ExpectNear(PixelAt(second, 64, 32, 32), {0, 0, 255, 255}, 0, "felt where the card was");

    felt.GetTransform().SetPosition({3, 0, 0});
    renderer.RenderFrame();
    EXPECT_FALSE(renderer.LastStats().backdropReused) << "a moved backdrop is drawn again";
    std::vector<std::uint8_t> third;
    ASSERT_TRUE(device.ReadFrame(third));
    ExpectNear(PixelAt(third, 64, 2, 32), {0, 0, 0, 255}, 0, "the felt left the left edge");
}

}  // namespace

namespace {

TEST(WindowInput, WindowPointsBecomeDrawablePixelsFromTheBottomLeft) {
    struct Case {
        glm::vec2 window;
        glm::ivec2 windowSize;
        glm::ivec2 drawable;
        glm::vec2 screen;
    };
    const Case cases[] = {
        {{0, 0}, {360, 640}, {360, 640}, {0, 640}},         // top-left corner
        {{360, 640}, {360, 640}, {360, 640}, {360, 0}},     // bottom-right corner
        {{100, 40}, {360, 640}, {720, 1280}, {200, 1200}},  // high-DPI: twice the pixels
    };
    for (const Case& c : cases) {
        const glm::vec2 got = platform::Window::ToScreen(c.window, c.windowSize, c.drawable);
        EXPECT_FLOAT_EQ(got.x, c.screen.x);
        EXPECT_FLOAT_EQ(got.y, c.screen.y);
    }
}

}  // namespace

namespace {

TEST_F(SceneRenderTest, TrianglesPastAShortenedVertexListAreSkipped) {
    auto& card = platform::GameObject::Create("Card");
    auto mesh = TwoSidedQuad();
    auto& renderer = card.AddComponent<platform::MeshRenderer>();
    renderer.SetSharedMesh(mesh);
    renderer.SetMaterials({Colored({1, 0, 0, 1}), Colored({0, 0, 1, 1})});
    // Three vertices left: the front's second triangle (and the back) name a fourth.
    mesh->SetVertices({{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}});
    platform::NullRenderDevice device(64, 64);
    platform::SceneRenderer drawer(device);
    drawer.RenderFrame();
    EXPECT_EQ(drawer.LastStats().triangles, 1);
    EXPECT_EQ(device.TrianglesDrawn(), 1u);
}

}  // namespace
