/*
 * Walks the running app through a fixed route of screens, stepping the engine, clicking the app's
 * own buttons and writing a PNG at each stop. Tour does the waiting and the pictures, and the
 * route starts at the loading screen, passes through the first tutorial, the lobby, its popups and
 * the goals screens, and ends with the second tutorial pass and the boards. Each stage starts from
 * the screen the one before it left open, so the order matters. A wait that runs out or a picture
 * that cannot be written ends the tour with 1.
 */
#include "tour.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <vector>

#include "backend/backend_manager.h"
#include "foundation/game_instance_manager.h"
#include "foundation/scene_transition_manager.h"
#include "meta/goal_manager.h"
#include "meta/meta_screens.h"
#include "platform/engine/engine.h"
#include "platform/render/render_device.h"
#include "platform/render/render_offscreen.h"
#include "platform/ui/ui_button.h"
#include "screens/lobby_screens.h"
#include "screens/popup_screens.h"
#include "screens/screen_machines.h"
#include "tour_boards.h"
#include "tutorial_tour.h"

namespace hearts {

namespace {

// Keeps references to the engine and the device, so both must outlive it. The app moves on only
// while Until or Frames steps the engine.
class Tour {
public:
    Tour(platform::Engine& engine, platform::RenderDevice& device, std::filesystem::path dir)
        : engine_(engine), device_(device), dir_(std::move(dir)) {}

