#pragma once
// The whole app headless: the real data, a fresh persistent-data folder, the
// local back-end service at zero latency, and the boot scene's start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ai/ai_registration.h"
#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_registration.h"
#include "game/seat_registration.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "screens/lobby_screens.h"
#include "screens/popup_screens.h"
#include "screens/screen_machines.h"
#include "screens/screens_registration.h"
#include "table/table_registration.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::test_support {

class AppTest : public ::testing::Test {
protected:
    using Service = platform::backend::LocalBackendService;
    using Scenes = SceneEnums::Scenes;

    void SetUp() override {
        platform::Log::SetStderrMinLevel(platform::LogLevel::Exception);
        serviceFolder_ = Service::DefaultDatabasePath().parent_path();
        StartEngine();
    }

    void TearDown() override {
        StopEngine();
        std::error_code ignored;
        std::filesystem::remove_all(serviceFolder_, ignored);
    }

    void StartEngine() {
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 1.0 / 60.0;
        config.seed = 7;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        config.persistentDataPath = dataDir_.Path().string();
        engine_ = std::make_unique<platform::Engine>(config);
        RegisterFoundationComponents();
        RegisterGameComponents();
        RegisterTableComponents();
        RegisterSeatComponents();
        RegisterAIComponents();
        RegisterAudioComponents();
        RegisterGameCommands();
        RegisterFlowCommands();
        RegisterScreenComponents();
        platform::backend::LocalBackendServiceSettings settings;
        settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
        service_ = std::make_unique<Service>(settings);
        ASSERT_TRUE(service_->Available());
        client_ = std::make_unique<platform::backend::ScopedBackendClient>(*service_);
    }

    void StopEngine() {
        // The service hooks the engine's frames: it goes first.
        client_.reset();
        service_.reset();
        engine_.reset();
    }

    // A second start of the app over the same folders.
    void Restart() {
        StopEngine();
        StartEngine();
    }

    void Boot() { ASSERT_TRUE(platform::SceneManager::LoadScene(0)); }

    bool RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        return engine_->RunUntil(done, maxFrames);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_->Step();
        }
    }

    static SceneTransitionManager* Transitions() { return SceneTransitionManager::Instance(); }
    static bool Idle() {
        auto* t = Transitions();
        return t != nullptr && t->Initialized() && !t->IsTransitioning();
    }
    static bool SettledIn(Scenes scene) { return Idle() && Transitions()->ActiveScene() == scene; }
    bool BootTo(Scenes scene) {
        Boot();
        return RunUntil([scene]() { return SettledIn(scene); });
    }

    static AppUIStateMachine& App() {
        return *platform::GameObject::Find("AppUI")->GetComponent<AppUIStateMachine>();
    }
    static LobbyUIStateMachine& Lobby() { return *App().GetLobbyStateMachine(); }
    static PopupStateMachine& Popups() { return *App().GetPopupStateMachine(); }
    static MainMenuStateView* Menu() { return Lobby().GetMainMenuState()->View(); }
    static GameInstanceManager& Games() { return *GameInstanceManager::Instance(); }
    static BackendManager& Backend() { return *BackendManager::Instance(); }

    // From the table back to the lobby, as leaving a game does.
    bool LeaveGame() {
        App().GetInGameStateMachine()->OnExitGame.Invoke();
        Frames(1);
        return RunUntil([]() { return SettledIn(Scenes::Lobby); });
    }

    // After the lobby's move-in has ended.
    bool MenuReady() {
        return RunUntil([]() { return Menu() != nullptr && !Menu()->IsMovingInOut(); }, 300);
    }

    TempDataDir dataDir_;
    std::filesystem::path serviceFolder_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<platform::backend::ScopedBackendClient> client_;
};

}  // namespace hearts::test_support
