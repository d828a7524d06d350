/*
 * Drives a stack of states and checks which hooks fire, in which order, and what the stack holds
 * afterwards. Most cases are short text scripts that ScriptedMachine turns into calls on the state
 * machine. Its states write "name.hook" entries into a shared trace, which is joined into one
 * string and compared. The later tests call the machine directly to cover queries, events attached
 * to states, and states that change the stack during an update.
 */
#include "foundation/state_machine.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace hearts {
namespace {

using Trace = std::vector<std::string>;

// Keeps a reference to the trace, so the trace must be declared before the states that write to
// it. Sharing one trace is what makes the order between different states visible.
class TracingState : public State {
public:
    TracingState(std::string name, Trace& trace) : name_(std::move(name)), trace_(trace) {}

    const std::string& Name() const { return name_; }

    void OnEnter() override { Record("enter"); }
    void OnEnabled() override { Record("enabled"); }
    void OnUpdate(float) override { Record("update"); }
    void OnDisabled() override { Record("disabled"); }
    void OnExit() override { Record("exit"); }

private:
    void Record(const char* hook) { trace_.push_back(name_ + "." + hook); }

    std::string name_;
    Trace& trace_;
};

// Puts a space between items only, so {"A", "B"} gives "A B" and an empty list gives an empty
// string.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        out += (out.empty() ? "" : " ") + item;
    }
    return out;
}

// Runs scripts like "push:A push:B pop silent update" on states A to D.
class ScriptedMachine {
public:
    // Each state is created once and reused. A script that pushes A twice passes the same pointer,
    // which the cases about already stacked states depend on.
    ScriptedMachine() {
        for (const char* name : {"A", "B", "C", "D"}) {
            states_[name] = std::make_unique<TracingState>(name, trace_);
        }
    }

    void Run(const std::string& script) {
        std::istringstream words(script);
        std::string word;
        while (words >> word) {
            // "push:A" splits into "push" and state A. Without a colon the whole word is the
            // operation and the state is null.
            const auto colon = word.find(':');
            const std::string op = word.substr(0, colon);
            // A state name outside A to D makes at() throw, so a typo in a script cannot pass as a
            // null state.
            State* arg =
                colon == std::string::npos ? nullptr : states_.at(word.substr(colon + 1)).get();
            if (op == "push") {
                machine_.PushState(arg);
            } else if (op == "pop") {
                machine_.PopState();
            } else if (op == "advance") {
                machine_.AdvanceState(arg);
            } else if (op == "remove") {
                machine_.RemoveState(arg);
            } else if (op == "unpush") {
                machine_.UnpushState();
            } else if (op == "unpop") {
                machine_.UnpopState(arg);
            } else if (op == "reset") {
                machine_.Reset();
            } else if (op == "update") {
                machine_.Update(0.016f);
            } else if (op == "silent") {
                machine_.SetSilentMode(true);
            } else if (op == "loud") {
                machine_.SetSilentMode(false);
            } else {
                // Also returns from Run, so the rest of the script is skipped.
                FAIL() << "unknown op " << word;
            }
        }
    }

    // Lists the stack from bottom to top: "A B" means that B is current.
    std::string Stack() const {
        std::vector<std::string> names;
        for (const State* state : machine_.States()) {
            // The cast holds because scripts can push only the states created by this class.
            names.push_back(static_cast<const TracingState*>(state)->Name());
        }
        return Join(names);
    }

    Trace& trace() { return trace_; }

private:
    // Members are destroyed in reverse order: the machine first, then the states it points to,
    // then the trace they write to.
    Trace trace_;
    std::map<std::string, std::unique_ptr<TracingState>> states_;
    StateMachine machine_;
};

// `setup` brings the machine into position and its hooks are discarded. The expectations cover
// `ops` alone, with the stack read at the end.
struct HookCase {
    const char* name;
    const char* setup;
    const char* ops;
    const char* expectedTrace;
    const char* expectedStack;
};

