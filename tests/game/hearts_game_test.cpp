// The game object's action queue, its undo to the last undo point and its
// pure queries, on a bare game without table or seats.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/state_machine.h"
#include "game/command.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "platform/io/log.h"
#include "table/transition_factory.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// Counts the updates the game gives its state machine.
class ProbeState : public State {
public:
    // The frame time is ignored; tests compare the count with the number of frames to see which of
    // them reached the states.
    void OnUpdate(float) override { ++updates; }
    int updates = 0;
};

// Records each run and undo in a shared trace.
class TraceCommand : public Command<HeartsGame> {
public:
    // Only the address of the trace is kept, so the vector must outlive each run or undo of the
    // command.
    TraceCommand(std::string name, std::vector<std::string>& trace, float delay = 0.0f)
        : Command(delay), name_(std::move(name)), trace_(&trace) {}

    // The prefix tells a first run from a redo, which lets the undo test prove that a group was
    // started afresh.
    void Do(HeartsGame&, bool redo) override {
        trace_->push_back((redo ? "redo " : "do ") + name_);
    }
    void Undo(HeartsGame&) override { trace_->push_back("undo " + name_); }

private:
    std::string name_;
    std::vector<std::string>* trace_;
};

class HeartsGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory_ = std::make_shared<TransitionFactory>();
        // The game is initialized before the probe is pushed. It shares factory_ with the fixture,
        // so a test can still change the factory's settings afterwards.
        game_.Initialize(std::make_shared<HeartsDataModel>(), nullptr, {}, factory_, nullptr,
                         &events_);
        game_.GetStateMachine().PushState(&probe_);
    }
    // probe_ is declared after game_ and so destroyed before it; ending the game first makes the
    // state machine let go of the probe. One test has already ended the game by then, so
    // Uninitialize must accept a second call.
    void TearDown() override { game_.Uninitialize(); }

    void Frames(int count, float deltaTime = 0.1f) {
        for (int i = 0; i < count; ++i) {
            game_.Update(deltaTime);
        }
    }

    // Queues one plain action that counts its runs.
    void Queue(float delay) {
        game_.AddAction([this]() { ++runs_; }, false, delay);
    }

    // The group holds a single command, so each name appears once per run or undo in the trace.
    // Without undoPoint the group gets no tags at all.
    std::shared_ptr<CommandGroup> Group(const std::string& name, bool undoPoint) {
        std::vector<std::shared_ptr<Command<HeartsGame>>> commands{
            std::make_shared<TraceCommand>(name, trace_)};
        if (undoPoint) {
            return std::make_shared<CommandGroup>(commands, std::vector<std::string>{"undo_point"});
        }
        return std::make_shared<CommandGroup>(commands);
    }

    // Each group's command costs two frames: taken, then run.
    void AddAndRun(const std::shared_ptr<CommandGroup>& group) {
        // Expects an empty queue: with an older action still waiting, the two frames would be
        // spent on that one.
        game_.AddCommandGroup(group);
        Frames(2);
    }

    GameEvents events_;
    std::shared_ptr<TransitionFactory> factory_;
    HeartsGame game_;
    ProbeState probe_;
    int runs_ = 0;
    std::vector<std::string> trace_;
};

// Frames 1 to 3 are held by the animation, frame 4 takes the action and frame 5 runs it. The
// states are updated in the first three only.
TEST_F(HeartsGameTest, ActionIsTakenOnlyWhenNothingHoldsTheQueueAndRunsTheNextFrame) {
    game_.AddAnimation("flyOut");
    Queue(0.0f);
    Frames(3);
    EXPECT_EQ(runs_, 0);
    EXPECT_FALSE(game_.HasPendingAction());
    // While the queue waits, the states keep being updated.
    EXPECT_EQ(probe_.updates, 3);

    game_.RemoveAnimation("flyOut");
    Frames(1);
    EXPECT_TRUE(game_.HasPendingAction());
    EXPECT_EQ(runs_, 0) << "a taken action never runs in the frame that took it";

    // Something starts holding the queue after the take: the taken action still runs.
    game_.AddAnimation("pauseMenu");
    // A hold blocks taking from the queue, not an action that has already been taken.
    Frames(1);
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(probe_.updates, 3) << "no state update on the take and run frames";
}

