// Whole AI-only games back to back, headless, with every card move snapped:
// the rate at which the simulation can compare two AI tunings. Each game goes
// the way the simulation runs in the app: requested from the game instance
// manager, built when the table scene is up, ended by its return to the lobby.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>

#include "ai/ai_data.h"
#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/auto_hearts_game.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_pawn.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "screens/screens_registration.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"

namespace {

using namespace hearts;

// A persistent-data folder of our own, so a run never touches the player's.
class ScratchDataDir {
public:
    ScratchDataDir() : previous_(platform::Application::PersistentDataPath()) {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("hearts-bench-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
    }
    ScratchDataDir(const ScratchDataDir&) = delete;
    ScratchDataDir& operator=(const ScratchDataDir&) = delete;
    ~ScratchDataDir() {
        platform::Application::SetPersistentDataPath(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// The managers as start-up leaves them, over the authored data.
class AutoGameRig {
public:
    explicit AutoGameRig(bool withAI) {
        // The subsystem libraries depend on each other in a ring and the
        // linker passes over them only twice; naming the pawn's type pulls
        // its object in on the first pass, as the table library needs it.
        benchmark::DoNotOptimize(&typeid(PlayerPawn));
        platform::Log::SetStderr(false);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.seed = 20240611u;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        config.persistentDataPath = dataDir_.Path();
        engine_ = std::make_unique<platform::Engine>(config);
        platform::PlayerPrefs::ReloadForTests();
        platform::Resources::ClearCache();
        RegisterTableComponents();
        RegisterGameComponents();
        RegisterSeatComponents();
        RegisterAIComponents();
        // The lobby the games return to is made of the screens' components.
        RegisterScreenComponents();

        auto& backend =
            platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
        backend.Initialize();
        if (!withAI) {
            backend.TitleData().AIData.reset();
        }
        backend.UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();

        manager_ = &platform::GameObject::Create("GameInstanceManager")
                        .AddComponent<GameInstanceManager>();
        manager_->Initialize();
        GameEvents& events = manager_->GetGameEvents();
        subscriptions_ += events.OnGameInitialized.Add(
            [](HeartsGame& game) { game.GetTransitionFactory()->SetSkipTransitions(true); });
        if (auto asset = platform::Resources::Load<HeartsDataModelScriptableObject>(
                "Databases/GameSetups/Auto")) {
            setup_ = Cloner::Clone(*asset->Model());
        }
        errors_ = platform::Log::AddHook([this](platform::LogLevel level, std::string_view text) {
            if (level >= platform::LogLevel::Error) {
                if (errorCount_ == 0) {
                    firstError_ = text;
                }
                ++errorCount_;
            }
        });
    }

    AutoGameRig(const AutoGameRig&) = delete;
    AutoGameRig& operator=(const AutoGameRig&) = delete;
    // The cached rules object stays bound to the last game, which goes with
    // the engine; later benchmarks must load their own.
    ~AutoGameRig() { platform::Resources::ClearCache(); }

    bool Ready() const { return setup_ != nullptr; }

    // Frames the game took from its request until the lobby was back; 0 when
    // it did not finish within maxFrames.
    long PlayOne(int maxFrames) {
        // The simulation refuses to begin more games than one run compares.
        if (AutoHeartsGame::GameCount() >= AutoHeartsGame::totalGamesToSim) {
            AutoHeartsGame::ResetStatistics();
        }
        manager_->RequestGame(GameRequest(setup_));
        bool sawGame = false;
        long frames = 0;
        const bool ended = engine_->RunUntil(
            [&]() {
                ++frames;
                sawGame = sawGame || manager_->CurrentGame() != nullptr;
                return sawGame && manager_->CurrentGame() == nullptr;
            },
            maxFrames);
        if (ended) {
            // The final scores of every game, folded in order: a change in
            // the game loop that leaves them all alone played the same games.
            for (int points : AutoHeartsGame::Results().Scores()) {
                for (int shift = 0; shift < 32; shift += 8) {
                    scoresDigest_ =
                        (scoresDigest_ ^ ((static_cast<std::uint32_t>(points) >> shift) & 0xffu)) *
                        16777619u;
                }
            }
        }
        return ended ? frames : 0;
    }

    std::uint32_t ScoresDigest() const { return scoresDigest_; }

    std::size_t ErrorCount() const { return errorCount_; }
    const std::string& FirstError() const { return firstError_; }

private:
    ScratchDataDir dataDir_;
    std::unique_ptr<platform::Engine> engine_;
    GameInstanceManager* manager_ = nullptr;
    std::shared_ptr<HeartsDataModel> setup_;
    platform::SubscriptionSet subscriptions_;
    platform::Subscription errors_;
    std::size_t errorCount_ = 0;
    std::string firstError_;
    std::uint32_t scoresDigest_ = 2166136261u;
};

void PlayGames(benchmark::State& state, bool withAI) {
    AutoGameRig rig(withAI);
    if (!rig.Ready()) {
        state.SkipWithError("the AI-only set-up could not be loaded");
        return;
    }
    long frames = 0;
    for (auto _ : state) {
        const long taken = rig.PlayOne(100000);
        if (taken == 0) {
            state.SkipWithError("a game did not end");
            return;
        }
        frames += taken;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_game"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["errors"] = static_cast<double>(rig.ErrorCount());
    if (rig.ErrorCount() > 0) {
        state.SetLabel("first error: " + rig.FirstError());
    }
}

void BM_AutoGames(benchmark::State& state) {
    PlayGames(state, true);
}
BENCHMARK(BM_AutoGames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The games of one counted run, apart from the warm-up game that loads the
// table scene the first time: the one function an instruction counter
// brackets (valgrind --tool=callgrind --toggle-collect='*PlayCountedGames*').
[[gnu::noinline]] long PlayCountedGames(AutoGameRig& rig, int games) {
    long frames = 0;
    for (int i = 0; i < games; ++i) {
        const long taken = rig.PlayOne(100000);
        if (taken == 0) {
            return 0;
        }
        frames += taken;
    }
    return frames;
}

// A fixed number of games per iteration, for counting instructions per game
// under a simulator, where a timed run would stop after a single game.
void BM_AutoGamesCounted(benchmark::State& state) {
    AutoGameRig rig(true);
    if (!rig.Ready() || rig.PlayOne(100000) == 0) {
        state.SkipWithError("the AI-only set-up could not be loaded or its first game did not end");
        return;
    }
    const int games = static_cast<int>(state.range(0));
    long frames = 0;
    for (auto _ : state) {
        const long taken = PlayCountedGames(rig, games);
        if (taken == 0) {
            state.SkipWithError("a game did not end");
            return;
        }
        frames += taken;
    }
    state.SetItemsProcessed(state.iterations() * games);
    state.counters["frames_per_game"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations() * games);
    state.counters["errors"] = static_cast<double>(rig.ErrorCount());
    char digest[32];
    std::snprintf(digest, sizeof digest, "scores digest %08x", rig.ScoresDigest());
    state.SetLabel(digest);
}
BENCHMARK(BM_AutoGamesCounted)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same games without the AI's tuning data: every seat then has no
// reasoning and sends the first legal card (logging a bad choice each
// time), which leaves the cost of the game loop, the engine and the scene
// changes on their own.
void BM_AutoGamesLoopOnly(benchmark::State& state) {
    PlayGames(state, false);
}
BENCHMARK(BM_AutoGamesLoopOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
