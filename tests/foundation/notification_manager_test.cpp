/*
 * Exercises registration, removal and posting of events through NotificationManager's static
 * functions. The fixture holds one event, a sender and three listeners that append their name and
 * payload value to a shared log, so an expected call order reads as a list of strings. Registering
 * returns a handle that the tests keep in locals, because an entry lives no longer than its
 * handles and a dropped one would silence the observer. The last two tests use the program-wide
 * events instead of the fixture's, so they compare counts relatively or let a handle's scope end
 * the subscription.
 */
#include "foundation/notification_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hearts {
namespace {

using NM = NotificationManager;

struct TestArgs {
    int value = 0;
};

using Calls = std::vector<std::string>;

// Writes into a log it does not own, so the log must outlive the listener. One listener can stand
// for several actions, since OnEvent and OnOther leave different entries.
struct Listener {
    std::string name;
    Calls* calls;
    std::function<void()> during;  // runs inside the action, for re-entrancy

    // The entry is logged before the hook runs, so a listener whose hook throws or changes
    // registrations still shows up as called. With name "a" and value 7 the entry is "a7".
    void OnEvent(const void*, const TestArgs& args) {
        calls->push_back(name + std::to_string(args.value));
        if (during) {
            during();
        }
    }
    void OnOther(const void*, const TestArgs&) { calls->push_back(name + ".other"); }
};

class NotificationManagerTest : public ::testing::Test {
protected:
    // The payload lives on this function's stack and is passed by address, which works because
    // observers are called before the post returns. The tests rely on the same thing when they
    // check the log straight afterwards.
    void Post(int value = 1) {
        const TestArgs args{value};
        NM::PostEventNotification(&event, &sender, &args);
    }

