// Analytics costs: one event from the game's logging call to the queue, a
// flush of 100 envelopes to a queue file, and an engine frame while queue
// files are streamed to the collector compared with one without.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "analytics_service/analytics_collector.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "services/analytics_manager.h"
#include "services/sdk_bridges.h"
#include "services/vantree_analytics.h"
#include "services/vantree_event_queue.h"
#include "services/vantree_storage.h"

namespace {

namespace fs = std::filesystem;
using vantree::internal::AnalyticsEventQueue;

// A fresh persistent-data folder and an engine with the analytics front.
struct AnalyticsRig {
    explicit AnalyticsRig(bool collector) {
        platform::Log::SetStderr(false);
        folder = fs::temp_directory_path() /
                 ("hearts-bench-analytics-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        platform::Application::SetPersistentDataPath(folder);
        platform::PlayerPrefs::ReloadForTests();
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 1.0 / 60.0;
        engine = std::make_unique<platform::Engine>(config);
        auto& s = vantree::AnalyticsSettings::Current();
        s.appIdentifier = "bench";
        if (collector) {
            analytics_service::CollectorOptions options;
            options.registrationFile =
                fs::path(HEARTS_DEFAULT_DATA_DIR) / "analytics" / "registration.json";
            options.databasePath = folder / "collector.sqlite";
            server = std::make_unique<analytics_service::AnalyticsCollector>(options);
            server->Start();
            s.registerUrl = server->RegisterUrl();
            s.streamUrl = server->StreamUrl();
        }
        platform::GameObject::Create("Facebook").AddComponent<hearts::FacebookManager>();
        vantree::Analytics::Create();
        engine->RunFrames(2);
    }
    ~AnalyticsRig() {
        engine.reset();
        server.reset();
        vantree::internal::AnalyticsService::Shutdown();
        vantree::AnalyticsSettings::Current() = vantree::AnalyticsSettings{};
        hearts::SocialSdk::ResetForTests();
        hearts::FacebookManager::ResetForTests();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<analytics_service::AnalyticsCollector> server;
};

void BM_AnalyticsEventToQueue(benchmark::State& state) {
    AnalyticsRig rig(false);
    for (auto _ : state) {
        hearts::AnalyticsManager::LogRoundOver(13, 4, 20, "", false, 1);
        if (AnalyticsEventQueue::Count() > 100) {
            state.PauseTiming();
            AnalyticsEventQueue::Shared();
            // Keep the disk out of this figure: the flush has its own.
            while (AnalyticsEventQueue::Count() > 0) {
                AnalyticsEventQueue::FlushToDisk(true);
            }
            hearts::SocialSdk::ResetForTests();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_AnalyticsEventToQueue);

void BM_AnalyticsFlush100(benchmark::State& state) {
    AnalyticsRig rig(false);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 100; ++i) {
            vantree::Analytics::LogEvent("Game_RoundOver",
                                         vantree::Json{{"Difficulty", 4}, {"SPEarned", i}});
        }
        state.ResumeTiming();
        AnalyticsEventQueue::FlushToDisk(true);
        state.PauseTiming();
        for (const auto& f :
             vantree::StorageManager::ListFiles(AnalyticsEventQueue::QueueStoragePath)) {
            fs::remove(f);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalyticsFlush100)->Unit(benchmark::kMicrosecond);

// range(0): 1 while 30 events a frame are written and streamed up, 0 idle.
void BM_FrameWithUploads(benchmark::State& state) {
    AnalyticsRig rig(true);
    const bool uploading = state.range(0) == 1;
    for (int i = 0; i < 200; ++i) {  // the registration answers
        rig.engine->Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto _ : state) {
        if (uploading) {
            state.PauseTiming();
            for (int i = 0; i < 30; ++i) {
                vantree::Analytics::LogEvent("E", vantree::Json{{"i", i}});
            }
            state.ResumeTiming();
        }
        rig.engine->Step();
    }
    state.counters["records"] = static_cast<double>(rig.server->RecordCount());
}
BENCHMARK(BM_FrameWithUploads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
