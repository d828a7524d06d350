// One frame of the table with all 52 cards moving, offscreen at the
// reference phone size (720x1280): the engine's update (every card easing
// toward a target that keeps moving) and the draw (the scene through the
// table camera into the software renderer) measured apart.
#include <benchmark/benchmark.h>

#include "moving_table.h"

namespace {

using hearts::bench::MovingTable;

void BM_TableUpdate(benchmark::State& state) {
    MovingTable table;
    for (auto _ : state) {
        table.Engine().Step();
    }
}
BENCHMARK(BM_TableUpdate)->Unit(benchmark::kMillisecond);

// threads: the software renderer's threads (1: the calling thread alone).
void BM_TableDraw(benchmark::State& state) {
    MovingTable table;
    table.Device().SetThreads(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_TableDraw)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
