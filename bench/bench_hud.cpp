// One frame of the table with the HUD over it, offscreen at 720x1280: the
// 52 cards moving as in the table-only frame (bench_render.cpp), the HUD's
// canvas with the pass panel and the pause button shown, and the four score
// panels counting toward new totals every frame. Compare with
// BM_TableUpdate and BM_TableDraw for what the HUD adds.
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
#include "platform/engine/object_template.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "screens/player_stats_view.h"
#include "screens/score_state.h"
#include "screens/screens_registration.h"
#include "table/card_factory.h"
#include "table/table_registration.h"

namespace {

using namespace hearts;

class TableWithHud {
public:
    TableWithHud() : device_(720, 1280), renderer_(device_) {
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
        RegisterScreenComponents();
        platform::Application::SetScreenSize(720, 1280);
        platform::SceneManager::LoadScene(2);
        engine_->RunFrames(2);
        auto deck = platform::Resources::Load<DeckData>("Cards/Deck");
        cards_ = CardFactory().CreateCards(deck->Cards());
        for (std::size_t i = 0; i < cards_.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.37f;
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
        if (platform::GameObject* object = platform::Instantiate("Views/HUDStateView")) {
            hud_ = object->GetComponent<ScoreStateView>();
        }
        if (hud_ != nullptr) {
            for (const char* shown :
                 {ScoreStateView::scoreBoardsAnimatorBool, ScoreStateView::pauseButtonAnimatorBool,
                  ScoreStateView::passAnimatorBool}) {
                hud_->SetAnimatorBool(shown, true);
            }
        }
        engine_->RunFrames(3);
        renderer_.SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
    }

    // Every panel that has reached its target gets a new one, so the four
    // always count.
    void Retarget() {
        if (hud_ == nullptr) {
            return;
        }
        for (int seat = 0; seat < 4; ++seat) {
            PlayerStatsView* panel = hud_->PlayerStats(seat);
            if (panel != nullptr && !panel->IsIncrementing()) {
                panel->SetPlayerRoundScore((panel->RoundPoints() + 13 + seat) % 27, false);
            }
        }
    }

    bool Ready() const { return hud_ != nullptr; }
    platform::Engine& Engine() { return *engine_; }
    platform::SceneRenderer& Renderer() { return renderer_; }

private:
    std::unique_ptr<platform::Engine> engine_;
    platform::SoftwareRenderDevice device_;
    platform::SceneRenderer renderer_;
    std::vector<Card*> cards_;
    ScoreStateView* hud_ = nullptr;
};

void BM_TableWithHudUpdate(benchmark::State& state) {
    TableWithHud table;
    if (!table.Ready()) {
        state.SkipWithError("the HUD template did not load");
        return;
    }
    for (auto _ : state) {
        table.Retarget();
        table.Engine().Step();
    }
}
BENCHMARK(BM_TableWithHudUpdate)->Unit(benchmark::kMillisecond);

void BM_TableWithHudDraw(benchmark::State& state) {
    TableWithHud table;
    if (!table.Ready()) {
        state.SkipWithError("the HUD template did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        table.Retarget();
        table.Engine().Step();
        state.ResumeTiming();
        table.Renderer().RenderFrame();
    }
}
BENCHMARK(BM_TableWithHudDraw)->Unit(benchmark::kMillisecond);

}  // namespace
