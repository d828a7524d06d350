// The start-up from a boot scene to the first tutorial game, the lobby or a
// saved game, as a player's launches take it.
#include <string>
#include <vector>

#include "foundation/json_logger.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "meta/locations.h"
#include "meta/player_records.h"
#include "platform/io/storage.h"
#include "tests/screens/app_fixture.h"

namespace hearts::test_support {
namespace {

class StartupTest : public AppTest {};

TEST_F(StartupTest, FirstRunCountsTheLoadingStepsAndStartsTutorialGameOne) {
    platform::LogCapture log;
    Boot();
    std::vector<std::string> steps;
    ASSERT_TRUE(RunUntil([&steps]() {
        if (auto* t = Transitions(); t != nullptr && !t->DebugLoadingStepText().empty() &&
                                     (steps.empty() || steps.back() != t->DebugLoadingStepText())) {
            steps.push_back(t->DebugLoadingStepText());
        }
        return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr;
    }));
    ASSERT_GE(steps.size(), 5u);
    EXPECT_EQ(steps.back(), "Loading Step\nFinished\n12 / 12");
    auto number = [](const std::string& text) {
        return std::stoi(text.substr(text.rfind('\n') + 1));
    };
    EXPECT_LE(number(steps.front()), 2) << "the move out of the boot scene starts at once";
    for (std::size_t i = 1; i < steps.size(); ++i) {
        EXPECT_LT(number(steps[i - 1]), number(steps[i])) << "the steps count up";
    }
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "InitializationRoutine: done"));
    EXPECT_TRUE(Backend().PlayFab().GetPlayfabId().size() > 0) << "logged in to the local service";
    EXPECT_TRUE(Games().IsActiveGameFirstGame());
    EXPECT_TRUE(Backend().UserData().UserFlagsData->TutorialStarted());
    EXPECT_TRUE(Backend().FirstTimeInLobby());
}

TEST_F(StartupTest, LaterRunsLandInTheLobbyResumeAReadableSaveAndSkipACorruptOne) {
    ASSERT_TRUE(BootTo(Scenes::Game));
    // The game in progress as its save file holds it.
    ASSERT_NE(Games().CurrentGame(), nullptr);
    JsonLogger::Write("hearts_save.txt", *Games().CurrentGame()->Model(), false, true,
                      DataType::PersistentData);
    const std::string savedId = Games().CurrentGame()->Model()->ID();

    // A save that reads back: the game resumes, without the "done" line.
    Restart();
    {
        platform::LogCapture log;
        ASSERT_TRUE(BootTo(Scenes::Game));
        EXPECT_FALSE(log.ContainsText("InitializationRoutine: done"));
        ASSERT_NE(Games().LastRequestedGame(), nullptr);
        EXPECT_EQ(Games().LastRequestedGame()->HeartsDataModel()->ID(), savedId);
    }

    // A corrupt save goes to the lobby.
    StopEngine();
    ASSERT_TRUE(platform::FileStore::WriteText("hearts_save.txt", "{ not json"));
    StartEngine();
    {
        platform::LogCapture log;
        ASSERT_TRUE(BootTo(Scenes::Lobby));
        EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "InitializationRoutine: done"));
    }

    // No save at all: the lobby, with the "done" line.
    StopEngine();
    platform::FileStore::Delete("hearts_save.txt");
    StartEngine();
    platform::LogCapture log;
    ASSERT_TRUE(BootTo(Scenes::Lobby));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "InitializationRoutine: done"));
    EXPECT_NE(Menu(), nullptr);
}

TEST_F(StartupTest, AnUnreachableBackEndAsksAfterTheRetriesAndCanPlayOffline) {
    service_->InjectFailure("LoginWithCustomID",
                            platform::backend::PlayFabErrorCode::ConnectionError, 1000);
    Boot();
    // The request layer retries behind its retrying popup; then the player
    // is asked.
    ASSERT_TRUE(RunUntil(
        []() {
            auto* view = Popups().GetConnectionState()->View();
            return view != nullptr && view->CurrentPopupType() == ConnectionPopupType::Failure &&
                   Popups().IsStateActive(*Popups().GetConnectionState());
        },
        60 * 30));
    EXPECT_GE(service_->CallCount("LoginWithCustomID"), 3);
    EXPECT_FALSE(Backend().Initialized());
    // Retry keeps waiting; the question comes back after more failures.
    Popups().GetConnectionState()->View()->OnRetryClicked();
    const int calls = service_->CallCount("LoginWithCustomID");
    ASSERT_TRUE(RunUntil(
        [this, calls]() {
            return service_->CallCount("LoginWithCustomID") >= calls + 3 &&
                   Popups().IsStateActive(*Popups().GetConnectionState()) &&
                   Popups().GetConnectionState()->View()->CurrentPopupType() ==
                       ConnectionPopupType::Failure;
        },
        60 * 30));
    // Cancel plays the card game offline.
    Popups().GetConnectionState()->View()->OnCancelClicked();
    ASSERT_TRUE(
        RunUntil([]() { return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr; }));
    EXPECT_FALSE(Backend().Initialized());
    // The player chose to play offline: no spinner or question covers the
    // table while the game lasts.
    for (int second = 0; second < 60; ++second) {
        Frames(60);
        ASSERT_FALSE(Popups().IsStateActive(*Popups().GetConnectionState()))
            << "after " << second << " s at the table";
    }
    EXPECT_NE(Games().CurrentGame(), nullptr);
}

}  // namespace
}  // namespace hearts::test_support
