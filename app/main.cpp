// The desktop host. Until the window exists it runs the engine headless:
// loads the Entry scene, runs frames at a fixed step and prints a summary.
// With --auto-games it instead runs the AI-only simulation for that many
// games, every card move snapped, and prints the simulation's results.
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "foundation/animation_utils.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "game/auto_hearts_game.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/game_registration.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/seat_registration.h"
#include "meta/powerup_data.h"
#include "platform/application.h"
#include "platform/backend_service.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
    g_signal = sig;
}

struct Options {
    int frames = 600;
    std::optional<int> autoGames;
    std::optional<std::uint32_t> seed;
    std::string dataDir;
    std::string packagedDir;
};

void Usage() {
    std::cerr << "usage: hearts [--frames N | --auto-games N] [--seed S] [--data-dir DIR]"
                 " [--packaged-dir DIR]\n"
                 "  --auto-games N  play N AI-only games (1.."
              << hearts::AutoHeartsGame::totalGamesToSim << ") headless and print their results\n";
}

std::optional<Options> ParseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        try {
            if (arg == "--frames") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.frames = std::stoi(*v);
            } else if (arg == "--auto-games") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.autoGames = std::stoi(*v);
            } else if (arg == "--seed") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.seed = static_cast<std::uint32_t>(std::stoul(*v));
            } else if (arg == "--data-dir") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.dataDir = *v;
            } else if (arg == "--packaged-dir") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.packagedDir = *v;
            } else if (arg == "--help" || arg == "-h") {
                return std::nullopt;
            } else {
                std::cerr << "unknown option " << arg << "\n";
                return std::nullopt;
            }
        } catch (const std::exception&) {
            std::cerr << "bad value for " << arg << "\n";
            return std::nullopt;
        }
    }
    if (o.frames < 0) {
        return std::nullopt;
    }
    // The simulation refuses to begin more games than one run compares.
    if (o.autoGames &&
        (*o.autoGames < 1 || *o.autoGames > hearts::AutoHeartsGame::totalGamesToSim)) {
        std::cerr << "--auto-games takes 1.." << hearts::AutoHeartsGame::totalGamesToSim << "\n";
        return std::nullopt;
    }
    return o;
}

// Generous against the few hundred frames a game takes, so a game that stalls
// ends the run instead of hanging it.
constexpr long MaxFramesPerAutoGame = 200000;
// The table scene is up two frames after a request; a game that is not
// running well after that was refused.
constexpr long MaxFramesToStartAutoGame = 60;

struct AutoRunReport {
    int gamesFinished = 0;
    long frames = 0;
    double seconds = 0.0;
    // Per seat, how often it finished 1st..4th (ties share a place).
    std::array<std::array<int, hearts::SeatCount>, hearts::SeatCount> seatPlacements{};
};

void PrintAutoReport(const AutoRunReport& report) {
    using hearts::AutoHeartsGame;
    const auto& results = AutoHeartsGame::Results();
    const int games = report.gamesFinished;
    const double perSecond = report.seconds > 0.0 ? games / report.seconds : 0.0;
    std::printf("hearts: %d AI-only games in %.2f s (%.1f games/s, %ld frames)\n", games,
                report.seconds, perSecond, report.frames);
    if (games == 0) {
        return;
    }
    std::printf("seat  tuning   1st    2nd    3rd    4th   avg points\n");
    for (int seat = 0; seat < hearts::SeatCount; ++seat) {
        const auto& places = report.seatPlacements[static_cast<std::size_t>(seat)];
        std::printf(
            "%4d  %-6s", seat,
            seat == 0 ? AutoHeartsGame::SeatZeroVariant : AutoHeartsGame::OtherSeatsVariant);
        for (int count : places) {
            std::printf(" %5.1f%%", 100.0 * count / games);
        }
        std::printf(
            "  %8.2f\n",
            static_cast<double>(results.TotalScores()[static_cast<std::size_t>(seat)]) / games);
    }
    // As the simulation itself keeps them: whole numbers, cut toward zero.
    const auto& placements = results.TotalPlacements();
    const auto& percentages = results.TotalPlacementsPercentages();
    const auto& averages = results.AverageScore();
    std::printf("seat 0 placements: 1st %d (%d%%), 2nd %d (%d%%), 3rd %d (%d%%), 4th %d (%d%%)\n",
                placements[0], percentages[0], placements[1], percentages[1], placements[2],
                percentages[2], placements[3], percentages[3]);
    std::printf("average scores: %d %d %d %d over %d games begun\n", averages[0], averages[1],
                averages[2], averages[3], AutoHeartsGame::GameCount());
}

