// The developer's commands screen over a game of four computer seats: the
// history stepped back and forth, checked against the hands and scores seen
// at each point, and the table's touches held off while the screen shows.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "debug/debug_commands_state.h"
#include "foundation/json_logger.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_info.h"
#include "platform/io/resources.h"
#include "platform/ui/ui_text.h"
#include "table/level_info.h"
#include "table/touch_input_manager.h"
#include "tests/debug/debug_fixture.h"
#include "tests/support/game_scenario_fixture.h"

namespace hearts::test_support {
namespace {

// Steps a running game's command history back and forth through the commands screen and compares
// snapshots of the table. The fixture boots to the lobby, requests a game from the Watch setup and
// waits for trick 2; each test then opens the menu, shows a screen and calls the view's step
// methods directly. Stepping holds the game's state machine in silent mode and Resume ends that,
// so a snapshot taken between steps is not disturbed by further play. Hands, scores and the undo
// stack's size are compared as one value.
struct TablePoint {
    std::vector<std::vector<std::string>> hands;
    std::vector<int> roundScores;
    std::vector<int> gameScores;
    std::size_t groups = 0;
    bool operator==(const TablePoint&) const = default;
};

class DebugCommandsTest : public DebugMenuTest {
protected:
    void SetUp() override {
        DebugMenuTest::SetUp();
        ASSERT_TRUE(BootToLobby());
        auto watch = platform::Resources::Load<HeartsDataModelScriptableObject>(
            "Databases/GameSetups/Watch");
        ASSERT_TRUE(watch && watch->Model());
        // The request is given a clone, so the game has a model of its own and not the one the
        // loaded setup holds.
        Games().RequestGame(GameRequest(Cloner::Clone(*watch->Model())));
        // Waiting for the second trick leaves enough commands in the history for the tests to step
        // back over.
        ASSERT_TRUE(RunUntil(
            []() {
                return SettledIn(Scenes::Game) && Games().CurrentGame() != nullptr &&
                       Games().CurrentGame()->CurrentTrick() >= 2;
            },
            6000));
    }

    DebugCommandsStateView& View() {
        return *ScreenState<DebugCommandsState>(DebugScreen::Commands)->View();
    }
    static HeartsGame& Game() { return *Games().CurrentGame(); }
    static TouchInputManager* Touch() {
        return platform::GameObject::Find("TouchInput")->GetComponent<TouchInputManager>();
    }

    static TablePoint Point() {
        TablePoint point;
        for (const auto& pawn : Games().GetLevelInfo()->Players()) {
            // The ids are sorted, so two snapshots match on which cards a seat holds, whatever
            // order the hand has them in.
            point.hands.push_back(scenario::SortedIds(pawn->HandContainer()));
        }
        for (const auto& player : Game().PlayerInfos()) {
            point.roundScores.push_back(player->CurrentRoundScore());
            point.gameScores.push_back(player->CurrentGameScore());
        }
        // The depth of the history is part of the point, so equal hands and scores at two
        // different depths still count as different.
        point.groups = Game().GetCommandStack().UndoStack().size();
        return point;
    }
    static bool TopIsTurnStart() {
        const auto& undo = Game().GetCommandStack().UndoStack();
        // The empty check has to come first: back() on an empty stack is undefined.
        return !undo.empty() && undo.back()->HasTag(DebugCommandsStateView::undoTag);
    }
};

TEST_F(DebugCommandsTest, StepsThroughTheHistoryBackToTheSameHandsAndScores) {
    ASSERT_TRUE(OpenMenu());
    ShowScreen(DebugScreen::Commands);
    ASSERT_TRUE(IsShown(DebugScreen::Commands));

    using Step = void (DebugCommandsStateView::*)();
    struct Row {
        const char* name;
        Step step;
        // The point it leads to: recorded the first time a name is met,
        // compared every later time.
        const char* point;
    };
    using V = DebugCommandsStateView;
    // Each row starts where the one before it ended, so the order matters. A and B are recorded by
    // the first two rows and compared by the next two. C is recorded by the fifth row and compared
    // by the sixth and eighth. D is only passed through, to give the last row a turn start to
    // redo.
    const std::vector<Row> rows = {
        {"undo", &V::Undo, "A"},
        {"redo", &V::Redo, "B"},
        {"undo again", &V::Undo, "A"},
        {"redo again", &V::Redo, "B"},
        {"undo to the turn start, replayed", &V::UndoToNextUndoPoint, "C"},
        {"redo to a turn start with nothing to redo", &V::RedoToNextUndoPoint, "C"},
        {"undo the turn start", &V::Undo, "D"},
        {"redo to the turn start", &V::RedoToNextUndoPoint, "C"},
    };
    std::map<std::string, TablePoint> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        (View().*row.step)();
        Frames(30);
        // Thirty frames have passed since the step; silent mode must still hold, or the seats
        // would play on and the snapshot would not be the step's own.
        EXPECT_TRUE(Game().GetStateMachine().SilentMode());
        const TablePoint now = Point();
        // try_emplace stores the snapshot only when the name is new and says so in its second
        // value; otherwise the iterator leads to the one recorded earlier.
        auto [at, first] = seen.try_emplace(row.point, now);
        if (!first) {
            EXPECT_EQ(now, at->second) << "back at " << row.point;
        }
        // C is reached both by undoing to a turn start and by redoing up to one. Either way the
        // tagged command must be on top with nothing left to redo.
        if (std::string(row.point) == "C") {
            EXPECT_TRUE(TopIsTurnStart());
            EXPECT_TRUE(Game().GetCommandStack().RedoStack().empty());
        }
    }
    // Without this, steps that did nothing at all would pass every comparison above.
    EXPECT_NE(seen["A"], seen["B"]) << "the steps changed the table";
    // One redo moves exactly one group back, so B is one deeper than A: with 20 groups at A, B has
    // 21.
    EXPECT_EQ(seen["B"].groups, seen["A"].groups + 1);

