// One frame of the table with the HUD over it, offscreen at 720x1280: the
// 52 cards moving as in the table-only frame (bench_render.cpp), the HUD's
// canvas with the pass panel and the pause button shown, and the four score
// panels counting toward new totals every frame. Compare with
// BM_TableUpdate and BM_TableDraw for what the HUD adds.
#include <benchmark/benchmark.h>

#include "moving_table.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "screens/player_stats_view.h"
#include "screens/score_state.h"
#include "screens/screens_registration.h"

namespace {

using namespace hearts;

class TableWithHud {
public:
    TableWithHud()
        : table_(
              []() { RegisterScreenComponents(); },
              [this]() {
                  if (platform::GameObject* object = platform::Instantiate("Views/HUDStateView")) {
                      hud_ = object->GetComponent<ScoreStateView>();
                  }
                  if (hud_ != nullptr) {
                      for (const char* shown : {ScoreStateView::scoreBoardsAnimatorBool,
                                                ScoreStateView::pauseButtonAnimatorBool,
                                                ScoreStateView::passAnimatorBool}) {
                          hud_->SetAnimatorBool(shown, true);
                      }
                  }
              }) {}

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
    platform::Engine& Engine() { return table_.Engine(); }
    platform::SceneRenderer& Renderer() { return table_.Renderer(); }
    platform::SoftwareRenderDevice& Device() { return table_.Device(); }

private:
    // Set while the table is built, before it settles.
    ScoreStateView* hud_ = nullptr;
    bench::MovingTable table_;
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

// threads: the software renderer's threads (1: the calling thread alone).
void BM_TableWithHudDraw(benchmark::State& state) {
    TableWithHud table;
    if (!table.Ready()) {
        state.SkipWithError("the HUD template did not load");
        return;
    }
    table.Device().SetThreads(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        table.Retarget();
        table.Engine().Step();
        state.ResumeTiming();
        table.Renderer().RenderFrame();
    }
}
BENCHMARK(BM_TableWithHudDraw)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