    // The condition is tested before each step, so one that already holds costs no frame. With
    // maxFrames 300 it is tested after 0 to 299 steps, then the wait counts as stalled.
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
    // Takes the name without its extension, so "loading" becomes loading.png. It does not step the
    // engine: the caller must first let enough frames pass for the screen to be in the state
    // wanted.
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

// A manager that is absent or not yet initialized counts as busy, so this can be waited on from
// early in start-up.
bool Idle() {
    auto* t = SceneTransitionManager::Instance();
    return t != nullptr && t->Initialized() && !t->IsTransitioning();
}

// Returns the first state of the machine that is a T or derives from it, or null; the machine
// keeps ownership.
template <class T>
T* StateOf(UIGameObjectStateMachine& machine) {
    for (UIGameObjectState* state : machine.States()) {
        if (auto* typed = dynamic_cast<T*>(state)) {
            return typed;
        }
    }
    return nullptr;
}

// The path is looked up from the menu's own transform. A missing node or button is passed over
// silently, so a wrong path shows only in the steps that follow.
void ClickMenu(MainMenuStateView& menu, const char* path) {
    if (auto* node = menu.GetGameObject().GetTransform().Find(path)) {
        if (auto* button = node->GetGameObject().GetComponent<platform::Button>()) {
            button->Click();
        }
    }
}

// The goals screen with a goal to collect, its prize box closed and opened,
// and the login calendar collecting today's box and then showing the week.
bool GoalScreensTour(Tour& tour, AppUIStateMachine& app) {
    auto* lobby = app.GetLobbyStateMachine();
    auto* menu = lobby->GetMainMenuState()->View();
    auto* goalsState = StateOf<DailyGoalsState>(*lobby);
    auto* calendar = StateOf<DailyLoginMenuState>(*lobby);
    auto* boxes = StateOf<PrizeBoxStateMachine>(app);
    if (menu == nullptr || goalsState == nullptr || calendar == nullptr || boxes == nullptr ||
        GoalManager::Instance() == nullptr) {
        return false;
    }
    // Sees one prize box through from its appearance to its closing. It waits for the box state to
    // become active, takes the closed picture, waits for a reward to be shown, then collects and
    // waits until the state is left. A null openedShot skips the second picture, as for the
    // calendar's box.
    const auto openBox = [&](const char* closedShot, const char* openedShot) {
        if (!tour.Until([&app, boxes] { return app.IsStateActive(*boxes); }, 300)) {
            return false;
        }
        tour.Frames(20);
        if (!tour.Shot(closedShot) ||
            !tour.Until([boxes] { return !boxes->ShownReward().empty(); }, 900)) {
            return false;
        }
        tour.Frames(40);
        if (openedShot != nullptr && !tour.Shot(openedShot)) {
            return false;
        }
        boxes->View()->CollectButton()->Click();
        return tour.Until([&app, boxes] { return !app.IsStateActive(*boxes); }, 600);
    };
    GoalManager::Instance()->Debug_QuickCompleteDailyGoal(1);
    tour.Frames(30);
    ClickMenu(*menu, "MoveInOut/Goals");
    tour.Frames(60);
    // Asked for only after the menu click has had 60 frames to open the screen.
    auto* goals = goalsState->View();
    if (goals == nullptr || !tour.Shot("daily_goals")) {
        return false;
    }
    // Needs at least two goals in the list, and relies on the quick completion above having made
    // this one collectable.
    goals->DailyGoals()[1]->CollectButton()->Click();
    if (!openBox("prize_box_closed", "prize_box_opened")) {
        return false;
    }
    tour.Frames(30);
    if (!tour.Shot("daily_goals_collected")) {
        return false;
    }
    goals->ExitButton()->Click();
    tour.Frames(60);
    ClickMenu(*menu, "MoveInOut/Daily");
    tour.Frames(40);
    if (!tour.Shot("calendar_today") || !openBox("calendar_box", nullptr)) {
        return false;
    }
    tour.Frames(120);
    ClickMenu(*menu, "MoveInOut/Daily");
    tour.Frames(60);
    if (!tour.Shot("calendar_week")) {
        return false;
    }
    if (auto* view = calendar->View()) {
        view->CancelButton()->Click();
    }
    tour.Frames(60);
    return true;
}

}  // namespace

int RunScreenshotTour(platform::Engine& engine, platform::RenderDevice& device,
                      const std::string& directory) {
    std::error_code ec;
    // An error here is not acted on at once; a folder that cannot be used makes the first Shot
    // fail, which ends the tour.
    std::filesystem::create_directories(directory, ec);
    Tour tour(engine, device, directory);
    using Step = SceneTransitionManager::LoadingStep;
    // The loading screen while the first scene's views are instantiated.
    if (!tour.Until(
            [] {
                auto* t = SceneTransitionManager::Instance();
                // The comparison relies on the loading steps being declared in loading order, so
                // that a later step is accepted as well.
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
    // Tour is local to this file, so the tutorial tours get its three operations as callbacks.
    // They capture tour by reference and must not be used after it is gone.
    const TourSteps steps{[&tour](const std::function<bool()>& done, int maxFrames) {
                              return tour.Until(done, maxFrames);
                          },
                          [&tour](int n) { tour.Frames(n); },
                          [&tour](const std::string& name) { return tour.Shot(name); }};
    if (!ShootTutorialOne(steps)) {
        return 1;
    }
    // Whatever the start-up led to, the tour goes on in the lobby.
    if (SceneTransitionManager::Instance()->ActiveScene() != SceneEnums::Scenes::Lobby) {
        app->GetInGameStateMachine()->OnExitGame.Invoke();
        // Until tests before it steps, so without these frames Idle could still hold from before
        // the exit and the wait would end at once.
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
    // Short on purpose, to catch the carousel still moving; the 30 frames after the picture let it
    // come to rest on the next location.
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
    // The numbers must agree with each other: 40 + 120 = 160 XP, which just reaches the cap of
    // 160, so the player rises to level 4 with 0 XP left over and a new cap of 300.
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
    // Another 240 frames on top of the 300 before the picture, giving the level-up display time to
    // finish before the next popup is raised.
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
    if (!GoalScreensTour(tour, *app)) {
        return 1;
    }
    // Names and types are paired by index, so a new form needs an entry in both arrays and a
    // higher loop bound.
    const char* forms[] = {"connection_retrying", "connection_failure", "connection_spinner"};
    const ConnectionPopupType types[] = {
        ConnectionPopupType::Retrying, ConnectionPopupType::Failure, ConnectionPopupType::Spinner};
    for (int i = 0; i < 3; ++i) {
        // Each form is raised over the one before without hiding it; the single call with false
        // after the loop takes the popup down.
        BackendManager::OnSetConnectionPopup().Invoke(true, types[i], "Tour", "", nullptr);
        tour.Frames(10);
        if (!tour.Shot(forms[i])) {
            return 1;
        }
    }
    BackendManager::OnSetConnectionPopup().Invoke(false, ConnectionPopupType::Spinner, "Tour", "",
                                                  nullptr);
    tour.Frames(30);
    if (!ShootTutorialTwoPass(steps)) {
        return 1;
    }
    // Back to the lobby, from where the boards' tour starts its own game.
    app->GetInGameStateMachine()->OnExitGame.Invoke();
    tour.Frames(2);
    if (!tour.Until(Idle, 600)) {
        return 1;
    }
    tour.Frames(10);
    // The boards' result becomes the result of the whole tour; passing Shot along puts their
    // pictures in the same folder.
    return RunBoardsTour(engine, *app,
                         [&tour](const std::string& name) { return tour.Shot(name); });
}

}  // namespace hearts
