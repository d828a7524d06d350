// The desktop host. It opens the window on the boot scene, whose start-up
// sequence leads to the first tutorial game, a saved game or the lobby.
// --headless draws offscreen at a fixed step instead (--screenshot writes the
// last frame as PNG, --screenshot-tour a set of the screens). --click pushes
// scripted clicks. With --auto-games it runs the AI-only simulation for that
// many games, every card move snapped, without drawing, and prints the
// simulation's results.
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
#include "app/services_host.h"
#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "debug/debug_menu_access.h"
#include "debug_tour.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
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
#include "platform/audio/audio_backend.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/window.h"
#include "screens/app_registration.h"
#include "screens/screens_registration.h"
#include "table/table_registration.h"
#include "table/transition_factory.h"
#include "table/trick_points_animation.h"
#include "tour.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
    g_signal = sig;
}

// The portrait phone the table is laid out for.
constexpr int ReferenceWidth = 720;
constexpr int ReferenceHeight = 1280;
// Frames of a headless run that names no count.
constexpr int DefaultHeadlessFrames = 600;

// A press at a point of the window, given as fractions (0,0 top-left), on a
// frame; it is released two frames later.
struct ScriptedClick {
    glm::vec2 at{0.0f};
    int frame = 0;
};

struct Options {
    std::vector<ScriptedClick> clicks;
    std::string tourDir;
    std::optional<int> frames;
    bool headless = false;
    std::string screenshot;
    int width = ReferenceWidth;
    int height = ReferenceHeight;
    std::optional<int> autoGames;
    std::optional<std::uint32_t> seed;
    std::string dataDir;
    std::string packagedDir;
    std::string analyticsUrl;
    std::string showAd;
    bool debugMenu = false;
};

