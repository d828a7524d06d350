// The developer's game screen: the list of logged games, relaunching one at
// its saved point, the tutorial and AI-only launches, and deleting the logs.
#include <string>
#include <vector>

#include "debug/debug_load_game_state.h"
#include "foundation/json_logger.h"
#include "game/hearts_game.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_text.h"
#include "table/level_info.h"
#include "tests/debug/debug_fixture.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts::test_support {
namespace {

// Works the game screen against files in the app's own storage: a test writes or copies logs
// there, opens the screen from the lobby, clicks its buttons and checks the list, the files and
// the game that starts. The list is read from the folder when the screen is entered, so files have
// to be in place before OpenGameScreen; pressing delete brings it up to date as well. A log is an
// ordinary saved game under another name, which is how the relaunch tests make theirs.
class DebugLoadGameTest : public DebugMenuTest {
protected:
    DebugLoadGameStateView& View() {
        return *ScreenState<DebugLoadGameState>(DebugScreen::Game)->View();
    }
    bool OpenGameScreen() {
        if (!OpenMenu()) {
            return false;
        }
        ShowScreen(DebugScreen::Game);
        return IsShown(DebugScreen::Game);
    }
    // Reads the names from the dropdown and not from the folder, so a test sees what the screen
    // offers.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (const auto& option : View().Dropdown()->Options()) {
            names.push_back(option.text);
        }
        return names;
    }
    // A launch goes through a scene change, so the table counts as running only once the Game
    // scene has settled and a game exists.
    bool TableRuns() {
        return RunUntil(
            []() { return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr; });
    }
    // The hand of the first pawn, sorted by id. In a game of four computer seats this is a
    // computer's hand as well.
    static std::vector<std::string> HumanHand() {
        return scenario::SortedIds(Games().GetLevelInfo()->Players()[0]->HandContainer());
    }
};

TEST_F(DebugLoadGameTest, WithoutLogsOnlyTheTutorialAndAIOnlyLaunchesAreUsable) {
    ASSERT_TRUE(BootToLobby());
    ASSERT_TRUE(OpenGameScreen());
    EXPECT_FALSE(View().Dropdown()->Interactable());
    EXPECT_FALSE(View().LaunchButton()->Interactable());
    EXPECT_FALSE(View().DeleteButton()->Interactable());
    // With nothing to list, the screen shows this text and leaves the dropdown, launch and delete
    // unusable.
    EXPECT_TRUE(View().DisabledText()->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(View().LaunchTutorialButton()->Interactable());
    EXPECT_TRUE(View().LaunchAutoButton()->Interactable());

    // An AI-only game from here runs on the table.
    View().LaunchAutoButton()->Click();
    ASSERT_TRUE(TableRuns());
    // The tutorial button would bring up a table too, so the game type is what shows that the
    // right launch ran.
    EXPECT_EQ(Games().CurrentGame()->Model()->GameType(), GameType::Auto);
}

TEST_F(DebugLoadGameTest, ALoggedGameRelaunchesAtItsSavedPoint) {
    ASSERT_TRUE(BootToLobby());
    // Four computer seats play on their own, a few tricks into the round.
    auto watch =
        platform::Resources::Load<HeartsDataModelScriptableObject>("Databases/GameSetups/Watch");
    ASSERT_TRUE(watch && watch->Model());
    Games().RequestGame(GameRequest(Cloner::Clone(*watch->Model())));
    ASSERT_TRUE(TableRuns());
    ASSERT_TRUE(RunUntil([]() { return Games().CurrentGame()->CurrentTrick() >= 3; }, 6000));
    HeartsGame& game = *Games().CurrentGame();
    // The save, the group count and the hand are taken without a frame in between, so all three
    // describe the same point of a game that otherwise keeps playing.
    game.SaveCommands();
    const std::size_t savedGroups = game.GetCommandStack().UndoStack().size();
    const auto savedHand = HumanHand();
    const auto text = platform::FileStore::ReadText(GameInstanceManager::SaveFileName);
    ASSERT_TRUE(text.has_value());
    // The save is copied unchanged under a name with the log marker, which is what puts it in the
    // screen's list.
    ASSERT_TRUE(platform::FileStore::WriteText("hearts_debuglog_a.txt", *text));
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());

    ASSERT_TRUE(OpenGameScreen());
    EXPECT_EQ(Listed(), std::vector<std::string>{"hearts_debuglog_a.txt"});
    EXPECT_FALSE(View().DisabledText()->GetGameObject().ActiveInHierarchy());
    std::size_t relaunchedGroups = 0;
    std::vector<std::string> relaunchedHand;
    // The relaunched seats play on by themselves, so by the time the table has settled there may
    // be more groups and fewer cards. The state is therefore captured while the game is being
    // initialized. The subscription is kept in a local so that it is still registered when the
    // launch happens.
    platform::Subscription started =
        Games().GetGameEvents().OnGameInitialized.Add([&](HeartsGame& relaunched) {
            relaunchedGroups = relaunched.GetCommandStack().UndoStack().size();
            relaunchedHand = HumanHand();
        });
    View().LaunchButton()->Click();
    ASSERT_TRUE(TableRuns());
    EXPECT_EQ(relaunchedGroups, savedGroups);
    EXPECT_EQ(relaunchedHand, savedHand);
}

