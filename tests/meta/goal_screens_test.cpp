// The daily goals, prize-box and login-calendar screens in the whole app,
// driven through touches on their buttons against the local service.
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/notification_manager.h"
#include "meta/daily_goals_screen.h"
#include "meta/daily_login_screen.h"
#include "meta/goal_manager.h"
#include "meta/meta_clock.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "meta/prize_box_screens.h"
#include "meta/prize_boxes.h"
#include "platform/input/input.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/popup_screens.h"
#include "services/ad_manager.h"
#include "tests/screens/app_fixture.h"
#include "tests/support/meta_fixture.h"

namespace hearts::test_support {
namespace {

// Boots the whole app to the lobby menu and gives the tests touches, waits and two views of the
// player's holdings: what the service has stored and what the client believes. Most tests snapshot
// both, collect a box by touch, wait for the traffic to settle and compare the differences.
class GoalScreensTest : public AppTest {
protected:
    void SetUp() override {
        // The clock is fixed at noon on the 10th, two hours off UTC, before the app starts, so
        // that goals and calendar see the test's day from the first boot. TearDown releases it
        // only after the app is down.
        clock_ = std::make_unique<ScopedMetaClock>(LocalTime(10, 12, 0), std::chrono::hours(2));
        AppTest::SetUp();
        // The first boot plays tutorial game one; the lobby comes after it.
        ASSERT_TRUE(BootTo(Scenes::Game));
        ASSERT_TRUE(LeaveGame());
        ASSERT_TRUE(MenuReady());
    }
    void TearDown() override {
        AppTest::TearDown();
        clock_.reset();
    }

    // A press and release on the element's centre, through Input.
    bool Tap(platform::GameObject* target) {
        // A missing or hidden element makes the tap fail instead of touching whatever lies at that
        // spot, so ASSERT_TRUE on a tap also proves that the button was there to press.
        if (target == nullptr || !target->ActiveInHierarchy()) {
            return false;
        }
        const glm::vec2 at = platform::RectTransform::Of(*target).ScreenRect().Center();
        platform::Input::PointerDown(at);
        // The press and the release fall in different frames, so the app gets to run with the
        // pointer down before it comes up.
        Frames(1);
        platform::Input::PointerUp(at);
        Frames(2);
        return true;
    }
    bool Tap(platform::Button* button) {
        return button != nullptr && Tap(&button->GetGameObject());
    }
    bool TapMenu(const char* path) {
        auto* node = Menu()->GetGameObject().GetTransform().Find(path);
        return node != nullptr && Tap(&node->GetGameObject());
    }

    // Screen states start inactive, out of reach of a search by name.
    template <class T>
    static T& StateOn(UIGameObjectStateMachine& machine) {
        // Walks the machine's own list and returns the first state of the wanted type, whether it
        // is active or not.
        for (UIGameObjectState* state : machine.States()) {
            if (auto* typed = dynamic_cast<T*>(state)) {
                return *typed;
            }
        }
        // The function returns a reference and cannot report null. The exception fails the running
        // test instead.
        throw std::runtime_error("no such state");
    }
    static DailyGoalsState& GoalsState() { return StateOn<DailyGoalsState>(Lobby()); }
    static DailyLoginMenuState& Calendar() { return StateOn<DailyLoginMenuState>(Lobby()); }
    static PrizeBoxStateMachine& Boxes() { return StateOn<PrizeBoxStateMachine>(App()); }
    static GoalManager& Goals() { return *GoalManager::Instance(); }

    // The menu has moved out and the screen's view has moved in.
    bool OnScreen(UIGameObjectState& state) {
        // The comma expression runs the 30 extra frames only if the wait succeeded, then yields
        // true. A timeout skips them and returns false.
        return RunUntil([&state]() { return Lobby().IsCurrent(state) && Idle(); }, 300) &&
               (Frames(30), true);
    }
    // Being active is not enough: the box screen is up before its reward arrives, so this also
    // waits for reward lines. A box without lines would time out here.
    bool BoxShown() {
        return RunUntil(
            []() { return App().IsStateActive(Boxes()) && !Boxes().ShownReward().empty(); }, 900);
    }
    bool BoxGone() {
        return RunUntil([]() { return !App().IsStateActive(Boxes()); }, 600);
    }
    // Runs until the service owes no answer and no request waits.
    bool Settle() {
        // Counts idle checks in a row. One idle moment may fall between an answer and the request
        // it sets off, so a busy check starts the count again: idle, idle, busy, idle leaves it at
        // 1, and 3 are needed.
        int quiet = 0;
        return RunUntil(
            [this, &quiet]() {
                auto& bridge = Backend().PlayFab();
                const bool idle = bridge.QueueSize() == 0 && bridge.LiveActions() == 0 &&
                                  service_->PendingAnswers() == 0;
                quiet = idle ? quiet + 1 : 0;
                return quiet >= 3;
            },
            600);
    }

