// The developer's AI screen: a computer seat's last decision shown as a tree
// of card plays, one column per level, rebuilt under the node clicked.
#include <string>
#include <vector>

#include "ai/ai_simulation_result.h"
#include "ai/reasoning_system.h"
#include "debug/debug_player_controller_logs_state.h"
#include "debug/debug_tree_node.h"
#include "game/card.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "platform/io/resources.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_text.h"
#include "tests/debug/debug_fixture.h"

namespace hearts::test_support {
namespace {

using Node = AISimulationTreeNode;

// Starts a game from the Watch setup and waits until one seat has left a decision worth drawing.
// The helpers read the expected tree from that seat's reasoning and the shown tree from the view's
// columns, so the test can compare the two by card name.
class DebugAITreeTest : public DebugMenuTest {
protected:
    void SetUp() override {
        DebugMenuTest::SetUp();
        ASSERT_TRUE(BootToLobby());
        auto watch = platform::Resources::Load<HeartsDataModelScriptableObject>(
            "Databases/GameSetups/Watch");
        ASSERT_TRUE(watch && watch->Model());
        // The request gets a clone rather than the model held by the loaded resource.
        Games().RequestGame(GameRequest(Cloner::Clone(*watch->Model())));
        // Some seat has weighed its options over the rest of a trick.
        ASSERT_TRUE(
            RunUntil([this]() { return SettledIn(Scenes::Game) && DeepSeat() >= 0; }, 6000));
    }

    // Null when there is no game, the seat has no controller or the controller has no reasoning.
    // The pointer is borrowed from the controller.
    static AIReasoningSystem* Reasoning(int seat) {
        HeartsGame* game = Games().CurrentGame();
        if (game == nullptr) {
            return nullptr;
        }
        PlayerController* controller =
            game->PlayerInfos()[static_cast<std::size_t>(seat)]->GetPlayerController();
        return controller != nullptr ? controller->ReasoningSystem().get() : nullptr;
    }
    // Dereferences without a check, so call it only for a seat whose Reasoning is not null.
    static const Node& Root(int seat) { return Reasoning(seat)->LastSimResult().GetRootNode(); }
    // A seat whose last decision had two candidates or more, the first with
    // plays below it.
    static int DeepSeat() {
        for (int seat = 0; seat < 4; ++seat) {
            if (Reasoning(seat) == nullptr) {
                continue;
            }
            const Node& root = Root(seat);
            // Two candidates make the last node of column 0 differ from the first, and plays below
            // the first give column 1 something to show. The answer is the lowest such seat, or
            // -1.
            if (root.Children().size() >= 2 && !root.Children().front()->Children().empty()) {
                return seat;
            }
        }
        return -1;
    }
    DebugPlayerControllerLogsStateView& View() {
        return *ScreenState<DebugPlayerControllerLogsState>(DebugScreen::AI)->View();
    }
    static std::vector<std::string> CardsOf(const Node& node) {
        std::vector<std::string> ids;
        for (const Node* child : node.Children()) {
            ids.push_back(child->GetCard()->CardID());
        }
        return ids;
    }
    std::vector<std::string> ColumnNames(int level) {
        std::vector<std::string> names;
        for (DebugTreeNode* node : View().Column(level)) {
            names.push_back(node->GetGameObject().Name());
        }
        return names;
    }
    static std::vector<std::string> Named(const std::vector<std::string>& ids) {
        std::vector<std::string> names;
        for (const auto& id : ids) {
            names.push_back(DebugTreeNode::NamePrefix + id);
        }
        return names;
    }
    // Each column under `from` shows the first line of play below it, its
    // first node selected.
    void ExpectFirstLineBelow(const Node* from, int level) {
        for (; level <= DebugPlayerControllerLogsStateView::MaxTreeLevel; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            if (from == nullptr || from->Children().empty()) {
                EXPECT_TRUE(View().Column(level).empty());
                // Once the line of play ends, the deeper columns down to MaxTreeLevel must be
                // empty as well.
                from = nullptr;
                continue;
            }
            // Stopping here on a mismatch also keeps the front() calls below off an empty column.
            ASSERT_EQ(ColumnNames(level), Named(CardsOf(*from)));
            EXPECT_TRUE(View().Column(level).front()->IsSelected());
            EXPECT_EQ(View().SelectedNode(level), View().Column(level).front());
            from = from->Children().front();
        }
    }
};

TEST_F(DebugAITreeTest, ASeatsLastDecisionShowsAsColumnsAndRebuildsUnderTheClickedNode) {
    const int seat = DeepSeat();
    ASSERT_GE(seat, 0);
    ASSERT_TRUE(OpenMenu());
    ShowScreen(DebugScreen::AI);
    ASSERT_TRUE(IsShown(DebugScreen::AI));
    EXPECT_EQ(View().PlayerIDSelection()->Options().size(), 4u);
    View().PlayerIDSelection()->SetValue(seat);
    if (View().SelectedPlayerID() != seat) {
        View().OnSeatChosen(seat);  // the dropdown already showed that seat
    }
    EXPECT_EQ(View().SelectedPlayerID(), seat);
    const Node& root = Root(seat);
    ExpectFirstLineBelow(&root, 0);
    EXPECT_EQ(View().VariantText()->GetText(), Reasoning(seat)->Variant());
    const std::string strategy = View().StrategyText()->GetText();
    // Which strategy is in force depends on how the hand went, so any of the three names will do.
    EXPECT_TRUE(strategy == "AvoidPoints" || strategy == "PreventShootTheMoon" ||
                strategy == "ShootTheMoon")
        << strategy;

    // The last node of column 0: columns below follow it.
    DebugTreeNode* last = View().Column(0).back();
    // The click may rebuild only the columns further on: this node is read again afterwards, so
    // column 0 must keep its nodes.
    last->GetButton()->Click();
    EXPECT_EQ(ColumnNames(0), Named(CardsOf(root)));
    EXPECT_TRUE(last->IsSelected());
    EXPECT_FALSE(View().Column(0).front()->IsSelected());
    // The tree's last candidate matches the node clicked, and its line of play starts one column
    // further on.
    ExpectFirstLineBelow(root.Children().back(), 1);

    // A leaf clears everything below it.
    int level = 0;
    DebugTreeNode* leaf = View().Column(0).front();
    // Walks on until the next column is empty, leaving level at the deepest filled one, so the
    // check after the click starts just past it.
    while (!View().Column(level + 1).empty()) {
        ++level;
        leaf = View().Column(level).back();
    }
    leaf->GetButton()->Click();
    for (int below = level + 1; below <= DebugPlayerControllerLogsStateView::MaxTreeLevel;
         ++below) {
        EXPECT_TRUE(View().Column(below).empty()) << below;
    }

    // Leaving removes the tree; coming back shows the seat to play.
    ShowScreen(DebugScreen::Commands);
    EXPECT_TRUE(View().Column(0).empty());
    // Here -1 means no seat. The earlier choice is not carried over to the next visit, which
    // starts from the seat whose turn it is.
    EXPECT_EQ(View().SelectedPlayerID(), -1);
    ShowScreen(DebugScreen::AI);
    EXPECT_EQ(View().SelectedPlayerID(), Games().CurrentGame()->CurrentPlayerIndex());
}

}  // namespace
}  // namespace hearts::test_support
