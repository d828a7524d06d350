/*
 * Drives command groups and the undo and redo stacks against a fake game that records what
 * happens. A group redoes its already executed commands straight away and hands the others to the
 * game as actions, which a test then runs one by one or all together. The trace shows what ran and
 * in which order, next to the executed flags, the queue and the save count. Undo leaves the game's
 * queue alone, so several tests deal with actions that outlive the undo of their group.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/command.h"

namespace {

// Stands in for the game: queued actions run only when the test says so, or
// all at once like the AI-only game, either through its actions or, saying so
// to its groups, without them.
struct FakeGame {
    std::deque<std::function<void()>> queue;
    // Grows with the queue but is not shortened by RunNext, so it keeps the delays of actions that
    // have already run.
    std::vector<float> queuedDelays;
    std::vector<std::string> trace;
    int saves = 0;
    bool runEverythingAtOnce = false;
    // The answer to RunsActionsAtOnce. When it is true, a group goes past AddAction and asks
    // StartActionAtOnce before it starts a new command.
    bool groupsRunAtOnce = false;
    bool ended = false;
    int actionsAdded = 0;
    int actionsStartedAtOnce = 0;

    void AddAction(std::function<void()> action, bool runImmediately, float delay) {
        // Counted even when the game has ended and drops the action, whereas actionsStartedAtOnce
        // counts only the starts that were granted.
        ++actionsAdded;
        if (ended) {
            return;
        }
        if (runImmediately || runEverythingAtOnce) {
            action();
            return;
        }
        queue.push_back(std::move(action));
        queuedDelays.push_back(delay);
    }
    void SaveCommands() { ++saves; }
    bool RunsActionsAtOnce() const { return groupsRunAtOnce; }
    bool StartActionAtOnce() {
        if (ended) {
            return false;
        }
        ++actionsStartedAtOnce;
        return true;
    }

    void RunNext() {
        // Taken out of the queue before it is called, because the action may add to the queue
        // while it runs. The queue must not be empty here.
        auto action = std::move(queue.front());
        queue.pop_front();
        action();
    }
    void RunAll() {
        while (!queue.empty()) {
            RunNext();
        }
    }
};

using Group = hearts::CommandGroupT<FakeGame>;
using Stack = hearts::CommandStackT<FakeGame>;

class QueueTraceCommand : public hearts::Command<FakeGame> {
public:
    explicit QueueTraceCommand(std::string name, float delay = 0.0f)
        : Command(delay), name_(std::move(name)) {}

    // Called after the trace entry is made, so whatever it starts appears in the trace behind this
    // command's own "do".
    std::function<void(FakeGame&)> onDo;

    void Do(FakeGame& game, bool redo) override {
        game.trace.push_back((redo ? "redo " : "do ") + name_);
        if (onDo) {
            onDo(game);
        }
    }
    void Undo(FakeGame& game) override { game.trace.push_back("undo " + name_); }

private:
    std::string name_;
};

// With executed set, the command looks like one that ran before its group was saved, so a group
// redoes it instead of queueing it.
std::shared_ptr<QueueTraceCommand> Cmd(std::string name, bool executed = false,
                                       float delay = 0.0f) {
    auto command = std::make_shared<QueueTraceCommand>(std::move(name), delay);
    command->SetHasExecuted(executed);
    return command;
}

// Having no tags at all and having an empty tag list are separate inputs; neither makes a group
// save.
std::shared_ptr<Group> MakeGroup(std::vector<std::shared_ptr<hearts::Command<FakeGame>>> commands,
                                 std::optional<std::vector<std::string>> tags = std::nullopt) {
    return std::make_shared<Group>(std::move(commands), std::move(tags));
}

using QueueTrace = std::vector<std::string>;

class CommandQueueTest : public ::testing::Test {
protected:
    FakeGame game;
    Stack stack;
};

TEST_F(CommandQueueTest, NewCommandsAreQueuedInOrderWithTheirDelays) {
    auto a = Cmd("a", false, 0.5f);
    auto b = Cmd("b");
    stack.Do(MakeGroup({a, b}), game);

    EXPECT_TRUE(game.trace.empty());
    EXPECT_EQ(game.queuedDelays, (std::vector<float>{0.5f, 0.0f}));
    // The executed flag is set when the action runs, not when it is queued, so b is still
    // unexecuted after a's turn.
    game.RunNext();
    EXPECT_TRUE(a->HasExecuted());
    EXPECT_FALSE(b->HasExecuted());
    game.RunNext();
    EXPECT_EQ(game.trace, (QueueTrace{"do a", "do b"}));
    EXPECT_TRUE(stack.UndoStack().back()->HaveAllCommandsExecuted());
}

TEST_F(CommandQueueTest, ExecutedCommandsAreRedoneAtOnceAndTheRestQueued) {
    // A save taken while the group's second command was still queued.
    auto group = MakeGroup({Cmd("a", true), Cmd("b")});
    stack.Do(group, game);

    EXPECT_EQ(game.trace, (QueueTrace{"redo a"}));
    ASSERT_EQ(game.queue.size(), 1u);
    game.RunAll();
    EXPECT_EQ(game.trace, (QueueTrace{"redo a", "do b"}));
}

// The save hangs on the last queued command: after two of the three actions the count is still 0,
// and the third brings it to 1.
TEST_F(CommandQueueTest, SaveGroupSavesOnceAfterItsLastQueuedCommand) {
    auto group = MakeGroup({Cmd("a"), Cmd("b"), Cmd("c")}, std::vector<std::string>{"save"});
    stack.Do(group, game);
    game.RunNext();
    game.RunNext();
    EXPECT_EQ(game.saves, 0);
    game.RunNext();
    EXPECT_EQ(game.saves, 1);

    // Done again with everything executed (redo, replay): no queued action, no save.
    stack.Undo(game);
    stack.Redo(game);
    EXPECT_TRUE(game.queue.empty());
    Stack replayed;
    replayed.Do(group, game);
    EXPECT_EQ(game.saves, 1);
}

TEST_F(CommandQueueTest, GroupsNotTaggedSaveNeverSave) {
    // "Save" with a capital is among the cases because a tag has to match exactly.
    const std::vector<std::optional<std::vector<std::string>>> tagCases = {
        std::nullopt, std::vector<std::string>{}, std::vector<std::string>{"undo_point"},
        std::vector<std::string>{"Save"}};
    for (const auto& tags : tagCases) {
        stack.Do(MakeGroup({Cmd("a"), Cmd("b")}, tags), game);
        game.RunAll();
    }
    EXPECT_EQ(game.saves, 0);
}

TEST_F(CommandQueueTest, HasTagNeedsAnExactTag) {
    EXPECT_FALSE(MakeGroup({})->HasTag("save"));
    const auto tagged = MakeGroup({}, std::vector<std::string>{"undo_point", "save"});
    EXPECT_TRUE(tagged->HasTag("save"));
    EXPECT_TRUE(tagged->HasTag("undo_point"));
    EXPECT_FALSE(tagged->HasTag("undo"));
    EXPECT_TRUE(MakeGroup({})->HaveAllCommandsExecuted());
}

TEST_F(CommandQueueTest, UndoThenRedoRestoresTheGroup) {
    auto first = MakeGroup({Cmd("a"), Cmd("b")});
    stack.Do(first, game);
    game.RunAll();
    game.trace.clear();

    stack.Undo(game);
    // Undo goes backwards through the group, so each command finds the state it left behind.
    EXPECT_EQ(game.trace, (QueueTrace{"undo b", "undo a"}));
    EXPECT_TRUE(stack.UndoStack().empty());
    ASSERT_EQ(stack.RedoStack().size(), 1u);

    stack.Redo(game);
    EXPECT_EQ(game.trace, (QueueTrace{"undo b", "undo a", "redo a", "redo b"}));
    ASSERT_EQ(stack.UndoStack().size(), 1u);
    EXPECT_EQ(stack.UndoStack().back(), first);
    EXPECT_TRUE(stack.RedoStack().empty());
    EXPECT_TRUE(game.queue.empty());
}

TEST_F(CommandQueueTest, UndoAndRedoOnEmptyStacksDoNothing) {
    stack.Undo(game);
    stack.Redo(game);
    EXPECT_TRUE(game.trace.empty());
    EXPECT_TRUE(stack.UndoStack().empty());
    EXPECT_TRUE(stack.RedoStack().empty());
}

TEST_F(CommandQueueTest, UndoOfAHalfRunGroupUndoesOnlyWhatRan) {
    auto a = Cmd("a");
    auto b = Cmd("b");
    stack.Do(MakeGroup({a, b}, std::vector<std::string>{"save"}), game);
    game.RunNext();

    stack.Undo(game);
    EXPECT_EQ(game.trace, (QueueTrace{"do a", "undo a"}));
    // The flag survives the undo, which lets a later redo repeat a at once instead of queueing it
    // as new.
    EXPECT_TRUE(a->HasExecuted());
    EXPECT_EQ(game.queue.size(), 1u);  // the queue is not the stack's to touch
}

TEST_F(CommandQueueTest, ActionLeftQueuedByAnUndoNeverRuns) {
    auto b = Cmd("b");
    stack.Do(MakeGroup({Cmd("a"), b}, std::vector<std::string>{"save"}), game);
    game.RunNext();
    stack.Undo(game);

    // The action for b is still queued and does get called, but it must do nothing, since its
    // group has been undone. The save that hangs on it is dropped as well.
    game.RunAll();
    EXPECT_EQ(game.trace, (QueueTrace{"do a", "undo a"}));
    EXPECT_FALSE(b->HasExecuted());
    EXPECT_EQ(game.saves, 0);
}

TEST_F(CommandQueueTest, RedoQueuesAFreshActionAndTheStaleOneStaysInert) {
    stack.Do(MakeGroup({Cmd("a"), Cmd("b")}, std::vector<std::string>{"save"}), game);
    game.RunNext();
    stack.Undo(game);
    stack.Redo(game);
    EXPECT_EQ(game.queue.size(), 2u);  // the stale action, then the fresh one

    // Both actions for b are called and only the fresh one may act; otherwise the trace would hold
    // "do b" twice.
    game.RunAll();
    EXPECT_EQ(game.trace, (QueueTrace{"do a", "undo a", "redo a", "do b"}));
    EXPECT_EQ(game.saves, 1);
}

TEST_F(CommandQueueTest, RestartedGroupRunsEachCommandOnce) {
    // The undo power-up: undo, clear the executed flags, do the group anew.
    auto a = Cmd("a");
    auto group = MakeGroup({a, Cmd("b")});
    stack.Do(group, game);
    game.RunNext();
    stack.Undo(game);
    // With its flag still set, a would be redone at once and traced as "redo a" instead of being
    // queued as new.
    for (const auto& command : group->Commands()) {
        command->SetHasExecuted(false);
    }
    stack.Do(group, game);

    // The queue now holds the old action of b, then new ones for a and b. If doing the group again
    // revived the old one, b would run before a.
    game.RunAll();
    EXPECT_EQ(game.trace, (QueueTrace{"do a", "undo a", "do a", "do b"}));
}

TEST_F(CommandQueueTest, NewGroupEmptiesTheRedoStack) {
    stack.Do(MakeGroup({Cmd("a")}), game);
    stack.Do(MakeGroup({Cmd("b")}), game);
    game.RunAll();
    stack.Undo(game);
    stack.Undo(game);
    ASSERT_EQ(stack.RedoStack().size(), 2u);

    // Once c has been done, the undone groups no longer follow from the current state, so they are
    // dropped and the Redo below finds nothing.
    stack.Do(MakeGroup({Cmd("c")}), game);
    EXPECT_TRUE(stack.RedoStack().empty());
    EXPECT_EQ(stack.UndoStack().size(), 1u);
    stack.Redo(game);
    EXPECT_EQ(stack.UndoStack().size(), 1u);
}

TEST_F(CommandQueueTest, GroupsAddedWhileQueuedRunBehindTheEarlierGroup) {
    auto inner = MakeGroup({Cmd("inner")});
    auto outerFirst = Cmd("outer 1");
    // By the time inner is added, outer 2 is already waiting in the queue, so inner runs third
    // although its group is the newest.
    outerFirst->onDo = [&](FakeGame& g) { stack.Do(inner, g); };
    stack.Do(MakeGroup({outerFirst, Cmd("outer 2")}), game);

    game.RunAll();
    EXPECT_EQ(game.trace, (QueueTrace{"do outer 1", "do outer 2", "do inner"}));
    EXPECT_EQ(stack.UndoStack().back(), inner);
}

TEST_F(CommandQueueTest, RunningAtOnceNestsAddedGroupsInsideTheCommand) {
    game.runEverythingAtOnce = true;
    auto outerFirst = Cmd("outer 1");
    // The inner group runs to its end inside outer 1, before outer 2 starts. It carries no tag, so
    // the single save belongs to the outer group.
    outerFirst->onDo = [&](FakeGame& g) { stack.Do(MakeGroup({Cmd("inner")}), g); };
    stack.Do(MakeGroup({outerFirst, Cmd("outer 2")}, std::vector<std::string>{"save"}), game);

    EXPECT_EQ(game.trace, (QueueTrace{"do outer 1", "do inner", "do outer 2"}));
    EXPECT_EQ(game.saves, 1);
}

// A group run by a game that runs everything at once must do exactly what
// the same game's immediate actions would: same order, same nesting, same
// save, an undo from inside a command alike.
TEST_F(CommandQueueTest, GroupsRunAtOnceMatchActionsRunAtOnce) {
    struct Outcome {
        QueueTrace trace;
        int saves = 0;
        int actionsAdded = 0;
        int actionsStartedAtOnce = 0;
    };
    enum class Scenario { NestedGroup, UndoneFromInside, HalfRedone };
    // Plays one scenario on a fresh game and stack. Exactly one of the two switches is on, so two
    // runs of a scenario differ only in how the commands get started.
    auto play = [](Scenario scenario, bool groupsRunAtOnce) {
        FakeGame g;
        g.runEverythingAtOnce = !groupsRunAtOnce;
        g.groupsRunAtOnce = groupsRunAtOnce;
        Stack s;
        const std::vector<std::string> save{"save"};
        switch (scenario) {
            case Scenario::NestedGroup: {
                auto first = Cmd("outer 1");
                first->onDo = [&s](FakeGame& game) { s.Do(MakeGroup({Cmd("inner")}), game); };
                s.Do(MakeGroup({first, Cmd("outer 2")}, save), g);
                break;
            }
            case Scenario::UndoneFromInside: {
                // The second command still runs: it starts after the undo.
                auto first = Cmd("a");
                first->onDo = [&s](FakeGame& game) { s.Undo(game); };
                s.Do(MakeGroup({first, Cmd("b")}, save), g);
                break;
            }
            case Scenario::HalfRedone:
                s.Do(MakeGroup({Cmd("a", true), Cmd("b"), Cmd("c")}, save), g);
                break;
        }
        return Outcome{g.trace, g.saves, g.actionsAdded, g.actionsStartedAtOnce};
    };
    for (const Scenario scenario :
         {Scenario::NestedGroup, Scenario::UndoneFromInside, Scenario::HalfRedone}) {
        // A failure names its scenario by enum value: 0 is NestedGroup, 1 is UndoneFromInside and
        // 2 is HalfRedone.
        SCOPED_TRACE(static_cast<int>(scenario));
        const Outcome byActions = play(scenario, false);
        const Outcome byGroups = play(scenario, true);
        EXPECT_EQ(byGroups.trace, byActions.trace);
        EXPECT_EQ(byGroups.saves, byActions.saves);
        // Every action the immediate path built is one the groups only counted.
        EXPECT_EQ(byGroups.actionsAdded, 0);
        EXPECT_EQ(byGroups.actionsStartedAtOnce, byActions.actionsAdded);
    }
}

TEST_F(CommandQueueTest, EndedGameRunsNoNewCommandAtOnce) {
    game.groupsRunAtOnce = true;
    game.ended = true;
    auto b = Cmd("b");
    // The redo of a does not depend on the game's consent, while b needs StartActionAtOnce, which
    // returns false once ended is set.
    stack.Do(MakeGroup({Cmd("a", true), b}, std::vector<std::string>{"save"}), game);

    // As with actions: what ran before repeats, nothing new starts or saves.
    EXPECT_EQ(game.trace, (QueueTrace{"redo a"}));
    EXPECT_FALSE(b->HasExecuted());
    EXPECT_EQ(game.saves, 0);
    EXPECT_EQ(game.actionsStartedAtOnce, 0);
}

TEST_F(CommandQueueTest, SavedOrderReplaysToTheSameUndoStack) {
    auto g1 = MakeGroup({Cmd("1")});
    auto g2 = MakeGroup({Cmd("2")});
    auto g3 = MakeGroup({Cmd("3")});
    for (const auto& group : {g1, g2, g3}) {
        stack.Do(group, game);
    }
    game.RunAll();
    EXPECT_EQ(stack.GroupsForSave(), (std::vector<std::shared_ptr<Group>>{g3, g2, g1}));

    Stack resumed;
    // The saved list has the newest group first and Replay works from its back: g3, g2, g1 is done
    // as g1, g2, g3, which rebuilds the stack with g3 at the back.
    resumed.Replay(stack.GroupsForSave(), game);
    EXPECT_EQ(resumed.UndoStack(), stack.UndoStack());

    // An undone group follows the undo part, so a replay does it first.
    stack.Undo(game);
    EXPECT_EQ(stack.GroupsForSave(), (std::vector<std::shared_ptr<Group>>{g2, g1, g3}));
    Stack withRedo;
    withRedo.Replay(stack.GroupsForSave(), game);
    // Taken from the back, g2, g1, g3 is done as g3, g1, g2, so the group that had been undone
    // ends up at the bottom of the new undo stack.
    EXPECT_EQ(withRedo.UndoStack(), (std::vector<std::shared_ptr<Group>>{g3, g1, g2}));
}

}  // namespace