    // The labels follow the top of the history.
    EXPECT_TRUE(View().GameStateText()->GetText().starts_with("GameState: "));
    EXPECT_EQ(View().CurrentPlayerText()->GetText(),
              "Current Player: " + std::to_string(Game().CurrentPlayerIndex()));
    // The last row ended at C, where a turn start is on top, so there is a command for the label
    // to show.
    EXPECT_EQ(View().JsonText()->GetText(),
              JsonLogger::GetJsonString(*Game().GetCommandStack().UndoStack().back(), true, true));
    EXPECT_TRUE(View().ResumeButton()->Interactable());

    View().Resume();
    Frames(1);
    EXPECT_FALSE(Game().GetStateMachine().SilentMode());
    EXPECT_FALSE(View().ResumeButton()->Interactable());
}

// Whatever step came last, Resume has the game play on from there.
TEST_F(DebugCommandsTest, ResumeAfterAnyStepLetsTheGamePlayOn) {
    ASSERT_TRUE(OpenMenu());
    ShowScreen(DebugScreen::Commands);
    using V = DebugCommandsStateView;
    const std::vector<std::pair<const char*, void (V::*)()>> lastSteps = {
        {"undo", &V::Undo},
        {"redo", &V::Redo},
        {"undo to the turn start", &V::UndoToNextUndoPoint},
        {"redo to the next turn start", &V::RedoToNextUndoPoint},
    };
    // The rows share one game, so each starts from wherever play had got to after the previous
    // Resume.
    for (const auto& [name, step] : lastSteps) {
        SCOPED_TRACE(name);
        // Two undos come first so that the redo rows have something to redo, and a single redo
        // still leaves one group undone when the game resumes.
        View().Undo();
        View().Undo();
        Frames(5);
        (View().*step)();
        Frames(5);
        View().Resume();
        // Both counts are read straight after Resume, before another frame runs, so progress is
        // measured from the resumed point.
        const int trick = Game().CurrentTrick();
        const std::size_t groups = Point().groups;
        EXPECT_TRUE(RunUntil(
            [trick, groups]() {
                // Resumed at trick 2 with 20 groups, this waits for trick 3 and at least 23
                // groups.
                return Game().CurrentTrick() > trick && Point().groups > groups + 2;
            },
            3000))
            << DebugCommandsStateView::StateName(Game().GetStateMachine().GetCurrentState())
            << " seat " << Game().CurrentPlayerIndex() << " plays "
            << Game().PlayCardCommands().size() << " redo "
            << Game().GetCommandStack().RedoStack().size() << " trick " << Game().CurrentTrick()
            << " states " << Game().GetStateMachine().States().size();
        // A step decided twice shows as a seat holding a card too many.
        const TablePoint after = Point();
        // Within a trick, seats that have played hold one card fewer than those that have not, so
        // a spread of one is normal and two is not.
        const auto [fewest, most] =
            std::minmax_element(after.hands.begin(), after.hands.end(),
                                [](const auto& a, const auto& b) { return a.size() < b.size(); });
        EXPECT_LE(most->size() - fewest->size(), 1u);
    }
}

TEST_F(DebugCommandsTest, UndoingToATurnStartWithNoneBelowEmptiesTheHistoryAndReplaysNothing) {
    ASSERT_TRUE(OpenMenu());
    ShowScreen(DebugScreen::Commands);
    // Rewind to the first turn start, then keep going: nothing is below it.
    while (Game().GetCommandStack().UndoStack().size() > 1) {
        // Each pass goes down to a turn start and then undoes that one too, so the next pass must
        // look further back. The loop ends when no turn start was found or at most one group is
        // left.
        View().UndoToNextUndoPoint();
        if (!TopIsTurnStart()) {
            break;
        }
        View().Undo();
    }
    // With no turn start below, this call undoes whatever is left.
    View().UndoToNextUndoPoint();
    Frames(2);
    EXPECT_TRUE(Game().GetCommandStack().UndoStack().empty());
    EXPECT_EQ(View().JsonText()->GetText(), "");
    // An undo that still moved something would make the redo stack grow, so its size is kept from
    // before the press.
    const std::size_t redo = Game().GetCommandStack().RedoStack().size();
    View().Undo();
    EXPECT_EQ(Game().GetCommandStack().RedoStack().size(), redo) << "an empty stack undoes nothing";
}

TEST_F(DebugCommandsTest, TableTouchesAreOffWhileTheScreenShowsAndBackWhenTheMenuCloses) {
    ASSERT_NE(Touch(), nullptr);
    ASSERT_TRUE(Touch()->IsInputEnabled());
    ASSERT_TRUE(OpenMenu());
    EXPECT_TRUE(Touch()->IsInputEnabled()) << "the menu alone leaves the table alone";
    ShowScreen(DebugScreen::Commands);
    EXPECT_FALSE(Touch()->IsInputEnabled());
    // The menu stays open here, so the touches come back from the change of screen alone.
    ShowScreen(DebugScreen::AI);
    EXPECT_TRUE(Touch()->IsInputEnabled()) << "another screen in its place";
    ShowScreen(DebugScreen::CardAnimations);
    EXPECT_FALSE(Touch()->IsInputEnabled());
    // The menu is closed straight from a screen that blocks touches, with no other screen shown in
    // between to release them.
    PressMenuKey();
    ASSERT_FALSE(MenuOpen());
    EXPECT_TRUE(Touch()->IsInputEnabled()) << "closing the menu gives the table its touches back";
}

}  // namespace
}  // namespace hearts::test_support