TEST(StateMachineTest, HookOrders) {
    // Enter and exit follow membership in the stack, while enabled and disabled follow being on
    // top. Removing a covered B therefore gives only "B.exit", as B was disabled when C went over
    // it. Reset pops one state at a time, so each uncovered state is enabled briefly before it
    // leaves. Unpush and unpop change the stack without hooks. Silent mode drops enabled, disabled
    // and update but keeps enter and exit, and leaving it does not make up for what was dropped.
    const HookCase cases[] = {
        {"push on empty", "", "push:A", "A.enter A.enabled", "A"},
        {"push over A", "push:A", "push:B", "A.disabled B.enter B.enabled", "A B"},
        {"push of a stacked state", "push:A push:B", "push:A", "", "A B"},
        {"pop B off A", "push:A push:B", "pop", "B.disabled B.exit A.enabled", "A"},
        {"pop last", "push:A", "pop", "A.disabled A.exit", ""},
        {"pop empty", "", "pop", "", ""},
        {"advance A to B", "push:A", "advance:B", "A.disabled A.exit B.enter B.enabled", "B"},
        {"advance on empty", "", "advance:B", "B.enter B.enabled", "B"},
        {"advance to covered", "push:A push:B", "advance:A", "", "A B"},
        {"advance to top", "push:A push:B", "advance:B", "", "A B"},
        {"remove covered", "push:A push:B push:C", "remove:B", "B.exit", "A C"},
        {"remove top", "push:A push:B", "remove:B", "B.disabled B.exit A.enabled", "A"},
        {"remove only", "push:A", "remove:A", "A.disabled A.exit", ""},
        {"remove absent", "push:A", "remove:B", "", "A"},
        {"reset three", "push:A push:B push:C", "reset",
         "C.disabled C.exit B.enabled B.disabled B.exit A.enabled A.disabled A.exit", ""},
        {"update bottom first", "push:A push:B push:C", "update", "A.update B.update C.update",
         "A B C"},
        {"unpush then unpop", "push:A push:B", "unpush unpop:B", "", "A B"},
        {"unpop stacked", "push:A push:B", "unpop:A", "", "A B"},
        {"unpush empty", "", "unpush", "", ""},
        {"silent push pop update", "", "silent push:A push:B update pop", "A.enter B.enter B.exit",
         "A"},
        {"silent advance", "push:A", "silent advance:B", "A.exit B.enter", "B"},
        {"silent remove top", "push:A push:B", "silent remove:B", "B.exit", "A"},
        {"silent reset", "push:A push:B", "silent reset", "B.exit A.exit", ""},
        {"leaving silent replays nothing", "", "silent push:A loud update", "A.enter A.update",
         "A"},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so neither the stack nor silent mode carries over.
        ScriptedMachine machine;
        machine.Run(c.setup);
        machine.trace().clear();
        machine.Run(c.ops);
        EXPECT_EQ(Join(machine.trace()), c.expectedTrace);
        EXPECT_EQ(machine.Stack(), c.expectedStack);
    }
}

TEST(StateMachineTest, QueriesSeeTheWholeStack) {
    StateMachine machine;
    State a;
    State b;
    EXPECT_EQ(machine.GetCurrentState(), nullptr);
    machine.PushState(&a);
    machine.PushState(&b);
    EXPECT_EQ(machine.GetCurrentState(), &b);
    // Active means anywhere in the stack: a is covered by b and still counts.
    EXPECT_TRUE(machine.IsStateActive(&a));
    machine.PopState();
    EXPECT_FALSE(machine.IsStateActive(&b));
}

TEST(StateMachineTest, EventsFollowTheirHookWithTheSameDeltaTime) {
    Trace trace;
    TracingState state("S", trace);
    // Holds the handles, without which the subscriptions would end at once. Declared after the
    // state, so they are released before its events are destroyed.
    platform::SubscriptionSet subscriptions;
    subscriptions += state.OnEnterEvent.Add([&] { trace.push_back("enterEvent"); });
    subscriptions += state.OnEnabledEvent.Add([&] { trace.push_back("enabledEvent"); });
    float eventDelta = 0;
    subscriptions += state.OnUpdateEvent.Add([&](float dt) {
        trace.push_back("updateEvent");
        eventDelta = dt;
    });
    subscriptions += state.OnDisabledEvent.Add([&] { trace.push_back("disabledEvent"); });
    subscriptions += state.OnExitEvent.Add([&] { trace.push_back("exitEvent"); });

    StateMachine machine;
    machine.PushState(&state);
    machine.Update(0.25f);
    machine.PopState();

    // For each step the state's own hook runs first and the event's subscribers follow.
    EXPECT_EQ(Join(trace),
              "S.enter enterEvent S.enabled enabledEvent S.update updateEvent S.disabled "
              "disabledEvent S.exit exitEvent");
    EXPECT_EQ(eventDelta, 0.25f);
}

TEST(StateMachineTest, UpdatePassFollowsChangesMadeByStates) {
    Trace trace;
    TracingState a("A", trace);
    TracingState b("B", trace);
    TracingState c("C", trace);
    StateMachine machine;

    // A pushes B from its update: B is updated later in the same pass.
    auto pushB = a.OnUpdateEvent.Add([&](float) { machine.PushState(&b); });
    machine.PushState(&a);
    // Drops the hooks from pushing A, leaving only the update pass to compare.
    trace.clear();
    machine.Update(0.1f);
    // The push happens inside A's update, so its hooks appear before the pass moves on to B, which
    // is now above A.
    EXPECT_EQ(Join(trace), "A.update A.disabled B.enter B.enabled B.update");
    // Ends the subscription so that A's next update makes no push of its own.
    pushB.Reset();

    // C pops itself from its update: the pass ends there.
    auto popSelf = c.OnUpdateEvent.Add([&](float) { machine.PopState(); });
    machine.PushState(&c);
    trace.clear();
    machine.Update(0.1f);
    // B becomes the top again and is enabled, but it had its update earlier in this pass and does
    // not get a second one.
    EXPECT_EQ(Join(trace), "A.update B.update C.update C.disabled C.exit B.enabled");
    EXPECT_EQ(machine.States().size(), 2u);
}

}  // namespace
}  // namespace hearts