TEST_F(HeartsGameTest, StatesWaitWhileAnActionWaitsOutItsDelay) {
    Queue(0.5f);
    // The time of the taking frame does not count towards the delay; if it did, the second frame
    // would already reach 0.5 and run the action. Steps of 0.25 add up exactly in floating point,
    // so reaching 0.5 does not hinge on rounding.
    Frames(1, 0.25f);  // taken
    Frames(1, 0.25f);  // 0.25 of 0.5
    EXPECT_EQ(runs_, 0);
    Frames(1, 0.25f);  // 0.5 reached
    EXPECT_EQ(runs_, 1);
    EXPECT_EQ(probe_.updates, 0);
    Frames(2);
    EXPECT_EQ(probe_.updates, 2) << "an empty queue updates the states every frame";
}

TEST_F(HeartsGameTest, SkippedTransitionsDropDelaysAndAnimationHolds) {
    factory_->SetSkipTransitions(true);
    game_.AddAnimation("flyOut");
    // The animation was added but does not count as playing while transitions are skipped, so it
    // cannot hold the queue.
    EXPECT_FALSE(game_.IsPlayingAnimation());
    Queue(5.0f);
    // Two frames of 0.1 are far short of the delay of 5, so the run shows that the delay was
    // dropped. Taking and running still need a frame each.
    Frames(2);
    EXPECT_EQ(runs_, 1);
}

TEST_F(HeartsGameTest, ActionsQueuedByARunningActionGoBehindTheQueuedOnes) {
    std::vector<std::string> order;
    game_.AddAction(
        [&]() {
            order.push_back("first");
            // Queued while "second" is already waiting, so it goes to the back and does not run
            // straight after its parent.
            game_.AddAction([&]() { order.push_back("nested"); }, false, 0.0f);
        },
        false, 0.0f);
    game_.AddAction([&]() { order.push_back("second"); }, false, 0.0f);
    // Three actions at two frames each. All of them finish inside the test, so no callback
    // outlives the local order vector it refers to.
    Frames(6);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "nested"}));
}

TEST_F(HeartsGameTest, DuplicateAnimationIdIsRefusedAndOneRemoveReleasesTheQueue) {
    LogCapture log;
    game_.AddAnimation("shootTheMoonAnimation");
    game_.AddAnimation("shootTheMoonAnimation");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "duplicate animation id shootTheMoonAnimation"));

    Queue(0.0f);
    // The refused second add must not be counted: with a count of two, this single remove would
    // leave the queue blocked.
    game_.RemoveAnimation("shootTheMoonAnimation");
    EXPECT_FALSE(game_.IsPlayingAnimation());
    Frames(2);
    EXPECT_EQ(runs_, 1);
}

TEST_F(HeartsGameTest, AnEndedGameRunsNothing) {
    Queue(0.0f);
    Frames(1);
    ASSERT_TRUE(game_.HasPendingAction());
    // At this point one action is taken and another is queued, so ending the game has to clear
    // both places.
    Queue(0.0f);

    game_.Uninitialize();
    EXPECT_FALSE(game_.HasPendingAction());
    EXPECT_EQ(game_.QueuedActionCount(), 0u);
    // Actions added after the end are dropped too, with either value of the flag. Four frames
    // would be enough to run both if they had been accepted.
    game_.AddAction([this]() { ++runs_; }, true, 0.0f);
    Queue(0.0f);
    Frames(4);
    EXPECT_EQ(runs_, 0);
    // The machine was reset, so the probe has left it.
    EXPECT_EQ(game_.GetStateMachine().GetCurrentState(), nullptr);
    // Still zero because the single frame before the end was a taking frame, which does not update
    // the states.
    EXPECT_EQ(probe_.updates, 0);
}