TEST_F(DebugLoadGameTest, ALogNamingATypeOutsideTheGamesOwnIsReadAsNothing) {
    ASSERT_TRUE(BootTo(Scenes::Game));
    Games().CurrentGame()->SaveCommands();
    auto text = *platform::FileStore::ReadText(GameInstanceManager::SaveFileName);
    // Only the first type name in the save is changed; the rest stays as the game wrote it, so
    // that name is the one reason to refuse the file.
    const auto at = text.find("\"$type\":\"");
    ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
    const auto end = text.find('"', at + 9);
    // The searched text is nine characters long, so the name starts at at + 9 and runs up to the
    // closing quote. With at = 1 and a five-letter name, it spans 10 to 14, the quote is at 15,
    // and 15 - 1 - 9 = 5 characters are replaced.
    text.replace(at + 9, end - at - 9, "System.Diagnostics.Process");
    ASSERT_TRUE(platform::FileStore::WriteText("hearts_debuglog_bad.txt", text));
    ASSERT_TRUE(LeaveGame());
    ASSERT_TRUE(MenuReady());

    ASSERT_TRUE(OpenGameScreen());
    // Capturing starts after the screen is open, so errors logged while booting or leaving the
    // game do not count.
    platform::LogCapture log;
    View().LaunchButton()->Click();
    // Ten frames give a wrongly accepted game time to start leaving the lobby.
    Frames(10);
    EXPECT_GE(log.CountAtLeast(platform::LogLevel::Error), 1u);
    EXPECT_TRUE(SettledIn(Scenes::Lobby)) << "no game is requested";
}

TEST_F(DebugLoadGameTest, TheListFollowsTheFolderAndDeleteRemovesOnlyNamesThatBeginWithTheMarker) {
    ASSERT_TRUE(BootToLobby());
    for (const char* name : {"hearts_debuglog_b.txt", "hearts_debuglog_a.txt",
                             "old_hearts_debuglog_c.txt", "unrelated.txt"}) {
        // The content is an empty object, since listing and deleting go by the name alone.
        ASSERT_TRUE(platform::FileStore::WriteText(name, "{}"));
    }
    ASSERT_TRUE(OpenGameScreen());
    // The list is sorted although b was written before a. A name with the marker further in is
    // listed too; one without it is not.
    const std::vector<std::string> all{"hearts_debuglog_a.txt", "hearts_debuglog_b.txt",
                                       "old_hearts_debuglog_c.txt"};
    EXPECT_EQ(Listed(), all);
    EXPECT_EQ(View().CurrentlySelectedFile(), "hearts_debuglog_a.txt");
    // Options count from zero, so 2 is the third name.
    View().Dropdown()->SetValue(2);
    EXPECT_EQ(View().CurrentlySelectedFile(), "old_hearts_debuglog_c.txt");

    // Delete does not follow the selection: the third name is selected, yet the first two are
    // removed and the selected one stays.
    View().DeleteButton()->Click();
    EXPECT_EQ(Listed(), std::vector<std::string>{"old_hearts_debuglog_c.txt"});
    EXPECT_TRUE(platform::FileStore::Exists("unrelated.txt"));
    EXPECT_FALSE(platform::FileStore::Exists("hearts_debuglog_a.txt"));

    // Re-entering rebuilds the list from the folder.
    platform::FileStore::Delete("old_hearts_debuglog_c.txt");
    // Closing and opening again is what makes the screen notice the file removed behind its back.
    PressMenuKey();
    ASSERT_FALSE(MenuOpen());
    ASSERT_TRUE(OpenGameScreen());
    EXPECT_FALSE(View().LaunchButton()->Interactable());
    EXPECT_TRUE(View().DisabledText()->GetGameObject().ActiveInHierarchy());
}

}  // namespace
}  // namespace hearts::test_support
