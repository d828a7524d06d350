// Prize boxes opened from a goal and from the login calendar, against the
// local service, and the calendar's days.
#include <gtest/gtest.h>

#include "foundation/json_logger.h"
#include "meta/daily_login_calendar.h"
#include "meta/prize_boxes.h"
#include "platform/engine/time.h"
#include "tests/support/meta_fixture.h"

namespace hearts::test_support {
namespace {

// Opens prize boxes through a PrizeBoxOpening component and checks that the client's holdings
// agree with the service's. The fixture stands in for the screen that would host the box: a posted
// event is passed to the component, whose rewards and failures are recorded for the tests to wait
// on. A box goes from request through its closed time to shown rewards, and is then collected. The
// calendar test moves MetaClock by hand to cross local days, and restarts the back end to prove
// that the record was stored.
class PrizeBoxesTest : public MetaFlowTest {
protected:
    // The back end is started before the component is made. If an assertion fails here, gtest
    // skips the test body, so no test runs with opening_ still null.
    void SetUp() override {
        MetaFlowTest::SetUp();
        ASSERT_TRUE(StartBackend());
        opening_ = &platform::GameObject::Create("PrizeBox").AddComponent<PrizeBoxOpening>();
        subs_ += opening_->OnShowReward.Add(
            [this](const std::vector<UIPrizeBoxReward>& lines) { shown_.push_back(lines); });
        subs_ += opening_->OnPrizeBoxFailed.Add([this]() { ++failed_; });
        // In place of the root screen machine: a posted box is opened.
        subs_ += NotificationManager::RegisterObserverToEvent<OpenPrizeBoxEventArgs>(
            &NotificationManager::OpenPrizeBoxEvent(), this, &PrizeBoxesTest::OnOpenPrizeBox);
    }
    // Boxes posted by a goal or the calendar join the same path as those a test requests directly.
    void OnOpenPrizeBox(const void*, const OpenPrizeBoxEventArgs& args) {
        opening_->RequestPrizeBox(args);
    }

    // Runs until the box shows its rewards, then collects it.
    bool OpenAndCollect() {
        // Taken first, so a box shown earlier in the test does not satisfy the wait. A failure
        // also ends the wait, instead of using up the whole limit.
        const std::size_t before = shown_.size();
        if (!engine().RunUntil([&]() { return shown_.size() > before || failed_ > 0; }, 400)) {
            return false;
        }
        opening_->Collect();
        return Settle();
    }

    // The client's count, to be held against ServiceUses for the same id.
    int LocalUses(const char* id) { return Inventory().GetConsumableAmount(id); }

