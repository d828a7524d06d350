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
#include "backend/pending_request_journal.h"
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

// A headless engine at a fixed step on the packaged data, keeping its
// persistent data in `dataDir`.
platform::EngineConfig BenchEngineConfig(const std::filesystem::path& dataDir) {
    platform::EngineConfig config;
    config.fixedStep = true;
    config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    config.persistentDataPath = dataDir;
    return config;
}

// One start: a new engine, the game manager, the service and the back end.
// Returns the frames to readiness, 0 when it was not reached.
long StartOnce(const std::filesystem::path& dataDir, int maxFrames) {
    platform::EngineConfig config = BenchEngineConfig(dataDir);
    config.seed = 7u;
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

// One request's round trip through the request layer and the local service
// at zero latency: queued, run on the next update, applied under its request
// id and answered on the frame after. The back end is registered without the
// loading chain, logged in directly.
void BM_RequestRoundTrip(benchmark::State& state) {
    platform::Log::SetStderr(false);
    ScratchFolder folder;
    platform::Engine engine(BenchEngineConfig(folder.Path()));
    platform::backend::LocalBackendServiceSettings settings;
    settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
    platform::backend::LocalBackendService service(settings);
    service.SetTitleId(service.Content().TitleId());
    platform::backend::ScopedBackendClient installed(service);
    bool loggedIn = false;
    service.LoginWithCustomID(
        {"bench", true, std::nullopt},
        [&loggedIn](const platform::backend::LoginResult&) { loggedIn = true; }, nullptr);
    engine.RunUntil([&loggedIn]() { return loggedIn; }, 10);
    auto& backend = platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    backend.Singleton<BackendManager>::Initialize();
    const APIActionData data("Bench:HC", true, ApiActionSpinnerType::Never,
                             APIActionFailureHandlingType::AutoRetry);
    long frames = 0;
    for (auto _ : state) {
        bool done = false;
        backend.PlayFab().RequestAddCurrency(
            "HC", 1, data, [&done]() { done = true; }, nullptr);
        frames = 0;
        engine.RunUntil(
            [&done, &frames]() {
                ++frames;
                return done;
            },
            10);
        if (!done) {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_RequestRoundTrip)->Unit(benchmark::kMicrosecond);

// What the pending-request file costs a state-changing request: its entry
// written (an atomic replace, synced later) before it is sent and removed
// once it is answered, with `range(0)` other requests still pending.
void BM_PendingRequestFile(benchmark::State& state) {
    platform::Log::SetStderr(false);
    ScratchFolder folder;
    platform::Engine engine(BenchEngineConfig(folder.Path()));
    PendingRequestJournal journal;
    const auto entry = [](const std::string& id) {
        return PendingRequest{
            id, "BENCHPLAYER", "GainPlayXP", "ExecuteCloudScript",
            platform::json::Json{{"FunctionName", "modifyCurrency"},
                                 {"FunctionParameter", {{"Currency", "PX"}, {"Amount", 40}}}}};
    };
    for (long i = 0; i < state.range(0); ++i) {
        journal.Add(entry("waiting-" + std::to_string(i)));
    }
    journal.Flush();
    long n = 0;
    for (auto _ : state) {
        const std::string id = "bench-" + std::to_string(n++);
        journal.Add(entry(id));
        journal.Flush();
        journal.Remove(id);
        journal.Flush();
    }
    platform::FileStore::SyncDeferredWrites();
}
BENCHMARK(BM_PendingRequestFile)
    ->Arg(0)
    ->Arg(10)
    ->ArgNames({"others"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
