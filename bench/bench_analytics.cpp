// Analytics costs: one event from the game's logging call to the queue, a
// flush of 100 envelopes to a queue file, and an engine frame with the same
// events with and without queue files being streamed to the collector.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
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
    // Where the analytics collector runs: nowhere (no address is set, so
    // registration fails and the uploader never starts), or on threads free
    // of the caller's core pinning.
    enum class Collector { None, Elsewhere };
    explicit AnalyticsRig(Collector collector = Collector::None) {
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
        if (collector == Collector::Elsewhere) {
            StartCollectorOffThisCore();
            s.registerUrl = server->RegisterUrl();
            s.streamUrl = server->StreamUrl();
        }
        platform::GameObject::Create("Facebook").AddComponent<hearts::FacebookManager>();
        vantree::Analytics::Create();
        engine->RunFrames(2);
    }
    ~AnalyticsRig() {
        engine.reset();
        // What a quit does: the files written without a sync are synced and
        // forgotten, so the next benchmark starts with none outstanding.
        platform::FileStore::SyncDeferredWrites();
        server.reset();
        vantree::internal::AnalyticsService::Shutdown();
        vantree::AnalyticsSettings::Current() = vantree::AnalyticsSettings{};
        hearts::SocialSdk::ResetForTests();
        hearts::FacebookManager::ResetForTests();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // The collector's threads inherit the affinity of the thread that
    // starts them; a helper thread limited to the cores this thread is not
    // pinned to starts it, so that its work never preempts the frames.
    void StartCollectorOffThisCore() {
        analytics_service::CollectorOptions options;
        options.registrationFile =
            fs::path(HEARTS_DEFAULT_DATA_DIR) / "analytics" / "registration.json";
        // In memory: a collector far away does not sync to this disk, and
        // its syncs would stall the queue's own writes here.
        options.databasePath = ":memory:";
        server = std::make_unique<analytics_service::AnalyticsCollector>(options);
        cpu_set_t mine;
        CPU_ZERO(&mine);
        sched_getaffinity(0, sizeof(mine), &mine);
        cpu_set_t others;
        CPU_ZERO(&others);
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        for (long c = 0; c < cores && c < CPU_SETSIZE; ++c) {
            if (!CPU_ISSET(c, &mine)) {
                CPU_SET(c, &others);
            }
        }
        std::thread([this, &others] {
            if (CPU_COUNT(&others) > 0) {
                sched_setaffinity(0, sizeof(others), &others);
            }
            server->Start();
        }).join();
    }
    fs::path folder;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<analytics_service::AnalyticsCollector> server;
};

void BM_AnalyticsEventToQueue(benchmark::State& state) {
    AnalyticsRig rig;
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
    AnalyticsRig rig;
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
        // The file store keeps every unsynced file until a pause or quit and
        // looks each new one up in that list; a game writes a file every
        // few seconds and pauses, this loop thousands without one.
        platform::FileStore::SyncDeferredWrites();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AnalyticsFlush100)->Unit(benchmark::kMicrosecond);

// Frames paced like a game's: each engine step is timed alone and the
// thread then sleeps, so answers over the socket arrive a frame or two
// later, as they would from a service far away. Events are logged outside
// the timed step (their own figure is above); the step holds the queue's
// flushes and, with uploads on, the uploader's reading, sending and
// deleting. Without uploads no collector answers: registration never
// succeeds and the uploader waits. With uploads the collector runs on the
// cores the benchmark is not pinned to (taskset), so the frame's figure is
// the game thread's own work.
// range(0): events per burst; range(1): frames between bursts;
// range(2): 1 with uploads.
void BM_FrameWithUploads(benchmark::State& state) {
    const bool uploading = state.range(2) == 1;
    AnalyticsRig rig(uploading ? AnalyticsRig::Collector::Elsewhere
                               : AnalyticsRig::Collector::None);
    const auto events = static_cast<int>(state.range(0));
    const auto every = static_cast<int>(state.range(1));
    for (int i = 0; i < 200; ++i) {  // the registration answers
        rig.engine->Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    using Clock = std::chrono::steady_clock;
    double worst = 0.0;
    int frame = 0;
    for (auto _ : state) {
        if (events > 0 && frame % every == 0) {
            for (int i = 0; i < events; ++i) {
                vantree::Analytics::LogEvent("E", vantree::Json{{"i", i}});
            }
        }
        ++frame;
        const auto start = Clock::now();
        rig.engine->Step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        std::this_thread::sleep_for(std::chrono::microseconds(1000));
    }
    state.counters["worst_us"] = worst * 1e6;
    state.counters["records"] = static_cast<double>(rig.server ? rig.server->RecordCount() : 0);
}
// 30 events every frame: a queue file every other frame.
BENCHMARK(BM_FrameWithUploads)
    ->ArgNames({"events", "every", "uploads"})
    ->Args({30, 1, 0})
    ->Args({30, 1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);
// A game's load: one event every 30 frames, a queue file every 10 s.
BENCHMARK(BM_FrameWithUploads)
    ->ArgNames({"events", "every", "uploads"})
    ->Args({1, 30, 0})
    ->Args({1, 30, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(7200);

}  // namespace