void Usage() {
    std::cerr
        << "usage: hearts [--headless] [--frames N] [--screenshot FILE] [--size WxH]\n"
           "              [--auto-games N] [--seed S] [--data-dir DIR] [--packaged-dir DIR]\n"
           "              [--click X,Y@FRAME ...] [--screenshot-tour DIR] [--debug-menu]\n"
           "  --headless       draw offscreen at a fixed step (600 frames unless --frames)\n"
           "  --frames N       stop after N frames (the window runs until closed)\n"
           "  --screenshot F   write the last frame drawn as a PNG file\n"
           "  --size WxH       frame size of a headless run (720x1280)\n"
           "  --click X,Y@F    click at fractions X,Y of the window (0,0 top-left) on frame F\n"
           "  --screenshot-tour DIR  headless: write the screens' pictures into DIR (with\n"
           "                   --debug-menu, the developer menu's too)\n"
           "  --analytics-url U  the analytics service (default: a local stand-in)\n"
           "  --show-ad KIND   show the placeholder interstitial or rewarded ad\n"
           "  --debug-menu     let F12, the backquote or a long press on the lobby's\n"
           "                   version text open the developer menu\n"
           "  --auto-games N   play N AI-only games (1.."
        << hearts::AutoHeartsGame::totalGamesToSim
        << ") without drawing, moves snapped, and print their results\n";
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
            } else if (arg == "--click") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                const auto comma = v->find(',');
                const auto atSign = v->find('@');
                if (comma == std::string::npos || atSign == std::string::npos || atSign < comma)
                    return std::nullopt;
                ScriptedClick click;
                click.at.x = std::stof(v->substr(0, comma));
                click.at.y = std::stof(v->substr(comma + 1, atSign - comma - 1));
                click.frame = std::stoi(v->substr(atSign + 1));
                if (click.at.x < 0 || click.at.x > 1 || click.at.y < 0 || click.at.y > 1 ||
                    click.frame < 0) {
                    std::cerr << "--click takes X,Y in 0..1 and a frame from 0\n";
                    return std::nullopt;
                }
                o.clicks.push_back(click);
            } else if (arg == "--screenshot-tour") {
                auto v = next();
                if (!v || v->empty())
                    return std::nullopt;
                o.tourDir = *v;
                o.headless = true;
            } else if (arg == "--headless") {
                o.headless = true;
            } else if (arg == "--screenshot") {
                auto v = next();
                if (!v || v->empty())
                    return std::nullopt;
                o.screenshot = *v;
            } else if (arg == "--size") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                const auto x = v->find('x');
                if (x == std::string::npos)
                    return std::nullopt;
                o.width = std::stoi(v->substr(0, x));
                o.height = std::stoi(v->substr(x + 1));
                if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192) {
                    std::cerr << "--size takes 16x16 .. 8192x8192\n";
                    return std::nullopt;
                }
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
            } else if (arg == "--analytics-url") {
                auto v = next();
                if (!v)
                    return std::nullopt;
                o.analyticsUrl = *v;
            } else if (arg == "--show-ad") {
                auto v = next();
                if (!v || (*v != "interstitial" && *v != "rewarded"))
                    return std::nullopt;
                o.showAd = *v;
            } else if (arg == "--debug-menu") {
                o.debugMenu = true;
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
    if (o.frames && *o.frames < 0) {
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

// The back end and the game instance manager as start-up leaves them, and the
// AI-only set-up; null when the set-up cannot be read.
std::shared_ptr<hearts::HeartsDataModel> StartAutoMode(hearts::GameInstanceManager*& managerOut,
                                                       std::string_view setupName = "Auto") {
    using namespace hearts;
    auto& backend = platform::GameObject::Create("BackendManager").AddComponent<BackendManager>();
    backend.Initialize();
    if (!backend.UserData().UnlockedPowerupsData) {
        backend.UserData().UnlockedPowerupsData = std::make_shared<UnlockedPowerupsData>();
    }
    auto& manager =
        platform::GameObject::Create("GameInstanceManager").AddComponent<GameInstanceManager>();
    manager.Initialize();
    managerOut = &manager;
    auto asset = platform::Resources::Load<HeartsDataModelScriptableObject>(
        std::string("Databases/GameSetups/") + std::string(setupName));
    if (!asset || !asset->Model()) {
        std::cerr << "hearts: the set-up " << setupName << " could not be loaded\n";
        return nullptr;
    }
    return Cloner::Clone(*asset->Model());
}

// The AI-only mode as the app runs it: one "Auto" game requested after
// another, each built on the table scene and ended by its return to the lobby.
int RunAutoGames(platform::Engine& engine, int gameCount) {
    using namespace hearts;
    GameInstanceManager* managerPtr = nullptr;
    const auto setup = StartAutoMode(managerPtr);
    if (!setup) {
        return 1;
    }
    GameInstanceManager& manager = *managerPtr;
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

// The app as a player starts it: the boot scene's start-up, then the lobby
// or the table, drawn in the window or offscreen.
int RunApp(platform::Engine& engine, const Options& options) {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::SoftwareRenderDevice> offscreen;
    platform::RenderDevice* device = nullptr;
    if (options.headless) {
        offscreen = std::make_unique<platform::SoftwareRenderDevice>(options.width, options.height);
        device = offscreen.get();
    } else {
        // A portrait phone at half size, so the window fits a desktop screen.
        window = platform::Window::Open("Hearts", ReferenceWidth / 2, ReferenceHeight / 2);
        if (!window) {
            std::cerr << "hearts: no window could be opened (use --headless without a display)\n";
            return 1;
        }
        device = &window->Device();
    }
    const glm::ivec2 frameSize = device->FrameSize();
    platform::Application::SetScreenSize(frameSize.x, frameSize.y);
    platform::SceneRenderer renderer(*device);
    renderer.SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
    platform::Subscription drawing = renderer.AttachTo(engine);
    if (window) {
        platform::Audio::UseSdlBackend();
    }
    // The trick points fly to the seats while a game runs.
    platform::Subscription flyOutStart;
    bool flyOutWatched = false;
    if (!platform::SceneManager::LoadScene(0)) {
        std::cerr << "hearts: the first scene could not be loaded\n";
        return 1;
    }
    if (!options.tourDir.empty()) {
        int status = hearts::RunScreenshotTour(engine, *device, options.tourDir);
        // With the way in open, the tour goes on through the developer menu.
        if (status == 0 && hearts::DebugMenuAccess::Enabled()) {
            status = hearts::RunDebugScreenshotTour(engine, *device, options.tourDir);
        }
        platform::Application::Quit();
        platform::Audio::Shutdown();
        return status;
    }
    // Negative: run until quit.
    const int frames =
        options.frames ? *options.frames : (options.headless ? DefaultHeadlessFrames : -1);
    int frame = 0;
    while ((frames < 0 || frame < frames) && !engine.QuitRequested()) {
        if (g_signal != 0) {
            break;
        }
        for (const ScriptedClick& click : options.clicks) {
            for (const bool down : {true, false}) {
                if (frame != click.frame + (down ? 0 : 2)) {
                    continue;
                }
                if (window) {
                    window->PushMouseButton(click.at, down);
                } else {
                    const glm::vec2 point(click.at.x * static_cast<float>(frameSize.x),
                                          (1.0f - click.at.y) * static_cast<float>(frameSize.y));
                    if (down) {
                        platform::Input::PointerDown(point);
                    } else {
                        platform::Input::PointerUp(point);
                    }
                }
            }
        }
        if (window && !window->PumpEvents()) {
            break;
        }
        if (window && !options.screenshot.empty() && frames > 0 && frame + 1 == frames) {
            window->Device().SetKeepFrames(true);
        }
        if (!flyOutWatched && hearts::GameInstanceManager::Instance() != nullptr) {
            flyOutWatched = true;
            flyOutStart =
                hearts::GameInstanceManager::Instance()->GetGameEvents().OnGameInitialized.Add(
                    [](hearts::HeartsGame&) {
                        if (auto* object = platform::GameObject::Find("TrickPointsFlyOut")) {
                            if (auto* flyOut = object->GetComponentInChildren<
                                               hearts::TrickTakingPointsAnimation>()) {
                                flyOut->Initialize();
                            }
                        }
                    });
        }
        engine.Step();
        ++frame;
        if (window) {
            window->PaceFrame();
        }
    }
    platform::Application::Quit();
    platform::Audio::Shutdown();
    std::cout << "hearts: ran " << frame << " frames (" << platform::Time::GameTime()
              << " s game time), scene " << platform::SceneManager::GetActiveScene().Name() << ", "
              << engine.ObjectCount() << " objects\n";
    if (!options.screenshot.empty()) {
        std::vector<std::uint8_t> pixels;
        const glm::ivec2 size = device->FrameSize();
        if (!device->ReadFrame(pixels) ||
            !platform::WritePng(options.screenshot, size.x, size.y, pixels)) {
            std::cerr << "hearts: the screenshot could not be written\n";
            return 1;
        }
        std::cout << "hearts: wrote " << options.screenshot << " (" << size.x << "x" << size.y
                  << ")\n";
    }
    return 0;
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
    // The window runs on the wall clock; headless runs and the simulation
    // take fixed steps, so they replay exactly from a seed.
    config.fixedStep = options->headless || options->autoGames.has_value();
    config.seed = options->seed;
    config.persistentDataPath = options->dataDir;
    config.packagedDataPath = options->packagedDir;
    platform::Log::SetStderrMinLevel(platform::LogLevel::Warning);
    platform::Engine engine(config);
    hearts::RegisterAppComponents();
    if (options->debugMenu) {
        hearts::DebugMenuAccess::SetEnabled(true);
    }
    platform::Log::SetFile(platform::Application::PersistentDataPath() / "hearts.log");
    // The game back end is the local stand-in service; its accounts live
    // beside the data folder, so that clearing the app's data keeps them.
    platform::backend::LocalBackendService backendService;
    platform::backend::ScopedBackendClient backendClient(backendService);
    // Analytics, remote variables and ads: the collector stand-in runs on a
    // loopback port of its own unless --analytics-url names a hosted service.
    hearts::ServicesHost services(
        {options->analyticsUrl, !options->headless && !options->autoGames, options->showAd});
    services.Start();

    if (options->autoGames) {
        // The simulation builds its own managers; the lobby is where each
        // game returns to.
        if (!platform::SceneManager::LoadScene(1)) {
            std::cerr << "hearts: the lobby scene could not be loaded\n";
            return 1;
        }
        const int status = RunAutoGames(engine, *options->autoGames);
        platform::Application::Quit();
        return status;
    }
    return RunApp(engine, *options);
}