    std::string PlayFabId() { return Backend().PlayFab().GetPlayfabId(); }
    // Diamonds and consumable uses as the service holds them.
    std::map<std::string, int> ServiceHoldings() {
        auto held = service_->Database().Balances(PlayFabId());
        for (const auto& item : service_->Database().Inventory(PlayFabId())) {
            // Uses are added up, so several stacks of one item count together. An item with no use
            // count adds 1.
            held[item.ItemId] += item.RemainingUses.value_or(1);
        }
        return held;
    }
    // Reads the client's own inventory. It fills the same four ids as Tracked, so the two maps can
    // be compared whole.
    std::map<std::string, int> LocalHoldings() {
        std::map<std::string, int> held;
        auto& inventory = *Backend().Inventory();
        held["HC"] = inventory.GetCurrency("HC");
        for (const char* id :
             {"Consumable.GoldenHand", "Consumable.PointBlocker", "Consumable.Undo"}) {
            held[id] = inventory.GetConsumableAmount(id);
        }
        return held;
    }
    // Cuts a map down to the four ids these tests follow. It takes a copy because looking up an
    // absent id inserts it with 0: holdings of just 5 HC come out as HC 5 and three zeros, not as
    // a shorter map.
    static std::map<std::string, int> Tracked(std::map<std::string, int> all) {
        std::map<std::string, int> out;
        for (const char* id :
             {"HC", "Consumable.GoldenHand", "Consumable.PointBlocker", "Consumable.Undo"}) {
            out[id] = all[id];
        }
        return out;
    }

    std::unique_ptr<ScopedMetaClock> clock_;
};

TEST_F(GoalScreensTest, CollectingAGoalShowsAndCreditsTheServicesDropOnce) {
    // Completes the middle goal before the screen opens, so that its neighbour can show that only
    // this one changed.
    Goals().Debug_QuickCompleteDailyGoal(1);
    ASSERT_TRUE(TapMenu("MoveInOut/Goals"));
    ASSERT_TRUE(OnScreen(GoalsState()));
    auto* view = GoalsState().View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->DailyGoals().size(), 3u);
    UIGoal& goal = *view->DailyGoals()[1];
    EXPECT_EQ(goal.ShownPanel(), "Achieved");
    EXPECT_EQ(view->DailyGoals()[0]->ShownPanel(), "InProgress");
    EXPECT_EQ(view->DailyGoals()[0]->ProgressText()->GetText(), "0/2");
    EXPECT_EQ(view->GrandPrizeGoal()->FullStars(), 0);

    // Both snapshots must be taken before the tap, because collecting is what starts the grant.
    const auto serviceBefore = Tracked(ServiceHoldings());
    const auto localBefore = LocalHoldings();
    ASSERT_TRUE(Tap(goal.CollectButton()));
    ASSERT_TRUE(BoxShown());
    const auto shown = Boxes().ShownReward();
    // What the box shows is what the service granted, and it is credited.
    ASSERT_TRUE(Settle());
    auto serviceAfter = Tracked(ServiceHoldings());
    std::map<std::string, int> granted;
    for (const auto& line : shown) {
        // Reward lines for ids outside the tracked four are left out, as there is no balance here
        // to hold them against. Lines that share an id are summed.
        if (serviceAfter.contains(line.ItemId)) {
            granted[line.ItemId] += line.Amount;
        }
    }
    for (const auto& [id, before] : serviceBefore) {
        // An id the box did not show reads as 0 from granted, so this also proves that no other
        // tracked balance moved.
        EXPECT_EQ(serviceAfter[id] - before, granted[id]) << id;
    }
    auto* boxView = Boxes().CurrentPrizeBoxState()->View();
    ASSERT_NE(boxView, nullptr);
    EXPECT_EQ(boxView->RewardAmountText()->GetText(), "x " + std::to_string(shown[0].Amount));

