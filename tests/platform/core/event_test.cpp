// Multicast events: listeners run in registration order on a copy of the
// list, so changes made while an event runs take effect from the next call,
// except that a listener whose subscription went away is never called.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/event.h"

namespace {

using platform::Event;
using platform::Subscription;

// Short lists are copied differently from long ones; each size must behave
// the same.
class EventSizesTest : public ::testing::TestWithParam<int> {};

TEST_P(EventSizesTest, ChangesDuringACallTakeEffectAsOnACopyOfTheList) {
    const int n = GetParam();
    Event<int> event;
    std::vector<std::string> calls;
    std::vector<Subscription> subs(static_cast<std::size_t>(n));
    Subscription added;
    for (int i = 0; i < n; ++i) {
        subs[static_cast<std::size_t>(i)] = event.Add([&, i](int value) {
            calls.push_back(std::to_string(i) + ":" + std::to_string(value));
            if (i == 0) {
                // Added now, heard from the next call on.
                added = event.Add([&](int v) { calls.push_back("new:" + std::to_string(v)); });
                if (n > 1) {
                    subs.back().Reset();  // gone: not called even in this call
                }
            }
        });
    }
    event.Invoke(7);
    std::vector<std::string> want;
    for (int i = 0; i < n - (n > 1 ? 1 : 0); ++i) {
        want.push_back(std::to_string(i) + ":7");
    }
    EXPECT_EQ(calls, want);

    calls.clear();
    added.Reset();
    event.Invoke(8);
    EXPECT_EQ(calls.size(), want.size())
        << "the listener added in the first call went with its handle";
    EXPECT_EQ(calls.front(), "0:8");
}

INSTANTIATE_TEST_SUITE_P(ListSizes, EventSizesTest, ::testing::Values(1, 2, 8, 9, 20));

TEST(EventTest, AListenerMayDestroyTheEventItRunsOn) {
    for (int n : {1, 3, 12}) {
        auto event = std::make_unique<Event<>>();
        int calls = 0;
        std::vector<Subscription> subs;
        for (int i = 0; i < n; ++i) {
            subs.push_back(event->Add([&]() {
                ++calls;
                event.reset();
            }));
        }
        event->Invoke();
        EXPECT_EQ(calls, n) << n << " listeners: the rest of the copy still runs";
    }
}

// An event makes its list on its first listener; before that, and once moved
// from, every call must still answer as an empty event does.
TEST(EventTest, EventWithoutAListYetAnswersAsEmpty) {
    struct Owner {
        void On(int) {}
    } owner;
    Event<int> never;
    Event<int> source;
    Event<int> moved(std::move(source));
    for (Event<int>* event : {&never, &source}) {
        EXPECT_FALSE(event->HasListeners());
        EXPECT_EQ(event->Count(), 0u);
        event->Invoke(1);
        EXPECT_FALSE(event->Remove(&owner, &Owner::On));
        event->Clear();
    }
    int heard = 0;
    Subscription sub = source.Add([&](int value) { heard += value; });
    source.Invoke(3);
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(source.Count(), 1u);
    sub.Reset();
    EXPECT_FALSE(source.HasListeners());
    EXPECT_FALSE(moved.HasListeners());
}

}  // namespace
