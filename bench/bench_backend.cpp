// Start-up of the back end against the local service at zero latency: from
// Initialize to readiness (login, the fourteen records, catalog, stores, the
// first location set up), headless at a fixed step. Reports the frames it
// takes and, as the benchmark's time, the milliseconds of work; at 60 frames
// a second the frames alone set the wall-clock time a player waits.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>

#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "foundation/game_instance_manager.h"
#include "game/player_pawn.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"

namespace {

using namespace hearts;

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device device;
        path_ =
            std::filesystem::temp_directory_path() /
            ("hearts-bench-backend-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::remove_all(path_.string() + "-service", ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One start: a new engine, the game manager, the service and the back end.
// Returns the frames to readiness, 0 when it was not reached.
long StartOnce(const std::filesystem::path& dataDir, int maxFrames) {
    platform::EngineConfig config;
    config.fixedStep = true;
    config.seed = 7u;
    config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    config.persistentDataPath = dataDir;
    platform::Engine engine(config);
    platform::PlayerPrefs::ReloadForTests();
    platform::backend::LocalBackendServiceSettings settings;
    settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
    platform::backend::LocalBackendService service(settings);
    platform::backend::ScopedBackendClient installed(service);
    auto& manager =
        platform::GameObject::Create("GameInstanceManager").AddComponent<GameInstanceManager>();
    manager.Initialize();
    auto& backend = platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    backend.Initialize();
    long frames = 0;
    const bool ready = engine.RunUntil(
        [&]() {
            ++frames;
            return backend.Initialized();
        },
        maxFrames);
    return ready ? frames : 0;
}

// A first start on a fresh data folder: the account is created.
void BM_BackendFirstStartToReadiness(benchmark::State& state) {
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<ScratchFolder>();
        state.ResumeTiming();
        frames = StartOnce(folder->Path(), 600);
        state.PauseTiming();
        folder.reset();
        platform::Resources::ClearCache();
        state.ResumeTiming();
        if (frames == 0) {
            state.SkipWithError("the back end did not become ready");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BackendFirstStartToReadiness)->Unit(benchmark::kMillisecond);

// A later start: the same folder, the same account.
void BM_BackendSecondStartToReadiness(benchmark::State& state) {
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    ScratchFolder folder;
    if (StartOnce(folder.Path(), 600) == 0) {
        state.SkipWithError("the first start did not become ready");
        return;
    }
    long frames = 0;
    for (auto _ : state) {
        frames = StartOnce(folder.Path(), 600);
        if (frames == 0) {
            state.SkipWithError("the back end did not become ready");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_BackendSecondStartToReadiness)->Unit(benchmark::kMillisecond);

}  // namespace
