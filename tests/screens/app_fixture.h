#pragma once
// The whole app headless: the real data, a fresh persistent-data folder, the
// local back-end service at zero latency, and the boot scene's start-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "backend/backend_manager.h"
#include "backend_service/backend_service.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/json_logger.h"
#include "foundation/scene_transition_manager.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/hearts_data_model.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/input/input.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/app_registration.h"
#include "screens/lobby_screens.h"
#include "screens/popup_screens.h"
#include "screens/screen_machines.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::test_support {

class AppTest : public ::testing::Test {
protected:
    using Service = platform::backend::LocalBackendService;
    using Scenes = SceneEnums::Scenes;

    void SetUp() override {
        souvenirTapDown_ = false;  // a test that ended mid-tap leaves none behind
        platform::Log::SetStderrMinLevel(std::getenv("HEARTS_TEST_LOG")
                                             ? platform::LogLevel::Info
                                             : platform::LogLevel::Exception);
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
        RegisterAppComponents();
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

    // When the round's end offers the souvenir owed at the location, the
    // first choice is pressed at its centre, as a player who takes the free
    // souvenir would; true when it did. Flows that are not about souvenirs
    // call it while they play.
    static bool AnswerSouvenirChoice() {
        auto* app = platform::GameObject::Find("AppUI");
        auto* root = app != nullptr ? app->GetComponent<AppUIStateMachine>() : nullptr;
        InGameStateMachine* table = root != nullptr ? root->GetInGameStateMachine() : nullptr;
        SouvenirUnlockState* state = table != nullptr ? table->GetSouvenirUnlockState() : nullptr;
        if (state == nullptr || !table->IsStateActive(*state) || state->View() == nullptr ||
            !state->View()->Flow()->Armed() || state->View()->SouvenirChoices().empty()) {
            return false;
        }
        platform::Button* button = state->View()->SouvenirChoices().front()->ShownButton();
        auto* rect = button != nullptr
                         ? button->GetGameObject().GetComponent<platform::RectTransform>()
                         : nullptr;
        if (rect == nullptr) {
            return false;
        }
        // Down on this frame, up on the next, as a tap.
        if (souvenirTapDown_) {
            platform::Input::PointerUp(rect->ScreenRect().Center());
            souvenirTapDown_ = false;
        } else {
            platform::Input::PointerDown(rect->ScreenRect().Center());
            souvenirTapDown_ = true;
        }
        return true;
    }
    static inline bool souvenirTapDown_ = false;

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

    // A normal game at the table: the first boot plays tutorial game one,
    // whose guide would cover the screens, so it is left for the lobby first.
    bool StartNormalGame() {
        if (!BootTo(Scenes::Game) || !LeaveGame() || !MenuReady()) {
            return false;
        }
        Games().RequestGame(GameRequest(Cloner::Clone(*Games().HeartsLocalGameData()->Model())));
        return RunUntil(
            []() { return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr; });
    }

    TempDataDir dataDir_;
    std::filesystem::path serviceFolder_;
    std::unique_ptr<platform::Engine> engine_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<platform::backend::ScopedBackendClient> client_;
};

}  // namespace hearts::test_support
