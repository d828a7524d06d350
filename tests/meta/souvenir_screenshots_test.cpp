// Pictures of the souvenir and power-up screens at phone size, for a person
// to look at: written only when HEARTS_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/json_logger.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "meta/player_records.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/input/input.h"
#include "platform/render/render_offscreen.h"
#include "platform/render/scene_renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "screens/round_end_screen.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

// Renders the real app into memory through a software device, so each shot shows whatever frame
// was drawn last. The base fixture starts only after the folder is known to be wanted, and
// teardown must mirror that.
class SouvenirScreenshotsTest : public AppTest {
protected:
    void SetUp() override {
        const char* dir = std::getenv("HEARTS_SCREENSHOT_DIR");
        // An empty variable counts as unset. The skip returns before AppTest::SetUp has run, so
        // dir_ stays empty, and TearDown relies on that.
        if (dir == nullptr || *dir == '\0') {
            GTEST_SKIP() << "HEARTS_SCREENSHOT_DIR is not set";
        }
        dir_ = dir;
        std::filesystem::create_directories(dir_);
        AppTest::SetUp();
        // The device and the reported screen size must stay equal. Otherwise layouts and tap
        // positions would be worked out for another size than the frame that is saved.
        device_ = std::make_unique<platform::SoftwareRenderDevice>(720, 1280);
        platform::Application::SetScreenSize(720, 1280);
        renderer_ = std::make_unique<platform::SceneRenderer>(*device_);
        renderer_->SetClearColor({0.04f, 0.16f, 0.09f, 1.0f});
        // The subscription keeps the renderer hooked to the engine, so every frame a test runs is
        // also drawn.
        drawing_ = renderer_->AttachTo(*engine_);
    }
    void TearDown() override {
        // The order matters: first stop drawing, then drop the renderer, which holds a reference
        // to the device, then the device itself. All three go before the base fixture ends.
        drawing_.Reset();
        renderer_.reset();
        device_.reset();
        // GoogleTest calls TearDown even after a skip in SetUp. An empty dir_ means the base was
        // never set up and must not be torn down.
        if (!dir_.empty()) {
            AppTest::TearDown();
        }
    }

    // The round's end shows the round-end board first; the souvenir choice
    // comes after the player leaves it.
    void LeaveRoundEndBoard() {
        RoundEndState* board = App().GetInGameStateMachine()->GetRoundEndState();
        ASSERT_NE(board, nullptr);
        // The view may not exist yet, and later it exists before it accepts a tap, so both are
        // waited for.
        ASSERT_TRUE(RunUntil(
            [board]() { return board->View() != nullptr && board->View()->TakesContinue(); }, 600));
        auto* rect = board->View()
                         ->CurrentContinueButton()
                         ->GetGameObject()
                         .GetComponent<platform::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const glm::vec2 at = rect->ScreenRect().Center();
        // A real tap at the button's centre instead of a direct call. The frame between press and
        // release lets the input system see the pointer down before it goes up.
        platform::Input::PointerDown(at);
        Frames(1);
        platform::Input::PointerUp(at);
        ASSERT_TRUE(RunUntil(
            [board]() { return !App().GetInGameStateMachine()->IsStateActive(*board); }, 600));
    }

    // Saves the last drawn frame as name plus ".png" in the chosen folder. It runs no frame
    // itself, so callers must first let the screen settle.
    void Shot(const std::string& name) {
        std::vector<std::uint8_t> pixels;
        const auto size = device_->FrameSize();
        ASSERT_TRUE(device_->ReadFrame(pixels));
        ASSERT_TRUE(platform::WritePng(dir_ / (name + ".png"), size.x, size.y, pixels));
    }

    std::filesystem::path dir_;
    std::unique_ptr<platform::SoftwareRenderDevice> device_;
    std::unique_ptr<platform::SceneRenderer> renderer_;
    platform::Subscription drawing_;
};

TEST_F(SouvenirScreenshotsTest, TheSouvenirAndPowerUpScreens) {
    ASSERT_TRUE(StartNormalGame());
    auto& progression = Backend().Progression();
    auto& inGame = *App().GetInGameStateMachine();
    Backend().UserData().UserFlagsData->SetSouvenirTutorialSeen(true);

    // The choice of the first souvenir, once the round's banner has gone.
    Frames(240);
    Games().GetGameEvents().OnRoundOverCheck.Invoke(true);
    LeaveRoundEndBoard();
    // The view appears before its choices accept clicks. Waiting for the flow to be armed puts the
    // picture after the intro instead of in the middle of it.
    ASSERT_TRUE(RunUntil(
        [&inGame]() {
            auto* view = inGame.GetSouvenirUnlockState()->View();
            return view != nullptr && view->Flow()->Armed();
        },
        300));
    Frames(5);
    Shot("souvenir_unlock");

    // Every souvenir of the location's first levels in its slot.
    for (const auto& option : progression.GetSouvenirUnlockOptions("Paris")) {
        // A price of zero HC marks the free option, so no ad or payment is started.
        if (option.Price.second == 0 && option.Price.first == "HC") {
            progression.OnSouvenirSelected(option);
        }
    }
    Frames(400);
    // More owned souvenirs, in the local inventory only, to fill some slots.
    for (const char* id : {"Paris.2.B", "Paris.3.C", "Paris.5.A", "Paris.7.B"}) {
        // Added before the game is left, so that they are already owned when the table scene is
        // loaded again below.
        Backend().Inventory()->Souvenirs["Paris"].push_back(id);
    }
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());
    Menu()->PlayButton()->Click();
    ASSERT_TRUE(RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame(); }));
    Frames(240);
    Shot("location_with_souvenirs");

    App().ShowUnlockGoldenHand();
    Frames(40);
    Shot("powerup_unlock_popup");
    // The popup is closed and its state removed first, or it could still be on screen in the
    // store's picture.
    Popups().PopState();
    App().RemoveState(Popups());
    inGame.OnOpenStore("Consumable.PointBlocker");
    Frames(40);
    Shot("quick_store");
}

TEST_F(SouvenirScreenshotsTest, TheBarMidFillOverTheTable) {
    ASSERT_TRUE(StartNormalGame());
    auto& progression = Backend().Progression();
    for (const auto& option : progression.GetSouvenirUnlockOptions("Paris")) {
        if (option.Price.second == 0 && option.Price.first == "HC") {
            progression.OnSouvenirSelected(option);
        }
    }
    // Gives the souvenir's unlock time to play out before the bar gets its gains.
    Frames(300);
    progression.GainLocationXPForPointsAvoided(12);
    Frames(10);
    progression.GainLocationXPForPointsAvoided(20);
    // 120 frames are two seconds at 60 a second. The bar waits 1.1 s after the latest gain, so
    // about 0.9 s of filling has passed and the picture catches it on its way.
    Frames(static_cast<int>(60 * 2.0));
    Shot("points_bar_mid_fill");
}

}  // namespace
}  // namespace hearts::test_support
