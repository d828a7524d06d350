// One frame of the table with all 52 cards moving, offscreen at the
// reference phone size (720x1280): the engine's update (every card easing
// toward a target that keeps moving) and the draw (the scene through the
// table camera into the software renderer) measured apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "foundation/animation_utils.h"
#include "game/card.h"
#include "game/card_data.h"
#include "game/game_registration.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "table/card_factory.h"
#include "table/table_registration.h"

namespace {

using namespace hearts;

class MovingTable {
public:
    MovingTable() : device_(720, 1280), renderer_(device_) {
        benchmark::DoNotOptimize(&typeid(PlayerPawn));
        platform::Log::SetStderr(false);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.seed = 99u;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::Resources::ClearCache();
        RegisterFoundationComponents();
        RegisterGameComponents();
        RegisterTableComponents();
        RegisterSeatComponents();
        platform::Application::SetScreenSize(720, 1280);
        platform::SceneManager::LoadScene(2);
        engine_->RunFrames(2);
        auto deck = platform::Resources::Load<DeckData>("Cards/Deck");
        cards_ = CardFactory().CreateCards(deck->Cards());
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.37f;
            // Targets that never rest: each card circles the table face up,
            // turning as it goes, so every frame moves all 52.
            cards_[i]->PositionCard(
                [phase](Card&) {
                    const float t = platform::Time::GameTime() + phase;
                    return glm::vec3(3.2f * std::sin(t), 0.1f + 0.01f * phase,
                                     4.0f * std::cos(t * 0.8f));
                },
                [phase](Card&) {
                    const float t = platform::Time::GameTime() + phase;
                    return glm::quat(glm::vec3(0.0f, t, 0.2f * std::sin(t)));
                },
                [](Card&) { return glm::vec3(0.0f); }, [](Card&) { return glm::vec3(1.0f); });
        }
        engine_->RunFrames(3);
        renderer_.SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
    }

    platform::Engine& Engine() { return *engine_; }
    platform::SceneRenderer& Renderer() { return renderer_; }

private:
    std::unique_ptr<platform::Engine> engine_;
    platform::SoftwareRenderDevice device_;
    platform::SceneRenderer renderer_;
    std::vector<Card*> cards_;
};

void BM_TableUpdate(benchmark::State& state) {
    MovingTable table;
    for (auto _ : state) {
        table.Engine().Step();
    }
}
BENCHMARK(BM_TableUpdate)->Unit(benchmark::kMillisecond);

void BM_TableDraw(benchmark::State& state) {
    MovingTable table;
    for (auto _ : state) {
        // The cards move between draws, outside the measured time.
        state.PauseTiming();
        table.Engine().Step();
        state.ResumeTiming();
        table.Renderer().RenderFrame();
    }
    state.counters["triangles"] = table.Renderer().LastStats().triangles;
    state.counters["renderers"] = table.Renderer().LastStats().renderers;
}
BENCHMARK(BM_TableDraw)->Unit(benchmark::kMillisecond);

}  // namespace
