// The desktop host. Until the window exists it runs the engine headless:
// loads the Entry scene, runs frames at a fixed step and prints a summary.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_registration.h"
#include "foundation/animation_utils.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_registration.h"
#include "game/seat_registration.h"
#include "table/table_registration.h"
#include "platform/application.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int sig) {
    g_signal = sig;
}

struct Options {
    int frames = 600;
    std::optional<std::uint32_t> seed;
    std::string dataDir;
    std::string packagedDir;
};

void Usage() {
    std::cerr << "usage: hearts [--frames N] [--seed S] [--data-dir DIR] [--packaged-dir DIR]\n";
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
    return o;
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

    if (!platform::SceneManager::LoadScene(0)) {
        std::cerr << "hearts: the first scene could not be loaded\n";
        return 1;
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