    // Set in SetUp; the component belongs to its game object, and the fixture does not delete it.
    PrizeBoxOpening* opening_ = nullptr;
    // One entry per box shown, in order, so shown_[0] is the first box of the test.
    std::vector<std::vector<UIPrizeBoxReward>> shown_;
    int failed_ = 0;
    // Declared last, so it is destroyed before shown_ and failed_, which its handlers write to.
    platform::SubscriptionSet subs_;
};

TEST_F(PrizeBoxesTest, AGoalsBoxCreditsWhatTheServiceDroppedOnce) {
    StartGoals();
    auto goal = goals_->GetGoalsData().DailyGoals[0];
    // The goal has to be complete before Collect() can take its reward.
    goal->Debug_QuickComplete();
    goal->Collect();
    bool returned = false;
    // Posted by address and reused for all three boxes, so it has to outlive the loop; the
    // callback's flag is reset on each pass.
    const OpenPrizeBoxEventArgs args(goal->PrizeBox(), PrizeBoxSource::Goals,
                                     [&returned]() { returned = true; });
    const auto balancesBefore = ServiceBalances();
    for (int box = 0; box < 3; ++box) {
        returned = false;
        NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxEvent(), this,
                                                   &args);
        ASSERT_TRUE(OpenAndCollect());
        EXPECT_TRUE(returned) << "the requester's callback runs after collection";
        // Boxes' experience is the service's; their diamonds are mirrored.
        EXPECT_EQ(Inventory().GetCurrency("HC"), ServiceBalances().at("HC")) << "box " << box;
        for (const char* id :
             {"Consumable.GoldenHand", "Consumable.PointBlocker", "Consumable.Undo"}) {
            EXPECT_EQ(LocalUses(id), ServiceUses(id)) << id;
        }
    }
    // Counted after the third box, so a separate credit for any of them would show.
    EXPECT_EQ(service_->CallCount("modifyCurrency"), 0) << "no second credit of the box's diamonds";
    // The first box of the lowest type is the scripted one: two Undo and ten diamonds.
    ASSERT_FALSE(shown_.empty());
    EXPECT_EQ(shown_[0].front().ItemId, "Consumable.Undo");
    // A lower bound: the first box brings ten diamonds, and the two after it may add more.
    EXPECT_GE(ServiceBalances().at("HC"), balancesBefore.at("HC") + 10);
    EXPECT_EQ(backend_->UserData().PrizeBoxesGrantedData->GetNumPrizeBoxesGranted(goal->PrizeBox()),
              3);
}

TEST_F(PrizeBoxesTest, TheBoxStaysClosedForItsMinimumTime) {
    const float minimum = backend_->TitleData().PrizeBoxAwardingData->GetMinimumClosedIdleTime(
        ePrizeBoxType::Rarity_05);
    // Keeps the closed time well above the tolerances below. With a minimum of 2 seconds, for
    // example, the rewards must appear between 1.99 and 2.25 seconds.
    ASSERT_GT(minimum, 1.0f);
    // Measured in game time, which the engine's frames advance, so the speed of the machine does
    // not matter.
    const float started = platform::Time::GameTime();
    opening_->RequestPrizeBox({ePrizeBoxType::Rarity_05, PrizeBoxSource::Debug, nullptr});
    ASSERT_TRUE(engine().RunUntil([&]() { return !shown_.empty(); }, 200));
    EXPECT_GE(platform::Time::GameTime() - started, minimum - 0.01f);
    EXPECT_LT(platform::Time::GameTime() - started, minimum + 0.25f) << "opens at once after it";
}

TEST_F(PrizeBoxesTest, AFailedGrantClosesTheWholeBoxAndChangesNothing) {
    popups_.AnswerAlways(false);  // the player gives up at the retry question
    // Put in place before the request, so the grant meets the failure from the start.
    service_->InjectFailure("grantItems", platform::backend::PlayFabErrorCode::ServiceUnavailable,
                            -1);
    const auto before = ServiceBalances();
    bool returned = false;
    opening_->RequestPrizeBox(
        {ePrizeBoxType::Rarity_02, PrizeBoxSource::Login, [&returned]() { returned = true; }});
    // Waits on the failure alone, so rewards shown by mistake do not end the wait and are caught
    // below.
    ASSERT_TRUE(engine().RunUntil([this]() { return failed_ > 0; }, 400));
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(opening_->IsOpen());
    // The requester's callback belongs to collection, which a failed box does not reach.
    EXPECT_FALSE(returned);
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(ServiceBalances(), before);
    EXPECT_EQ(Inventory().GetCurrency("HC"), ServiceBalances().at("HC"));
    // Granted boxes are counted by type; a failed grant must not use one up.
    EXPECT_EQ(backend_->UserData().PrizeBoxesGrantedData->GetNumPrizeBoxesGranted(
                  ePrizeBoxType::Rarity_02),
              0);
}

TEST_F(PrizeBoxesTest, TheCalendarGivesOneBoxPerLocalDayAcrossRestarts) {
    // Used up to the first Restart(), after which the record is fetched from the back end again.
    auto& earned = *backend_->UserData().DailyLoginRewardsEarnedData;
    const auto& rewards = *backend_->TitleData().DailyLoginRewardData;
    // Day 1 of a new account: due, counted at once, its box opened.
    auto entry = DailyLoginCalendar::Enter(rewards, earned);
    ASSERT_TRUE(entry.due);
    // today counts from 0, while the earned number is a running total that already includes this
    // visit.
    EXPECT_EQ(entry.today, 0);
    EXPECT_EQ(earned.NumDailyLoginRewardsEarned(), 1);
    DailyLoginCalendar::OpenPrizeBox(this, entry.rewards[0], nullptr);
    ASSERT_TRUE(OpenAndCollect());
    EXPECT_EQ(Inventory().GetCurrency("HC"), ServiceBalances().at("HC"));

    // Later the same day: nothing due; day 1 shows collected.
    MetaClock::Set(LocalTime(10, 23, 55), std::chrono::hours(2));
    entry = DailyLoginCalendar::Enter(rewards, earned);
    EXPECT_FALSE(entry.due);
    EXPECT_EQ(entry.alreadyCollected,
              (std::vector<bool>{true, false, false, false, false, false, false}));

    // Just after the local midnight (not 24 hours later) and after a restart.
    MetaClock::Set(LocalTime(11, 0, 5), std::chrono::hours(2));
    // Lets pending work finish first, because the restarted back end has to load the count from
    // what was stored.
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Restart());
    auto* reloaded = backend_->UserData().DailyLoginRewardsEarnedData.get();
    // Still 1: the second visit on day 1 added nothing, and the first one survived the restart.
    EXPECT_EQ(reloaded->NumDailyLoginRewardsEarned(), 1);
    entry = DailyLoginCalendar::Enter(*backend_->TitleData().DailyLoginRewardData, *reloaded);
    EXPECT_TRUE(entry.due);
    EXPECT_EQ(entry.today, 1);