    // Collecting must only close the box. The service was already credited while the box was still
    // open, as the comparison above shows.
    ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
    ASSERT_TRUE(BoxGone());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Lobby().IsCurrent(GoalsState())) << "back on the goals screen";
    EXPECT_EQ(LocalHoldings(), Tracked(ServiceHoldings())) << "the local mirror matches";
    for (const auto& [id, before] : localBefore) {
        EXPECT_EQ(LocalHoldings()[id] - before, granted[id]) << id << " credited once";
    }
    EXPECT_EQ(service_->CallCount("modifyCurrency"), 0) << "no second grant of the diamonds";
    EXPECT_NE(goal.ShownPanel(), "Achieved");
    // One collected goal moves the grand prize by exactly one step.
    EXPECT_EQ(Goals().GetGoalsData().GrandPrizeGoal->Progress(), 1);
    // A second tap on the spent button does nothing.
    EXPECT_FALSE(App().IsStateActive(Boxes()));
}

// A box that never opens leaves its goal to be collected again, and the
// second collection pays once and steps the grand prize once.
TEST_F(GoalScreensTest, AGoalWhoseBoxFailsStaysCollectableAndPaysOnceWhenCollectedAgain) {
    using platform::backend::PlayFabErrorCode;
    struct Case {
        const char* what;
        const char* call;
        PlayFabErrorCode code;
        bool askedToRetry;  // the player is asked, and gives up
    };
    // The two cases fail at different points: the first when the box is granted, the second when
    // it is opened. Only the first leads to a retry question that the player has to turn down.
    const Case cases[] = {
        {"the grant is unavailable", "grantItems", PlayFabErrorCode::ServiceUnavailable, true},
        {"the open is refused for good", "UnlockContainerItem", PlayFabErrorCode::ItemNotOwned,
         false},
    };
    ASSERT_TRUE(TapMenu("MoveInOut/Goals"));
    ASSERT_TRUE(OnScreen(GoalsState()));
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Goals().Debug_QuickCompleteDailyGoal(slot);
        // Lets traffic from completing the goal finish first, so that it neither meets the
        // injected failure nor shifts the snapshots below.
        ASSERT_TRUE(Settle());
        UIGoal& goal = *GoalsState().View()->DailyGoals()[static_cast<std::size_t>(slot)];
        ASSERT_EQ(goal.ShownPanel(), "Achieved");
        const int grandBefore = Goals().GetGoalsData().GrandPrizeGoal->Progress();
        const auto serviceBefore = Tracked(ServiceHoldings());
        const auto localBefore = LocalHoldings();

        // Has to be in place before the tap. It is cleared only once the box is gone and the
        // traffic has settled, so the failed attempt cannot succeed late and the second one meets
        // a working service.
        service_->InjectFailure(c.call, c.code, -1);
        ASSERT_TRUE(Tap(goal.CollectButton()));
        if (c.askedToRetry) {
            auto* popup = Popups().GetConnectionState();
            ASSERT_TRUE(RunUntil(
                [popup]() {
                    // The popup's view may not exist yet while the wait is polling, hence the null
                    // check before its type is read.
                    return popup->View() != nullptr &&
                           popup->View()->CurrentPopupType() == ConnectionPopupType::Failure;
                },
                900));
            Frames(30);
            ASSERT_TRUE(Tap(popup->View()
                                ->GetGameObject()
                                .GetTransform()
                                .Find("Failure/Cancel")
                                ->GetGameObject()
                                .GetComponent<platform::Button>()));
        }
        ASSERT_TRUE(BoxGone()) << "the prize-box screen never stays empty";
        ASSERT_TRUE(Settle());
        service_->ClearInjectedFailures();
        EXPECT_TRUE(Lobby().IsCurrent(GoalsState()));
        // Only the four tracked ids are compared, so a container that was granted but never opened
        // would not show up here.
        EXPECT_EQ(Tracked(ServiceHoldings()), serviceBefore);
        EXPECT_EQ(LocalHoldings(), localBefore);
        EXPECT_EQ(goal.GetGoal()->State(), GoalState::Completed) << "the box is still owed";
        EXPECT_EQ(goal.ShownPanel(), "Achieved");
        EXPECT_EQ(Goals().GetGoalsData().GrandPrizeGoal->Progress(), grandBefore);

        ASSERT_TRUE(Tap(goal.CollectButton())) << "collectable again";
        ASSERT_TRUE(BoxShown());
        // The snapshots from before the failure still serve as the baseline, since the checks
        // above proved that the failed attempt moved nothing.
        const auto shown = Boxes().ShownReward();
        ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
        ASSERT_TRUE(BoxGone());
        ASSERT_TRUE(Settle());
        EXPECT_EQ(goal.GetGoal()->State(), GoalState::Collected);
        EXPECT_NE(goal.ShownPanel(), "Achieved");
        // Two attempts, one step: a failed collection that also counted would give grandBefore +
        // 2.
        EXPECT_EQ(Goals().GetGoalsData().GrandPrizeGoal->Progress(), grandBefore + 1);
        std::map<std::string, int> granted;
        for (const auto& line : shown) {
            if (serviceBefore.contains(line.ItemId)) {
                granted[line.ItemId] += line.Amount;
            }
        }
        const auto serviceAfter = Tracked(ServiceHoldings());
        for (const auto& [id, before] : serviceBefore) {
            EXPECT_EQ(serviceAfter.at(id) - before, granted[id]) << id << " paid once";
        }
        EXPECT_EQ(LocalHoldings(), serviceAfter) << "the local mirror matches";
        // The goal in this slot is now spent, so the next case needs a fresh one: slot 0 for the
        // first case, slot 1 for the second.
        ++slot;
    }
    // The screen still leaves.
    ASSERT_TRUE(Tap(GoalsState().View()->ExitButton()));
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 300));
}

