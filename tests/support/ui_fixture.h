#pragma once
// An engine with the UI components registered, a screen of a chosen size, a
// render device that records what it is asked to draw, and helpers that
// build canvases and elements and tap through the real touch path.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/game_object.h"
#include "platform/input/input.h"
#include "platform/io/application.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace testing_support {

class RecordingRenderDevice : public platform::RenderDevice {
public:
    struct Draw {
        platform::TextureHandle texture = 0;
        std::vector<platform::RenderVertex> vertices;
        std::vector<int> indices;
        std::optional<platform::PixelRect> clip;
    };

    explicit RecordingRenderDevice(glm::ivec2 size) : size_(size) {}

    glm::ivec2 FrameSize() const override { return size_; }
    platform::TextureHandle CreateTexture(int width, int height,
                                          std::span<const std::uint8_t>) override {
        textures.push_back(glm::ivec2(width, height));
        return static_cast<platform::TextureHandle>(textures.size());
    }
    void UpdateTexture(platform::TextureHandle, std::span<const std::uint8_t>) override {
        ++updates;
    }
    void DestroyTexture(platform::TextureHandle) override {}
    void BeginFrame(const glm::vec4&) override { draws.clear(); }
    void SetClip(std::optional<platform::PixelRect> c) override { clip = c; }
    void DrawTriangles(platform::TextureHandle texture,
                       std::span<const platform::RenderVertex> vertices,
                       std::span<const int> indices) override {
        draws.push_back(Draw{
            texture, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}, clip});
    }
    void EndFrame() override {}

    std::vector<Draw> draws;
    std::vector<glm::ivec2> textures;
    int updates = 0;
    std::optional<platform::PixelRect> clip;

private:
    glm::ivec2 size_;
};

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();  // the engine registers the UI components
        platform::Input::Reset();
        SetScreen(720, 1280);
    }
    void TearDown() override {
        EngineTest::TearDown();
        platform::Input::Reset();
        platform::Application::SetScreenSize(1280, 720);
    }

    static void SetScreen(int w, int h) { platform::Application::SetScreenSize(w, h); }

    // A root canvas scaled with the screen from a 720 × 1280 reference.
    platform::Canvas& MakeCanvas(int sortingOrder = 0, float match = 0.0f,
                                 const std::string& name = "Canvas") {
        auto& g = platform::GameObject::Create(name);
        auto& c = g.AddComponent<platform::Canvas>();
        c.SetScaleMode(platform::Canvas::ScaleMode::ScaleWithScreenSize);
        c.SetReferenceResolution({720.0f, 1280.0f});
        c.SetMatchWidthOrHeight(match);
        c.SetSortingOrder(sortingOrder);
        c.UpdateLayout();
        return c;
    }

    // An element under parent with the given anchors (min = max unless
    // given), pivot, anchored position and size delta.
    static platform::RectTransform& MakeRect(platform::Transform& parent, const std::string& name,
                                             glm::vec2 anchorMin, glm::vec2 anchorMax,
                                             glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
        auto& g = platform::GameObject::Create(name, &parent);
        auto& r = platform::RectTransform::Of(g);
        r.SetAnchorMin(anchorMin);
        r.SetAnchorMax(anchorMax);
        r.SetPivot(pivot);
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(position);
        return r;
    }

    // A press and release at screen points (pixels from the bottom-left),
    // each in a frame of its own, through Input as the window feeds it.
    void Tap(glm::vec2 at) { Drag(at, at); }
    void Drag(glm::vec2 from, glm::vec2 to) {
        platform::Input::PointerDown(from);
        engine().Step();
        if (to != from) {
            platform::Input::PointerMove(to);
            engine().Step();
        }
        platform::Input::PointerUp(to);
        engine().Step();
        engine().Step();
    }
};

}  // namespace testing_support