    // Days 3 to 7, with a skipped day in between (it does not reset the week).
    int date = 11;
    for (int d = 3; d <= 7; ++d) {
        // Days 3 and 4 fall on the 12th and 13th; day 5 skips the 14th and falls on the 15th, so
        // day 7 lands on the 17th.
        date += d == 5 ? 2 : 1;
        MetaClock::Set(LocalTime(date, 9, 0), std::chrono::hours(2));
        entry = DailyLoginCalendar::Enter(*backend_->TitleData().DailyLoginRewardData, *reloaded);
        ASSERT_TRUE(entry.due);
        EXPECT_EQ(entry.today, d - 1);
    }
    // From the 10th to the 17th inclusive is 8 days, one more than the rewards because of the
    // skipped 14th.
    EXPECT_EQ(entry.weekCompleteDays, 8) << "days from the first day's local date, inclusive";
    // Completing the week sets the first-day time to the maximum date, which marks that no week is
    // running.
    EXPECT_EQ(reloaded->FirstDayRewardEarnedTime(), DailyLoginRewardsEarnedData::MaxDate());
    entry = DailyLoginCalendar::Enter(*backend_->TitleData().DailyLoginRewardData, *reloaded);
    EXPECT_EQ(entry.alreadyCollected, std::vector<bool>(7, true)) << "a full week, today taken";

    // The next day starts a new week at day 1.
    MetaClock::Advance(std::chrono::hours(24));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Restart());
    reloaded = backend_->UserData().DailyLoginRewardsEarnedData.get();
    entry = DailyLoginCalendar::Enter(*backend_->TitleData().DailyLoginRewardData, *reloaded);
    ASSERT_TRUE(entry.due);
    EXPECT_EQ(entry.today, 0);
    EXPECT_EQ(entry.alreadyCollected, std::vector<bool>(7, false));
    // The total runs on across weeks, from 7 to 8, while the day index returns to 0.
    EXPECT_EQ(reloaded->NumDailyLoginRewardsEarned(), 8);
    // A real date has replaced the marker, so the new week is counted from this visit.
    EXPECT_NE(reloaded->FirstDayRewardEarnedTime(), DailyLoginRewardsEarnedData::MaxDate());
}

}  // namespace
}  // namespace hearts::test_support