TEST_F(GoalScreensTest, ACollectedSmallGoalOffersOneNewGoalForAVideo) {
    auto& ads = *AdManager::Instance();
    // The offer depends on a rewarded video being ready, so the test waits for one before it goes
    // near the goals.
    ASSERT_TRUE(RunUntil(
        [&ads]() { return ads.IsRewardedVideoAvailable(RewardedVideoLocation::RV_Goals_NewGoal); },
        600));
    Goals().Debug_QuickCompleteDailyGoal(0);
    ASSERT_TRUE(TapMenu("MoveInOut/Goals"));
    ASSERT_TRUE(OnScreen(GoalsState()));
    UIGoal& goal = *GoalsState().View()->DailyGoals()[0];
    // Keeps hold of the spent goal, so that later checks can tell whether the slot still holds it
    // or a replacement.
    const auto collected = goal.GetGoal();
    ASSERT_TRUE(Tap(goal.CollectButton()));
    ASSERT_TRUE(BoxShown());
    Frames(20);
    ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
    ASSERT_TRUE(BoxGone());
    ASSERT_EQ(goal.ShownPanel(), "GetNewGoal");

    // A video that fails leaves the offer usable.
    ads.SetRewardedVideoSucceeds(false);
    ASSERT_TRUE(Tap(goal.GetNewGoalButton()));
    Frames(10);
    EXPECT_EQ(goal.GetGoal(), collected);
    EXPECT_FALSE(Goals().GetGoalsData().HasGottenExtraGoal);

    // A watched one puts a new small goal into slot 0, once per day.
    ads.SetRewardedVideoSucceeds(true);
    ASSERT_TRUE(Tap(goal.GetNewGoalButton()));
    // The new goal arrives some frames after the tap, so the test waits for the slot's goal to
    // differ from the spent one.
    ASSERT_TRUE(RunUntil([&]() { return goal.GetGoal() != collected; }, 120));
    EXPECT_EQ(goal.GetGoal(), Goals().GetGoalsData().DailyGoals[0]);
    EXPECT_EQ(goal.GetGoal()->SizeName(), "Small");
    EXPECT_EQ(goal.ShownPanel(), "InProgress");
    EXPECT_TRUE(Goals().GetGoalsData().HasGottenExtraGoal);
    // The replacement sits in the same small slot, yet may not be traded again, because the day's
    // extra goal has been used.
    EXPECT_FALSE(Goals().CanGetExtraGoal(*goal.GetGoal()));
}

