// From launch to the lobby's first interactive frame: the boot scene's
// start-up of every manager, the login and loading against the local service
// at zero latency, the move to the lobby behind the loading screen and the
// main menu's move-in. A returning player (the tutorial flag is set), so the
// start-up lands in the lobby. Reports the frames it takes beside the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_registration.h"
#include "game/seat_registration.h"
#include "meta/player_records.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "screens/lobby_screens.h"
#include "screens/screen_machines.h"
#include "screens/screens_registration.h"
#include "table/table_registration.h"

namespace {

namespace fs = std::filesystem;
using hearts::SceneEnums;

// Times repeated launches from the boot scene to a usable lobby, each with a newly built engine,
// back-end service and client over one shared data folder. An untimed launch first fills that
// folder, and the timed ones then start from what it saved. Session owns one launch's objects, and
// its Run steps the engine until a predicate holds. Component and command registration comes
// before the first scene load, and each session is destroyed before the next opens the folder.
struct Session {
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::backend::LocalBackendService> service;
    std::unique_ptr<platform::backend::ScopedBackendClient> client;

    explicit Session(const fs::path& dataDir) {
        platform::EngineConfig config;
        config.fixedStep = true;
        // A fixed step makes the frame count independent of the machine's speed: 120 frames stand
        // for two simulated seconds.
        config.fixedDelta = 1.0 / 60.0;
        config.seed = 7;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        config.persistentDataPath = dataDir;
        engine = std::make_unique<platform::Engine>(config);
        hearts::RegisterFoundationComponents();
        hearts::RegisterGameComponents();
        hearts::RegisterTableComponents();
        hearts::RegisterSeatComponents();
        hearts::RegisterAIComponents();
        hearts::RegisterAudioComponents();
        hearts::RegisterGameCommands();
        hearts::RegisterFlowCommands();
        hearts::RegisterScreenComponents();
        platform::backend::LocalBackendServiceSettings settings;
        settings.seedPath = fs::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
        service = std::make_unique<platform::backend::LocalBackendService>(settings);
        client = std::make_unique<platform::backend::ScopedBackendClient>(*service);
    }
    // Torn down in reverse order of creation: the client was built on a reference to the service,
    // so it goes first, and the engine outlives both.
    ~Session() {
        client.reset();
        service.reset();
        engine.reset();
    }

    // Frames until the predicate holds; -1 when it never did.
    template <class F>
    int Run(F done, int maxFrames = 5000) {
        // The predicate is tested before each step, so a condition that already holds gives 0, and
        // one first met after three steps gives 3. The state after the last allowed step is not
        // tested.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) {
                return frame;
            }
            engine->Step();
        }
        return -1;
    }
};

bool LobbyInteractive() {
    auto* t = hearts::SceneTransitionManager::Instance();
    // The active scene alone is not enough, since a transition may still be running when it is
    // already the lobby.
    if (t == nullptr || t->IsTransitioning() || t->ActiveScene() != SceneEnums::Scenes::Lobby) {
        return false;
    }
    auto* root = platform::GameObject::Find("AppUI");
    auto* app = root != nullptr ? root->GetComponent<hearts::AppUIStateMachine>() : nullptr;
    auto* view = app != nullptr ? app->GetLobbyStateMachine()->GetMainMenuState()->View() : nullptr;
    // The menu must exist and have finished its move.
    return view != nullptr && !view->IsMovingInOut();
}

void BM_LaunchToLobby(benchmark::State& state) {
    platform::Log::SetStderrMinLevel(platform::LogLevel::Exception);
    std::random_device device;
    const fs::path dataDir =
        fs::temp_directory_path() /
        ("hearts-bench-launch-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
    fs::create_directories(dataDir);
    {
        // A first launch makes the account and sets the tutorial flag.
        Session first(dataDir);
        platform::SceneManager::LoadScene(0);
        // This launch ends in the game scene rather than the lobby, so that is what it waits for.
        first.Run([]() {
            auto* t = hearts::SceneTransitionManager::Instance();
            return t != nullptr && t->ActiveScene() == SceneEnums::Scenes::Game &&
                   !t->IsTransitioning();
        });
    }
    int frames = 0;
    for (auto _ : state) {
        // Building and destroying the session both fall inside the timed iteration.
        Session session(dataDir);
        platform::SceneManager::LoadScene(0);
        frames = session.Run(LobbyInteractive);
        // Leaves the loop rather than the function, so the folders below are still removed.
        if (frames < 0) {
            state.SkipWithError("the lobby never became interactive");
            break;
        }
    }
    state.counters["frames"] = frames;
    std::error_code ignored;
    fs::remove_all(dataDir, ignored);
    // This folder sits beside dataDir, not in it, so the call above does not reach it.
    fs::remove_all(fs::path(dataDir.string() + "-service"), ignored);
}
BENCHMARK(BM_LaunchToLobby)->Unit(benchmark::kMillisecond);

}  // namespace