    // A new fixture is built for each test, so observer counts start from zero. Handles are locals
    // of the test body and are gone before this member is destroyed.
    NM::NotificationEvent<TestArgs> event;
    int sender = 0;
    Calls calls;
    Listener a{"a", &calls, {}};
    Listener b{"b", &calls, {}};
    Listener c{"c", &calls, {}};
};

TEST_F(NotificationManagerTest, CallsObserversInRegistrationOrderWithSenderAndPayload) {
    const void* seenSender = nullptr;
    // Registered as b, a, c so that the expected order differs from both the alphabetical and the
    // declaration order.
    auto sb = NM::RegisterObserverToEvent(&event, &b, &Listener::OnEvent);
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    // This overload takes an explicit key and a callable instead of a method. The payload type is
    // spelled out because a lambda, unlike the Action objects used further down, offers nothing to
    // deduce it from.
    auto sc = NM::RegisterObserverToEvent<TestArgs>(
        &event, &c, platform::ActionKey::Of(&c, &Listener::OnEvent),
        [&](const void* s, const TestArgs& args) {
            seenSender = s;
            calls.push_back("c" + std::to_string(args.value));
        });
    Post(7);
    EXPECT_EQ(calls, (Calls{"b7", "a7", "c7"}));
    EXPECT_EQ(seenSender, &sender);
}

TEST_F(NotificationManagerTest, SameObserverAndActionIsOneEntry) {
    auto first = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    auto second = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    // The second registration finds the pair of observer and action already present and returns
    // another handle to that entry, so one post gives one call.
    EXPECT_EQ(event.ObserverCount(), 1u);
    Post();
    EXPECT_EQ(calls, (Calls{"a1"}));

    // Both handles share the entry: dropping one keeps it.
    first.Reset();
    EXPECT_EQ(event.ObserverCount(), 1u);

    // Explicit removal drops the entry even though `second` still holds a handle to it.
    NM::RemoveObserverFromEvent(&event, &a, &Listener::OnEvent);
    calls.clear();
    Post();
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationManagerTest, DifferentActionsOrEventsAreSeparateEntries) {
    // Declared before the handles, so it is destroyed after s3, which refers to it.
    NM::NotificationEvent<TestArgs> otherEvent;
    auto s1 = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    auto s2 = NM::RegisterObserverToEvent(&event, &a, &Listener::OnOther);
    auto s3 = NM::RegisterObserverToEvent(&otherEvent, &a, &Listener::OnEvent);
    Post();
    EXPECT_EQ(calls, (Calls{"a1", "a.other"}));
    // The post went to the fixture's event only, so the entry here is checked by its count.
    EXPECT_EQ(otherEvent.ObserverCount(), 1u);
}

TEST_F(NotificationManagerTest, RemovalByActionTakesOnlyTheFirstOfTwoObservers) {
    // One action (a->OnEvent) registered by two observer objects.
    const auto key = platform::ActionKey::Of(&a, &Listener::OnEvent);
    // Both registrations carry a key made from listener a, yet the observers are b and c. An entry
    // is identified by observer and key together, so these do not merge and the count is 2.
    auto byB = NM::RegisterObserverToEvent<TestArgs>(
        &event, &b, key, [&](const void*, const TestArgs&) { calls.push_back("via b"); });
    auto byC = NM::RegisterObserverToEvent<TestArgs>(
        &event, &c, key, [&](const void*, const TestArgs&) { calls.push_back("via c"); });
    EXPECT_EQ(event.ObserverCount(), 2u);

    // Without an observer the key matches both entries, and the earliest registered one goes: "via
    // b" disappears and "via c" stays.
    NM::RemoveObserverFromEvent(&event, key);
    Post();
    EXPECT_EQ(calls, (Calls{"via c"}));
}

TEST_F(NotificationManagerTest, RemovingAnUnknownActionChangesNothing) {
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    // Two near misses: a registered observer with a method it did not register, then a registered
    // method on an observer that is not there.
    EXPECT_NO_THROW(NM::RemoveObserverFromEvent(&event, &a, &Listener::OnOther));
    EXPECT_NO_THROW(NM::RemoveObserverFromEvent(&event, &b, &Listener::OnEvent));
    Post();
    EXPECT_EQ(calls, (Calls{"a1"}));
}

TEST_F(NotificationManagerTest, MissingArgumentsAreRejectedByName) {
    // One valid registration stays in place throughout, so a rejected call that removed or
    // notified it would show in the checks at the end of the loop.
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    NM::NotificationEvent<TestArgs>* noEvent = nullptr;
    const TestArgs args{1};
    const platform::ActionKey noKey;
    const auto validKey = platform::ActionKey::Of(&b, &Listener::OnEvent);
    const NM::Action<TestArgs> noAction;
    const NM::Action<TestArgs> anAction = [&](const void*, const TestArgs&) {
        calls.push_back("lambda");
    };

    // `parameter` is the whole expected what() text, so these strings tie the test to the
    // parameter names used in the error.
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* parameter;
    };
    // Each case leaves out one argument and keeps the others valid, so the reported name can only
    // come from that one. The case without a method needs explicit template arguments, since a
    // null pointer gives no type to deduce.
    const Case cases[] = {
        {"register, no event",
         [&] { auto s = NM::RegisterObserverToEvent(noEvent, &b, &Listener::OnEvent); },
         "notificationEvent"},
        {"register, no observer",
         [&] { auto s = NM::RegisterObserverToEvent(&event, nullptr, &Listener::OnEvent); },
         "observer"},
        {"register, no method",
         [&] { auto s = NM::RegisterObserverToEvent<TestArgs, Listener>(&event, &b, nullptr); },
         "action"},
        {"register, no key",
         [&] { auto s = NM::RegisterObserverToEvent(&event, &b, noKey, anAction); }, "action"},
        {"register, no callback",
         [&] { auto s = NM::RegisterObserverToEvent(&event, &b, validKey, noAction); }, "action"},
        {"register keyed, no observer",
         [&] { auto s = NM::RegisterObserverToEvent(&event, nullptr, validKey, anAction); },
         "observer"},
        {"remove, no event", [&] { NM::RemoveObserverFromEvent(noEvent, &a, &Listener::OnEvent); },
         "notificationEvent"},
        {"remove, no key", [&] { NM::RemoveObserverFromEvent(&event, noKey); }, "action"},
        {"post, no event", [&] { NM::PostEventNotification(noEvent, &sender, &args); },
         "notificationEvent"},
        {"post, no sender", [&] { NM::PostEventNotification(&event, nullptr, &args); }, "sender"},
        {"post, no payload", [&] { NM::PostEventNotification(&event, &sender, nullptr); },
         "eventArgs"},
    };
    // The loop variable hides the fixture's listener of the same name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Returning normally is a failure too. An exception of another type is not caught here
            // and leaves the loop, failing the test at that case.
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.parameter);
        }
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(event.ObserverCount(), 1u);
    }
}