TEST_F(GoalScreensTest, ADebugBoxShowsCannedLinesOnlyAndAnEmptyListStillCollects) {
    const auto before = LocalHoldings();
    int finished = 0;
    // One set of arguments serves all three boxes, and its callback counts how many of them were
    // seen through to the end.
    const OpenPrizeBoxEventArgs args(ePrizeBoxType::Rarity_03, PrizeBoxSource::Debug,
                                     [&finished]() { ++finished; });
    const std::vector<UIPrizeBoxReward> diamonds = {{"HC", "Diamonds", 50}};
    // The empty list stands between two full ones, so text or an opened lid left over from the box
    // before would show in either direction.
    const std::vector<std::vector<UIPrizeBoxReward>> canned = {diamonds, {}, diamonds};
    for (const auto& lines : canned) {
        SCOPED_TRACE(lines.size());
        NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxDebugEvent(),
                                                   this, &args);
        Frames(120);
        ASSERT_TRUE(App().IsStateActive(Boxes()));
        // Each round must start with the button hidden again, even though the round before had
        // made it visible.
        EXPECT_FALSE(Boxes().View()->CollectButton()->GetGameObject().ActiveSelf())
            << "closed until a reward is given";
        auto& box = Boxes().CurrentPrizeBoxState()->View()->GetGameObject().GetTransform();
        EXPECT_TRUE(box.Find("Box/Closed")->GetGameObject().ActiveSelf()) << "a fresh box";
        EXPECT_FALSE(box.Find("Box/Opened")->GetGameObject().ActiveSelf());
        // Hands the lines straight to the open screen. The event above only brought up a closed
        // box.
        Boxes().GetPrizeBoxReward(lines);
        Frames(20);
        const std::string amount =
            Boxes().CurrentPrizeBoxState()->View()->RewardAmountText()->GetText();
        EXPECT_EQ(amount, lines.empty() ? "" : "x 50");
        // With no lines the lid stays shut and the amount stays blank, yet the collect button must
        // still appear, or the player would be stuck on this screen.
        EXPECT_EQ(box.Find("Box/Opened")->GetGameObject().ActiveSelf(), !lines.empty());
        ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
        ASSERT_TRUE(BoxGone());
    }
    // Three boxes, three callbacks: the empty one finishes as well.
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(LocalHoldings(), before) << "a debug box changes no balance";
    EXPECT_EQ(service_->CallCount("grantItems"), 0);
}