TEST_F(HeartsGameTest, UndoReturnsToThePreviousUndoPointAndStartsItAgain) {
    AddAndRun(Group("A", true));
    AddAndRun(Group("B", false));
    // The human's turn has just started again: its undo point is on top.
    AddAndRun(Group("C", true));
    // Forgets the three first runs, so the comparison below sees the undo steps alone.
    trace_.clear();

    ASSERT_TRUE(game_.UndoToLastUndoPoint());
    // The top group always goes, so the undo reaches the turn before.
    EXPECT_EQ(trace_, (std::vector<std::string>{"undo C", "undo B", "undo A"}));
    // A is undone as well and then put back as a new start, so the stack holds one group, not
    // zero. The undone groups are not offered for redo.
    ASSERT_EQ(game_.GetCommandStack().UndoStack().size(), 1u);
    EXPECT_TRUE(game_.GetCommandStack().RedoStack().empty());
    const auto& again = game_.GetCommandStack().UndoStack().back();
    // The group is already on the stack but has not run yet; the next two frames take and run it.
    EXPECT_FALSE(again->Commands().front()->HasExecuted());

    Frames(2);
    EXPECT_EQ(trace_.back(), "do A") << "a fresh run, not a redo";
    EXPECT_FALSE(game_.GetStateMachine().SilentMode());
}

// B's own undo point does not help, because the top group is always undone and the search needs
// another point beneath it. A has none, so both stacks must stay as they were.
TEST_F(HeartsGameTest, UndoWithoutAnUndoPointBelowTheTopChangesNothing) {
    AddAndRun(Group("A", false));
    AddAndRun(Group("B", true));
    trace_.clear();

    EXPECT_FALSE(game_.CanUndoToLastUndoPoint());
    EXPECT_FALSE(game_.UndoToLastUndoPoint());
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(game_.GetCommandStack().UndoStack().size(), 2u);
    EXPECT_TRUE(game_.GetCommandStack().RedoStack().empty());
}

// With four seats, left is the next seat up, wrapping round: seat 3 passes to 0. Right is the next
// seat down, so 0 passes to 3, and across adds two, so 1 passes to 3. Without passing the receiver
// is -1, which callers must not use as a seat index.
TEST(HeartsGameQueries, PassReceiverFollowsTheDirection) {
    struct Case {
        int stepsFromLeft;
        int from;
        int to;
    };
    // Left, Right, Across, None in turn from a game that starts passing left.
    const Case cases[] = {{0, 3, 0}, {0, 0, 1}, {1, 0, 3},  {1, 2, 1},
                          {2, 1, 3}, {2, 3, 1}, {3, 0, -1}, {3, 2, -1}};
    for (const auto& c : cases) {
        // A new game per case makes the steps count from Left each time instead of adding up over
        // the cases.
        HeartsGame game;
        game.Initialize(std::make_shared<HeartsDataModel>(), nullptr, {}, nullptr, nullptr,
                        nullptr);
        for (int i = 0; i < c.stepsFromLeft; ++i) {
            game.IncrementPassDirection();
        }
        EXPECT_EQ(game.GetPassPlayerID(c.from), c.to)
            << "direction step " << c.stepsFromLeft << ", seat " << c.from;
        game.Uninitialize();
    }
}

TEST(HeartsGameQueries, PassDirectionTurnsRoundAndBack) {
    HeartsGame game;
    game.Initialize(std::make_shared<HeartsDataModel>(), nullptr, {}, nullptr, nullptr, nullptr);
    // Four steps go through the whole cycle and end where they began.
    for (int i = 0; i < 4; ++i) {
        game.IncrementPassDirection();
    }
    EXPECT_EQ(game.CurrentPassDirection(), PassDirection::Left);
    // Stepping back from the first direction wraps to the last one, None.
    game.DecrementPassDirection();
    EXPECT_EQ(game.CurrentPassDirection(), PassDirection::None);
    game.Uninitialize();
}

// The placement is the number of distinct scores below the seat's own, so it starts at 0 and ties
// share a place without leaving a gap. In 30, 12, 30, 45 both 30s have one lower score and get 1,
// while 45 has two distinct lower scores and gets 2, not 3.
TEST(HeartsGameQueries, PlacementRanksDistinctScoresLowestFirst) {
    struct Case {
        std::vector<int> scores;
        std::vector<int> placements;
    };
    const Case cases[] = {
        {{30, 12, 30, 45}, {1, 0, 1, 2}},
        {{10, 10, 15, 20}, {0, 0, 1, 2}},
        {{98, 103, 60, 75}, {2, 3, 0, 1}},
        {{80, 60, 60, 90}, {1, 0, 0, 2}},
    };
    for (const auto& c : cases) {
        for (int seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(HeartsGame::GetPlacement(seat, c.scores), c.placements[seat])
                << "seat " << seat << " of " << ::testing::PrintToString(c.scores);
        }
    }
}

}  // namespace
}  // namespace hearts