TEST_F(NotificationManagerTest, RemovalDuringAPostTakesEffectFromTheNextPost) {
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    auto sb = NM::RegisterObserverToEvent(&event, &b, &Listener::OnEvent);
    // Kept outside the hook because a handle local to it would end the new registration as soon as
    // the hook returned.
    platform::Subscription late;
    // The running post works from the observers present when it began: b is still called after
    // being removed, and c has to wait although it is already registered.
    a.during = [&] {
        NM::RemoveObserverFromEvent(&event, &a, &Listener::OnEvent);
        NM::RemoveObserverFromEvent(&event, &b, &Listener::OnEvent);
        late = NM::RegisterObserverToEvent(&event, &c, &Listener::OnEvent);
    };
    Post(1);
    EXPECT_EQ(calls, (Calls{"a1", "b1"}));

    a.during = nullptr;
    calls.clear();
    // Now only c is registered, so the earlier changes show in full.
    Post(2);
    EXPECT_EQ(calls, (Calls{"c2"}));
}

TEST_F(NotificationManagerTest, DestroyedSubscriptionIsSkippedEvenMidPost) {
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    auto sb = NM::RegisterObserverToEvent(&event, &b, &Listener::OnEvent);
    // Dropping a handle differs from removing by action: it takes effect at once, so b is skipped
    // although its turn in this post was still to come.
    a.during = [&] { sb.Reset(); };
    Post();
    EXPECT_EQ(calls, (Calls{"a1"}));
    EXPECT_EQ(event.ObserverCount(), 1u);
}

TEST_F(NotificationManagerTest, ObserverErrorEndsThePostAndReachesThePoster) {
    auto sa = NM::RegisterObserverToEvent(&event, &a, &Listener::OnEvent);
    auto sb = NM::RegisterObserverToEvent(&event, &b, &Listener::OnEvent);
    auto sc = NM::RegisterObserverToEvent(&event, &c, &Listener::OnEvent);
    // b logs itself before throwing, hence "b1" in the log. The exception passes out through the
    // post, so c is not reached.
    b.during = [] { throw std::runtime_error("observer failed"); };
    EXPECT_THROW(Post(), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a1", "b1"}));
}

TEST(NotificationManagerStaticEventsTest, GoalsRefreshedReachesObserversWhileSubscribed) {
    struct GoalsView {
        int refreshes = 0;
        void OnGoalsRefreshed(const void*, const EventArgs&) { ++refreshes; }
    } view;
    const EventArgs none;
    const int manager = 0;
    // The event is shared by the whole process, so the reference stays usable after the inner
    // scope ends.
    auto& goalsRefreshed = NM::GoalsRefreshedEvent();
    {
        // The handle dies with this block. The post inside counts and the one after it does not,
        // which gives a total of 1.
        auto subscription =
            NM::RegisterObserverToEvent(&goalsRefreshed, &view, &GoalsView::OnGoalsRefreshed);
        NM::PostEventNotification(&goalsRefreshed, &manager, &none);
    }
    NM::PostEventNotification(&goalsRefreshed, &manager, &none);
    EXPECT_EQ(view.refreshes, 1);
    // Repeated calls must return the same object, or posters and observers would miss each other.
    // Different accessors must return different ones.
    EXPECT_EQ(&NM::GoalsRefreshedEvent(), &goalsRefreshed);
    EXPECT_NE(&NM::DailyGoalADWatchedEvent(), &goalsRefreshed);
}

TEST(NotificationManagerStaticEventsTest, EventsOfIncompletePayloadsAreUsable) {
    struct Listener2 {
        // The payload is only named by reference and no object of it is built, so its definition
        // is not needed here.
        void OnGameEnd(const void*, const GameEndEventArgs&) {}
    } listener;
    const int sender = 0;
    // Measured first because other code in the process may have observers on this shared event.
    const std::size_t before = NM::GameEndEvent().ObserverCount();
    auto subscription =
        NM::RegisterObserverToEvent(&NM::GameEndEvent(), &listener, &Listener2::OnGameEnd);
    EXPECT_EQ(NM::GameEndEvent().ObserverCount(), before + 1);
    EXPECT_NE(&NM::GameEndEvent(), &NM::GameEndScoresSetEvent());
    // A null payload is refused before any observer is called, and it lets the test post without
    // constructing a payload.
    EXPECT_THROW(NM::PostEventNotification(&NM::GameEndEvent(), &sender, nullptr),
                 std::invalid_argument);
}

}  // namespace
}  // namespace hearts
