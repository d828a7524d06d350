// The UI's share of a frame: laying out and drawing a HUD-sized canvas (about
// a hundred elements, a third of them texts) into a device that keeps
// nothing, a ray cast of the pointer-over-UI test, and rendering one changed
// text. The names carry "Ui" so that --benchmark_filter=Ui picks them out.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/render/render_device.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

using namespace platform;

// Only counts vertices and hands out texture handles, dropping every other call, so a timed draw
// measures the UI's own work and no rasterising. Its frame size equals the 720x1280 screen that
// Hud sets, so change the two together.
class NullDevice : public RenderDevice {
public:
    glm::ivec2 FrameSize() const override { return {720, 1280}; }
    TextureHandle CreateTexture(int, int, std::span<const std::uint8_t>) override {
        // The increment comes first, so handles start at 1 and none equals the initial 0.
        return ++next_;
    }
    void UpdateTexture(TextureHandle, std::span<const std::uint8_t>) override {}
    void DestroyTexture(TextureHandle) override {}
    void BeginFrame(const glm::vec4&) override {}
    void SetClip(std::optional<PixelRect>) override {}
    void DrawTriangles(TextureHandle, std::span<const RenderVertex> v,
                       std::span<const int>) override {
        vertices += v.size();
    }
    void EndFrame() override {}
    std::size_t vertices = 0;

private:
    TextureHandle next_ = 0;
};

// The canvas that each benchmark builds before its timed loop, so set-up is not measured: 34
// button panels, each with a label and an icon, which makes 102 images and texts.
struct Hud {
    Hud() {
        Log::SetStderrMinLevel(LogLevel::Error);
        Application::SetScreenSize(720, 1280);
        EngineConfig config;
        config.seed = 1;
        engine = std::make_unique<Engine>(config);
        auto& root = GameObject::Create("Canvas");
        canvas = &root.AddComponent<Canvas>();
        canvas->SetScaleMode(Canvas::ScaleMode::ScaleWithScreenSize);
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
        for (int i = 0; i < 34; ++i) {
            auto& panel = GameObject::Create(fmt::format("Panel {}", i), &root.GetTransform());
            auto& r = RectTransform::Of(panel);
            r.SetAnchorMin({0.0f, 0.0f});
            r.SetAnchorMax({0.0f, 0.0f});
            r.SetSizeDelta({160.0f, 60.0f});
            // Four panels to a row: i = 33 falls in column 1 of row 8 and lands at (270, 660).
            r.SetAnchoredPosition({100.0f + 170.0f * (i % 4), 100.0f + 70.0f * (i / 4)});
            panel.AddComponent<Image>().SetColor({0.1f, 0.2f, 0.1f, 0.8f});
            panel.AddComponent<Button>();
            auto& label = GameObject::Create("Label", &panel.GetTransform());
            auto& lr = RectTransform::Of(label);
            lr.SetAnchorMin({0.0f, 0.0f});
            // Anchors spanning the whole parent with a zero size delta stretch the label over its
            // 160 by 60 panel.
            lr.SetAnchorMax({1.0f, 1.0f});
            lr.SetSizeDelta({0.0f, 0.0f});
            auto& text = label.AddComponent<Text>();
            text.SetText(fmt::format("Seat <color=yellow>{}</color> 26", i));
            text.SetAlignment(TextAnchor::MiddleCenter);
            // Keeps the labels out of the pointer test, which leaves the images as its targets.
            text.SetRaycastTarget(false);
            texts.push_back(&text);
            auto& icon = GameObject::Create("Icon", &panel.GetTransform());
            RectTransform::Of(icon).SetSizeDelta({20.0f, 20.0f});
            icon.AddComponent<Image>();
        }
        // One step before any timing takes the new components through a frame.
        engine->Step();
    }
    std::unique_ptr<Engine> engine;
    // This pointer and those in texts own nothing; use them only while the Hud exists.
    Canvas* canvas = nullptr;
    std::vector<Text*> texts;
};

void UiCanvasDraw(benchmark::State& state) {
    Hud hud;
    NullDevice device;
    RenderLayers::DrawAll(device);  // first draw renders the texts
    for (auto _ : state) {
        RenderLayers::DrawAll(device);
    }
    benchmark::DoNotOptimize(device.vertices);
}
BENCHMARK(UiCanvasDraw)->Unit(benchmark::kMicrosecond);

void UiPointerOverUi(benchmark::State& state) {
    Hud hud;
    bool over = false;
    for (auto _ : state) {
        // Folding each answer into one flag keeps every call's result in use. The current event
        // system is the one Hud created.
        over ^= EventSystem::Current()->IsPointerOverUI({360.0f, 640.0f});
    }
    benchmark::DoNotOptimize(over);
}
BENCHMARK(UiPointerOverUi)->Unit(benchmark::kMicrosecond);

void UiTextRender(benchmark::State& state) {
    Hud hud;
    int n = 0;
    for (auto _ : state) {
        // The number runs 1 to 26, then 0, and repeats, so each pass sets a string different from
        // the one before and the text has really changed.
        hud.texts[0]->SetText(fmt::format("+{}", ++n % 27));
        benchmark::DoNotOptimize(hud.texts[0]->RenderedTexture());
    }
}
BENCHMARK(UiTextRender)->Unit(benchmark::kMicrosecond);

}  // namespace