// Games whose end the simulation has recorded.
int RecordedGames() {
    int recorded = 0;
    for (int count : hearts::AutoHeartsGame::Results().TotalPlacements()) {
        recorded += count;
    }
    return recorded;
}

// The AI-only mode as the app runs it: the back end and the game instance
// manager as start-up leaves them, one "Auto" game requested after another,
// each built on the table scene and ended by its return to the lobby.
int RunAutoGames(platform::Engine& engine, int gameCount) {
    using namespace hearts;
    auto& backend = platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    backend.Initialize();
    if (!backend.UserData().UnlockedPowerupsData) {
        backend.UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();
    }
    auto& manager =
        platform::GameObject::Create("GameInstanceManager").AddComponent<GameInstanceManager>();
    manager.Initialize();
    auto asset =
        platform::Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Auto");
    if (!asset || !asset->Model()) {
        std::cerr << "hearts: the AI-only set-up could not be loaded\n";
        return 1;
    }
    const auto setup = Cloner::Clone(*asset->Model());
    platform::Subscription skip = manager.GetGameEvents().OnGameInitialized.Add(
        [](HeartsGame& game) { game.GetTransitionFactory()->SetSkipTransitions(true); });

    AutoRunReport report;
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (int game = 0; game < gameCount && status == 0; ++game) {
        const int recordedBefore = RecordedGames();
        manager.RequestGame(GameRequest(setup));
        bool started = false;
        long frames = 0;
        for (;;) {
            if (g_signal != 0 || engine.QuitRequested()) {
                status = 1;
                break;
            }
            engine.Step();
            ++frames;
            started = started || manager.CurrentGame() != nullptr;
            if (!started && frames > MaxFramesToStartAutoGame) {
                std::cerr << "hearts: AI-only game " << game + 1 << " did not start\n";
                status = 1;
                break;
            }
            // Over once the game is gone and the lobby is back.
            if (started && manager.CurrentGame() == nullptr &&
                platform::SceneManager::GetActiveScene().Name() ==
                    GameInstanceManager::LobbySceneName) {
                break;
            }
            if (frames > MaxFramesPerAutoGame) {
                std::cerr << "hearts: AI-only game " << game + 1 << " did not end within "
                          << MaxFramesPerAutoGame << " frames\n";
                status = 1;
                break;
            }
        }
        report.frames += frames;
        if (status != 0) {
            break;
        }
        if (RecordedGames() != recordedBefore + 1) {
            std::cerr << "hearts: AI-only game " << game + 1 << " ended without a result\n";
            status = 1;
            break;
        }
        ++report.gamesFinished;
        const auto& scores = AutoHeartsGame::Results().Scores();
        const std::vector<int> points(scores.begin(), scores.end());
        for (int seat = 0; seat < SeatCount; ++seat) {
            const int place = HeartsGame::GetPlacement(seat, points);
            if (place >= 0 && place < SeatCount) {
                ++report.seatPlacements[static_cast<std::size_t>(seat)]
                                       [static_cast<std::size_t>(place)];
            }
        }
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintAutoReport(report);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    auto options = ParseArgs(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    platform::EngineConfig config;
    config.fixedStep = true;
    config.seed = options->seed;
    config.persistentDataPath = options->dataDir;
    config.packagedDataPath = options->packagedDir;
    platform::Log::SetStderrMinLevel(platform::LogLevel::Warning);
    platform::Engine engine(config);
    hearts::RegisterFoundationComponents();
    hearts::RegisterGameComponents();
    hearts::RegisterTableComponents();
    hearts::RegisterSeatComponents();
    hearts::RegisterAIComponents();
    hearts::RegisterGameCommands();
    hearts::RegisterFlowCommands();
    platform::Log::SetFile(platform::Application::PersistentDataPath() / "hearts.log");
    // The game back end is the local stand-in service; its accounts live
    // beside the data folder, so that clearing the app's data keeps them.
    platform::backend::LocalBackendService backendService;
    platform::backend::ScopedBackendClient backendClient(backendService);

    if (!platform::SceneManager::LoadScene(0)) {
        std::cerr << "hearts: the first scene could not be loaded\n";
        return 1;
    }
    if (options->autoGames) {
        const int status = RunAutoGames(engine, *options->autoGames);
        platform::Application::Quit();
        return status;
    }
    int frames = 0;
    while (frames < options->frames && !engine.QuitRequested()) {
        if (g_signal != 0) {
            platform::Application::Quit();
            break;
        }
        engine.Step();
        ++frames;
    }
    platform::Application::Quit();
    std::cout << "hearts: ran " << frames << " frames (" << platform::Time::GameTime()
              << " s game time), scene " << platform::SceneManager::GetActiveScene().Name() << ", "
              << engine.ObjectCount() << " objects\n";
    return 0;
}
