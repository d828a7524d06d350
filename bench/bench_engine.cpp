// One engine frame with 1,000 objects, each with one component and one
// running routine.
#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"

namespace {

// Measures what the engine itself spends on a frame by stepping many objects that do almost
// nothing. Each object turns its transform in Update and resumes one endless routine, so both ways
// of running per-frame code are exercised.
class Spinner : public platform::Component {
public:
    platform::Routine Tick() {
        for (;;) {
            ++ticks_;
            // The await hands control back until the next frame; without it this loop would never
            // return.
            co_await platform::NextFrame{};
        }
    }

protected:
    void Start() override { StartRoutine(Tick()); }
    void Update(float dt) override {
        angle_ += dt * 90.0f;
        GetTransform().SetLocalEulerAngles({0.0f, angle_, 0.0f});
    }

private:
    float angle_ = 0;
    long ticks_ = 0;
};

void BM_EngineFrame(benchmark::State& state) {
    platform::Log::SetStderr(false);
    platform::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        platform::GameObject::Create("spinner").AddComponent<Spinner>();
    }
    // Left untimed, so the new objects' first frame stays out of the result.
    engine.Step();
    for (auto _ : state) {
        engine.Step();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
