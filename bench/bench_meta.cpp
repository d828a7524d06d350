// The goal manager's share of a game: every event of one game (52 tricks,
// three round ends and the game end, hearts broken, a moon shot) posted with
// the day's goals tracked and every goal template tracked beside them, and
// the day check at start-up when the goal day has changed (the renewal);
// and, apart, the one write of "Goals.json" at the end of such a frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <typeinfo>

#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/player_pawn.h"
#include "meta/goal_manager.h"
#include "meta/locations.h"
#include "meta/meta_clock.h"
#include "meta/player_records.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"

namespace {

using namespace hearts;

// Holds the surroundings a goal manager needs: a temporary folder, a set clock, an engine, a local
// back end and the managers on top. The benchmarks build one each, check Ready(), and then reach
// the goals through Goals() or post events with PostOneGame().
class MetaBench {
public:
    // The process id and a random number in the folder name keep runs side by side, and several
    // fixtures in one process, from sharing saved goals. The clock comes before the engine, so
    // everything initialised below starts on the same goal day, 10 March 2027.
    MetaBench()
        : folder_(std::filesystem::temp_directory_path() /
                  ("hearts-bench-meta-" + std::to_string(::getpid()) + "-" +
                   std::to_string(std::random_device{}()))),
          clock_(std::chrono::sys_days(std::chrono::year(2027) / 3 / 10) + std::chrono::hours(10),
                 std::chrono::hours(1)) {
        std::filesystem::create_directories(folder_);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.seed = 7u;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        config.persistentDataPath = folder_;
        engine_ = std::make_unique<platform::Engine>(config);
        platform::PlayerPrefs::ReloadForTests();
        platform::backend::LocalBackendServiceSettings settings;
        settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
        service_ = std::make_unique<platform::backend::LocalBackendService>(settings);
        // The client has to be installed before BackendManager initialises, since it is the
        // service the manager is meant to find. It refers to *service_, so the service must
        // outlive it.
        installed_ = std::make_unique<platform::backend::ScopedBackendClient>(*service_);
        platform::GameObject::Create("GameInstanceManager")
            .AddComponent<GameInstanceManager>()
            .Initialize();
        auto& backend =
            platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        backend.Initialize();
        // Initialisation finishes over engine steps, so the engine runs until the manager reports
        // it, within a limit of 600. A timeout does not stop the constructor; it leaves ready_
        // false for the caller to find.
        ready_ = engine_->RunUntil([&backend]() { return backend.Initialized(); }, 600);
        // The other records that follow the bus go, so that the figure is the
        // goals' own: the recent-games history and the location statistics
        // (an unregistered copy keeps the unlocked locations the goals draw from).
        backend.UserData().RecentGamesData.reset();
        // The copy is filled before it replaces the record it reads from. With no record there,
        // the set stays empty. The swap comes before the two managers below are initialised, so
        // they start from the copy.
        auto locations = std::make_shared<UnlockedLocationsData>();
        if (backend.UserData().UnlockedLocationsData) {
            for (const auto& id : backend.UserData().UnlockedLocationsData->UnlockedLocations()) {
                locations->Add(id);
            }
        }
        backend.UserData().UnlockedLocationsData = locations;
        platform::GameObject::Create("LocationsManager")
            .AddComponent<LocationsManager>()
            .Initialize();
        goals_ = &platform::GameObject::Create("GoalManager").AddComponent<GoalManager>();
        goals_->Initialize();
        // One goal per template, started directly and kept only in extra_. GoalManager is never
        // given them, so they add listeners to each event without joining the day's goals.
        for (const auto& [id, templ] : goals_->GoalTable()) {
            extra_.push_back(
                templ->GenerateGoal(1 << 20, "Large", ePrizeBoxType::Rarity_03, glm::vec4(1.0f)));
            extra_.back()->Initialize();
            extra_.back()->Start();
        }
    }
    // The order matters: the extra goals go while the engine still exists, the engine before the
    // client and service its components use, and the client before the service it refers to.
    // Member destruction alone would run in reverse declaration order and drop the engine last.
    // The folders go once nothing is left to write to them, and the error code keeps a failed
    // removal from throwing out of the destructor.
    ~MetaBench() {
        extra_.clear();
        engine_.reset();
        installed_.reset();
        service_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        std::filesystem::remove_all(folder_.string() + "-service", ignored);
    }

