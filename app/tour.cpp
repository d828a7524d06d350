#include "tour.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/scene_transition_manager.h"
#include "platform/engine/engine.h"
#include "platform/render/render_device.h"
#include "platform/render/render_offscreen.h"
#include "platform/ui/ui_button.h"
#include "screens/lobby_screens.h"
#include "screens/popup_screens.h"
#include "screens/screen_machines.h"
#include "tour_boards.h"

namespace hearts {

namespace {

class Tour {
public:
    Tour(platform::Engine& engine, platform::RenderDevice& device, std::filesystem::path dir)
        : engine_(engine), device_(device), dir_(std::move(dir)) {}

    bool Until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            engine_.Step();
        }
        std::cerr << "hearts: the tour stalled\n";
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_.Step();
        }
    }
    bool Shot(const std::string& name) {
        std::vector<std::uint8_t> pixels;
        const auto size = device_.FrameSize();
        const auto path = dir_ / (name + ".png");
        if (!device_.ReadFrame(pixels) ||
            !platform::WritePng(path.string(), size.x, size.y, pixels)) {
            std::cerr << "hearts: could not write " << path << "\n";
            return false;
        }
        std::cout << "hearts: wrote " << path.string() << "\n";
        return true;
    }

private:
    platform::Engine& engine_;
    platform::RenderDevice& device_;
    std::filesystem::path dir_;
};

bool Idle() {
    auto* t = SceneTransitionManager::Instance();
    return t != nullptr && t->Initialized() && !t->IsTransitioning();
}

}  // namespace

int RunScreenshotTour(platform::Engine& engine, platform::RenderDevice& device,
                      const std::string& directory) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    Tour tour(engine, device, directory);
    using Step = SceneTransitionManager::LoadingStep;
    // The loading screen while the first scene's views are instantiated.
    if (!tour.Until(
            [] {
                auto* t = SceneTransitionManager::Instance();
                return t != nullptr && t->IsTransitioning() &&
                       t->CurrentLoadingStep() >= Step::LoadPrefabs;
            },
            3000) ||
        !tour.Shot("loading")) {
        return 1;
    }
    auto* root = platform::GameObject::Find("AppUI");
    auto* app = root != nullptr ? root->GetComponent<AppUIStateMachine>() : nullptr;
    if (app == nullptr || !tour.Until(Idle, 600)) {
        return 1;
    }
    // Whatever the start-up led to, the tour goes on in the lobby.
    if (SceneTransitionManager::Instance()->ActiveScene() != SceneEnums::Scenes::Lobby) {
        app->GetInGameStateMachine()->OnExitGame.Invoke();
        tour.Frames(2);
        if (!tour.Until(Idle, 600)) {
            return 1;
        }
    }
    auto* lobby = app->GetLobbyStateMachine();
    auto* menu = lobby->GetMainMenuState()->View();
    if (menu == nullptr) {
        return 1;
    }
    tour.Frames(40);
    if (!tour.Shot("lobby_location_1")) {
        return 1;
    }
    menu->RightArrowButton()->Click();
    tour.Frames(5);
    if (!tour.Shot("carousel_mid_slide")) {
        return 1;
    }
    tour.Frames(30);
    if (!tour.Shot("lobby_location_2")) {
        return 1;
    }
    menu->SettingsButton()->Click();
    tour.Frames(40);
    if (!tour.Shot("settings")) {
        return 1;
    }
    if (auto* settings = lobby->GetSettingsMenuState()->View()) {
        settings->CancelButton()->Click();
    }
    tour.Frames(40);
    // A level-up report as the back end sends it after a game.
    PlayerLevelUpdatedData data;
    data.XPBeforeGain = 40;
    data.XPGained = 120;
    data.XPAfterGain = 160;
    data.XPCapBeforeGain = 160;
    data.LeveledUp = true;
    data.LevelAfterLevelUp = 4;
    data.XPAfterLevelUp = 0;
    data.XPCapAfterLevelUp = 300;
    data.HardCurrencyLevelUpReward = 25;
    if (auto* view = lobby->GetMainMenuState()->View()) {
        view->OnPlayerLevelUpdated(data);
    }
    tour.Frames(60 * 5);
    if (!tour.Shot("level_up")) {
        return 1;
    }
    tour.Frames(60 * 4);
    app->ShowRateUs();
    tour.Frames(30);
    if (!tour.Shot("rate_us")) {
        return 1;
    }
    if (auto* rate = app->GetPopupStateMachine()->GetRateUsState()->View()) {
        rate->OnNegativeButtonClicked();
        rate->OnNegativeButtonClicked();
    }
    tour.Frames(30);
    const char* forms[] = {"connection_retrying", "connection_failure", "connection_spinner"};
    const ConnectionPopupType types[] = {
        ConnectionPopupType::Retrying, ConnectionPopupType::Failure, ConnectionPopupType::Spinner};
    for (int i = 0; i < 3; ++i) {
        BackendManager::OnSetConnectionPopup().Invoke(true, types[i], "Tour", "", nullptr);
        tour.Frames(10);
        if (!tour.Shot(forms[i])) {
            return 1;
        }
    }
    BackendManager::OnSetConnectionPopup().Invoke(false, ConnectionPopupType::Spinner, "Tour", "",
                                                  nullptr);
    tour.Frames(10);
    return RunBoardsTour(engine, *app,
                         [&tour](const std::string& name) { return tour.Shot(name); });
}

}  // namespace hearts