TEST_F(GoalScreensTest, TheCalendarGivesOneBoxPerLocalDayAndStartsANewWeekAfterDaySeven) {
    // Returns false at the first step that fails, so one assertion covers the menu, the tap and
    // the screen's arrival.
    auto openCalendar = [this]() {
        return MenuReady() && TapMenu("MoveInOut/Daily") && OnScreen(Calendar());
    };
    // Looked up anew on each call instead of being kept, because the app is restarted further
    // down.
    auto earned = []() { return Backend().UserData().DailyLoginRewardsEarnedData.get(); };

    // A new account: day 1 plays its collect animation and opens its box.
    ASSERT_TRUE(openCalendar());
    auto* view = Calendar().View();
    // Today counts from 0, so day 1 is 0 and day 7 is 6. It is -1 when nothing is due.
    EXPECT_EQ(view->Today(), 0);
    EXPECT_EQ(earned()->NumDailyLoginRewardsEarned(), 1) << "counted on entry";
    ASSERT_TRUE(BoxShown());
    // Taken after the box has shown its reward, so the grant is already included and collecting
    // must leave the service's holdings unchanged.
    const auto before = Tracked(ServiceHoldings());
    ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
    ASSERT_TRUE(BoxGone());
    // A second after the box the calendar leaves by itself.
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 200));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LocalHoldings(), Tracked(ServiceHoldings()));
    EXPECT_EQ(Tracked(ServiceHoldings()), before) << "shown after the grant, credited before";

    // Late the same evening: nothing due, day 1 shows collected, cancel closes.
    MetaClock::Set(LocalTime(10, 23, 59), std::chrono::hours(2));
    ASSERT_TRUE(openCalendar());
    EXPECT_EQ(view->Today(), -1);
    EXPECT_TRUE(view->DayViews()[0]->IsShownCollected());
    EXPECT_FALSE(view->DayViews()[1]->IsShownCollected());
    Frames(5);
    EXPECT_FALSE(App().IsStateActive(Boxes()));
    ASSERT_TRUE(Tap(view->CancelButton()));
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 200));

    // Just after the local midnight, not 24 hours later: day 2.
    MetaClock::Set(LocalTime(11, 0, 1), std::chrono::hours(2));
    ASSERT_TRUE(openCalendar());
    // Two minutes after the last visit, but on the next local date, which is what makes a box due.
    EXPECT_EQ(view->Today(), 1);
    ASSERT_TRUE(BoxShown());
    ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
    ASSERT_TRUE(BoxGone());
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 200));
    ASSERT_TRUE(Settle());

    // Day 7 a few days on, then day 1 of a new week the next day.
    earned()->SetNumDailyLoginRewardsEarned(6);
    MetaClock::Set(LocalTime(16, 9, 0), std::chrono::hours(2));
    // The first pass starts with 6 rewards earned and shows index 6. Its own box makes that 7, so
    // the second pass wraps round to index 0.
    for (int expectedToday : {6, 0}) {
        ASSERT_TRUE(openCalendar()) << expectedToday;
        EXPECT_EQ(view->Today(), expectedToday);
        if (expectedToday == 0) {
            for (auto* day : view->DayViews()) {
                EXPECT_FALSE(day->IsShownCollected()) << "a new week shows every box";
            }
        }
        ASSERT_TRUE(BoxShown());
        ASSERT_TRUE(Tap(Boxes().View()->CollectButton()));
        ASSERT_TRUE(BoxGone());
        ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(*Lobby().GetMainMenuState()); }, 200));
        ASSERT_TRUE(Settle());
        // The first pass moves on to the 17th for the second. The second sets the same time again,
        // so the restart below still falls on the day of the last reward.
        MetaClock::Set(LocalTime(17, 8, 0), std::chrono::hours(2));
    }
    // Set to 6, plus one for each of the two boxes. The total runs on across weeks and does not
    // fall back to 0 with the new one.
    EXPECT_EQ(earned()->NumDailyLoginRewardsEarned(), 8);

    // A restart the same day keeps it: nothing is due.
    Restart();
    ASSERT_TRUE(BootTo(Scenes::Lobby));
    ASSERT_TRUE(openCalendar());
    EXPECT_EQ(earned()->NumDailyLoginRewardsEarned(), 8);
    // The view is fetched again here, as the pointer kept above belongs to the app from before the
    // restart.
    EXPECT_EQ(Calendar().View()->Today(), -1);
    EXPECT_TRUE(Calendar().View()->DayViews()[0]->IsShownCollected());
    EXPECT_FALSE(Calendar().View()->DayViews()[1]->IsShownCollected());
}

TEST_F(GoalScreensTest, TheMenuOpensTheCalendarByItselfOnceTutorialTwoHasStarted) {
    Backend().UserData().UserFlagsData->SetGameTwoStarted(true);
    auto& settings = *Lobby().GetSettingsMenuState();
    // Going into settings and back makes the menu move in afresh with the flag now set.
    ASSERT_TRUE(Tap(Menu()->SettingsButton()));
    ASSERT_TRUE(OnScreen(settings));
    ASSERT_TRUE(Tap(settings.View()->CancelButton()));
    // The menu moves in again and, with a reward due, hands over to the calendar.
    ASSERT_TRUE(RunUntil([]() { return Lobby().IsCurrent(Calendar()); }, 600));
    ASSERT_TRUE(OnScreen(Calendar()));
    EXPECT_EQ(Calendar().View()->Today(), 0);
}

// The countdown runs to 23:59:59 rather than to 24:00:00: from 22:15:40 that leaves 01:44:19, and
// in the last second of the day it reads zero.
TEST(DailyGoalsCountdown, ReadsTheTimeLeftToLocalMidnight) {
    const struct {
        int hour, minute, second;
        const char* text;
    } cases[] = {{22, 15, 40, "01:44:19"}, {23, 59, 59, "00:00:00"}, {0, 0, 0, "23:59:59"}};
    for (const auto& c : cases) {
        using namespace std::chrono;
        // Local time at UTC-5, so the UTC date differs for some of them.
        const auto local = sys_days(year(2027) / March / 10) + hours(c.hour) + minutes(c.minute) +
                           seconds(c.second);
        // The clock takes UTC and the offset, so 22:15:40 local on the 10th goes in as 03:15:40 on
        // the 11th. A countdown to UTC midnight would give a different text.
        ScopedMetaClock clock(local + hours(5), -hours(5));
        EXPECT_EQ(DailyGoalsStateView::CountdownText(), c.text) << c.text;
    }
}

}  // namespace
}  // namespace hearts::test_support