    bool Ready() const { return ready_ && goals_ != nullptr; }
    GoalManager& Goals() { return *goals_; }

    // Posts 61 events: 52 trick ends, hearts broken once in each of the four rounds, three round
    // ends, one moon and one game end. The fourth round has no round end of its own because the
    // game end follows it.
    void PostOneGame() {
        const int sender = 0;
        GameEvents& hub = GameInstanceManager::Instance()->GetGameEvents();
        for (int round = 0; round < 4; ++round) {
            for (int trick = 0; trick < 13; ++trick) {
                // The arguments live on the stack and go by address, so a listener may use them
                // only during the post.
                const TrickEndEventArgs args(trick % 4, {0, 0, 0, 0}, {});
                NotificationManager::PostEventNotification(&NotificationManager::TrickEndEvent(),
                                                           &sender, &args);
                if (trick == 4) {
                    hub.OnHeartsBroken.Invoke(trick % 4);
                }
            }
            if (round < 3) {
                // The points add up to 26, one full round. The same figures go out each round;
                // they are not accumulated.
                const RoundEndEventArgs args({0, 5, 8, 13}, {0, 5, 8, 13});
                NotificationManager::PostEventNotification(&NotificationManager::RoundEndEvent(),
                                                           &sender, &args);
            }
        }
        hub.OnShootTheMoon.Invoke(2, 4);
        const GameEndEventArgs args({0, 5, 8, 13}, {10, 40, 60, 101}, 0);
        NotificationManager::PostEventNotification(&NotificationManager::GameEndEvent(), &sender,
                                                   &args);
    }

private:
    std::filesystem::path folder_;
    ScopedMetaClock clock_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<platform::backend::LocalBackendService> service_;
    std::unique_ptr<platform::backend::ScopedBackendClient> installed_;
    // Not owned: the component belongs to a game object of the engine, so the pointer is dead once
    // engine_ is reset.
    GoalManager* goals_ = nullptr;
    std::vector<std::shared_ptr<Goal>> extra_;
    bool ready_ = false;
};

void BM_GoalsOneGamesEvents(benchmark::State& state) {
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    MetaBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the back end did not become ready");
        return;
    }
    for (auto _ : state) {
        // New goals are drawn for each game, so progress from the last one does not carry over
        // into the day's goals. The flush writes out what the draw left pending, which keeps file
        // work out of the timed part.
        state.PauseTiming();
        bench.Goals().Debug_GetRandomNewGoals();
        bench.Goals().FlushSave();
        state.ResumeTiming();
        bench.PostOneGame();
    }
}
// The count is fixed because the library picks its own from measured time alone, and the paused
// draw and flush would then be repeated far more often than the figure shows.
BENCHMARK(BM_GoalsOneGamesEvents)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_GoalsDayCheckAtStartUp(benchmark::State& state) {
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    MetaBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the back end did not become ready");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Writes whatever the previous renewal left pending before the clock starts again.
        bench.Goals().FlushSave();
        // Moving the creation date back a full day makes the stored goals belong to another goal
        // day, so each check has a renewal to do. Without it only the first pass could differ from
        // a plain check.
        bench.Goals().GetGoalsData().CreationDate.value -= std::chrono::hours(24);
        state.ResumeTiming();
        bench.Goals().ValidateAndRefreshGoals();
    }
}
BENCHMARK(BM_GoalsDayCheckAtStartUp)->Unit(benchmark::kMillisecond)->Iterations(300);

// The end-of-frame write of "Goals.json" that follows either of the above.
void BM_GoalsFileWrite(benchmark::State& state) {
    benchmark::DoNotOptimize(&typeid(PlayerPawn));
    platform::Log::SetStderr(false);
    MetaBench bench;
    if (!bench.Ready()) {
        state.SkipWithError("the back end did not become ready");
        return;
    }
    for (auto _ : state) {
        // The loop never steps the engine, so no end of frame comes to write the file; the
        // explicit flush makes each pass pay for one write.
        bench.Goals().Save();
        bench.Goals().FlushSave();
    }
}
BENCHMARK(BM_GoalsFileWrite)->Unit(benchmark::kMillisecond);

}  // namespace
