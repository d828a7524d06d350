// Goals in scripted games: what each condition kind counts, how the manager
// keeps, renews and extends the day's goals, and "Goals.json".
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "backend/playfab_inventory.h"
#include "foundation/json_logger.h"
#include "meta/goal_templates.h"
#include "meta/locations.h"
#include "meta/meta_records.h"
#include "platform/io/log.h"
#include "tests/support/meta_fixture.h"

namespace hearts::test_support {
namespace {

using platform::json::Json;

// Fixture for the goal tests. Goals can be driven in two ways: MakeGoal builds a lone goal outside
// the manager, and the StartGoals helper runs the manager with its stored file. Both need the
// running backend and game that SetUp provides.
class GoalsTest : public MetaFlowTest {
protected:
    // The base set-up comes first, then the backend, then the game. A failed ASSERT here makes
    // googletest skip the test body, so tests can use backend_ and manager_ without checking them.
    void SetUp() override {
        MetaFlowTest::SetUp();
        ASSERT_TRUE(StartBackend());
        ASSERT_TRUE(Start(Setup("Normal")));
    }

    // A goal of one template made of the given conditions, tracked by hand.
    std::shared_ptr<Goal> MakeGoal(const Json& conditions, int target = 100) {
        // The condition types must be registered before the JSON is read, because each condition
        // is built from its "$type" name. This runs on every MakeGoal call, so registering has to
        // bear repetition.
        RegisterGoalConditionTypes();
        GoalScriptableObject templ;
        platform::json::FromJson(
            Json{{"id", "T"}, {"goalText", "Do {0}"}, {"conditions", conditions}}, templ,
            platform::json::Options{true, false});
        // The template is a local that dies on return while the goal lives on with the caller. The
        // default target of 100 lies far above what the scripts reach, so a goal does not complete
        // early and stop counting.
        auto goal = templ.GenerateGoal(target, "Small", ePrizeBoxType::Rarity_01, glm::vec4(1.0f));
        goal->Initialize();
        // Counting begins here, so only moments posted after MakeGoal returns can show up in
        // Progress().
        goal->Start();
        return goal;
    }

    // Looks the pool up on each call, so it follows a test that swaps the DailyGoalsData pointer.
    // Don't keep the reference across such a swap.
    DailyGoalsData& GoalsData() { return *backend_->TitleData().DailyGoalsData; }
};

// One row of the table test: the condition's JSON, the moments to post once its goal is running,
// and the progress they must add up to. The name labels a failure.
struct ConditionCase {
    const char* name;
    Json condition;
    std::function<void(GoalsTest&)> script;
    int progress;
};

// Runs each condition kind alone in a fresh goal. In the scripts seat 0 is the player whose goals
// are counted, and the first argument of PostTrick is the seat that takes the trick. PostGame
// takes the final place counted from 0, with -1 for a quit.
TEST_F(GoalsTest, EachConditionKindCountsItsOwnMoments) {
    GameEvents& hub = manager_->GetGameEvents();
    const std::vector<ConditionCase> cases = {
        {"PlayTrick",
         {{"$type", "GoalConditionPlayTrick"}},
         [this](GoalsTest&) { this->PostTrick(0, {"2C"}), this->PostTrick(2, {"3C"}); },
         2},
        {"TakeTrick",
         {{"$type", "GoalConditionTakeTrick"}},
         [this](GoalsTest&) { this->PostTrick(0, {"2C"}), this->PostTrick(1, {"3C"}); },
         1},
        {"AvoidTrick",
         {{"$type", "GoalConditionAvoidTrick"}},
         [this](GoalsTest&) {
             // Seats 3 and 1 take a trick each, which gives 2. The last one carries no cards and
             // still counts, since this kind looks at the winner and not at the cards.
             this->PostTrick(0, {"2C"}), this->PostTrick(3, {"3C"}), this->PostTrick(1, {});
         },
         2},
        {"CollectCards three in one trick",
         {{"$type", "GoalConditionCollectCards"}, {"cardIDs", {"QS", "KS", "AS"}}},
         [this](GoalsTest&) {
             // Three of the four cards are listed, so one trick adds 3 in a single step.
             this->PostTrick(0, {"QS", "KS", "AS", "2S"});
             this->PostTrick(0, {"2C", "3C"});  // none listed: no report
             // A listed card that goes to another seat adds nothing, so the total stays at 3.
             this->PostTrick(1, {"QS"});
         },
         3},
        {"AvoidCards",
         {{"$type", "GoalConditionAvoidCards"}, {"cardIDs", {"QS"}}},
         [this](GoalsTest&) {
             // The queen counts when seat 2 takes it and not when the player does. The 2S beside
             // it is not listed, so the result is 1.
             this->PostTrick(2, {"QS", "2S"}), this->PostTrick(0, {"QS"});
         },
         1},
        {"CollectSuit",
         {{"$type", "GoalConditionCollectSuit"}, {"suitID", "H"}},
         [this](GoalsTest&) {
             // Counts cards and not tricks: two hearts give 2, the club beside them gives nothing,
             // and neither does the trick without hearts.
             this->PostTrick(0, {"2H", "3H", "2C"}), this->PostTrick(0, {"4C"});
         },
         2},
        {"AvoidSuit",
         {{"$type", "GoalConditionAvoidSuit"}, {"suitID", "H"}},
         [this](GoalsTest&) {
             // The mirror of CollectSuit: three hearts taken by seat 1 give 3, and the player's
             // own heart gives none.
             this->PostTrick(1, {"2H", "3H", "4H"}), this->PostTrick(0, {"5H"});
         },
         3},
        {"PlayRound counts the last round through the game end",
         {{"$type", "GoalConditionPlayRound"}},
         [this](GoalsTest&) {
             // Two round ends and one finished game make 3. The game end stands for its last
             // round, while the quit (-1) adds nothing.
             this->PostRound(3), this->PostRound(0), this->PostGame(1), this->PostGame(-1);
         },
         3},
        {"CollectZeroPointsInRound",
         {{"$type", "GoalConditionCollectZeroPointsInRound"}},
         [this](GoalsTest&) {
             // The round with 0 points counts and the one with 4 does not. The finished game
             // brings a last round of 0 points, so it counts; the quit has 0 points too but is
             // left out. That makes 2.
             this->PostRound(0), this->PostRound(4), this->PostGame(2, 0), this->PostGame(-1, 0);
         },
         2},
        {"PlayGame leaves out a quit",
         {{"$type", "GoalConditionPlayGame"}},
         [this](GoalsTest&) { this->PostGame(3), this->PostGame(-1), this->PostGame(0); },
         2},
        {"WinGame",
         {{"$type", "GoalConditionWinGame"}},
         [this](GoalsTest&) { this->PostGame(0), this->PostGame(1); },
         1},
        {"WinInARow: a loss starts over",
         {{"$type", "GoalConditionWinInARow"}},
         [this](GoalsTest&) {
             // Progress runs 1, 2, back to 0 on the third place, then 1, so this kind can lower a
             // goal's progress as well as raise it.
             this->PostGame(0), this->PostGame(0), this->PostGame(2), this->PostGame(0);
         },
         1},
        {"PlaceAtLeastSecond counts first and second",
         {{"$type", "GoalConditionPlaceAtLeastSecond"}},
         [this](GoalsTest&) {
             // Places 0 and 1 count, place 2 does not. The quit matters here because -1 is below
             // 1: a bare "at most 1" comparison would let it in and give 3.
             this->PostGame(0), this->PostGame(1), this->PostGame(2), this->PostGame(-1);
         },
         2},
        {"BreakHeart",
         {{"$type", "GoalConditionBreakHeart"}},
         [&hub](GoalsTest&) { hub.OnHeartsBroken.Invoke(0), hub.OnHeartsBroken.Invoke(2); },
         1},
        {"ShootTheMoon",
         {{"$type", "GoalConditionShootTheMoon"}},
         [&hub](GoalsTest&) { hub.OnShootTheMoon.Invoke(0, 1), hub.OnShootTheMoon.Invoke(3, 2); },
         1},
        {"UsePowerUp",
         {{"$type", "GoalConditionUsePowerUp"}, {"powerupID", "Undo"}},
         [this](GoalsTest&) {
             // The event carries full item names such as "Consumable.Undo", while the condition
             // names just "Undo". Only the first of the three matches.
             auto& used = this->backend_->Inventory()->OnUsedPowerUp;
             used.Invoke("Consumable.Undo");
             used.Invoke("Consumable.GoldenHand");
             used.Invoke("Consumable.Unknown");  // logged, skipped
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto goal = MakeGoal(Json::array({c.condition}));
        c.script(*this);
        EXPECT_EQ(goal->Progress(), c.progress);
        // Stopped before the next case posts its moments, so that one goal at a time is listening.
        goal->Stop();
    }
}

// The conditions of a goal are joined by "and", judged for each moment. A condition such as the
// location one counts nothing itself and only lets the other's count through or holds it back.
TEST_F(GoalsTest, AGoalCountsOnlyWhileAllItsConditionsHold) {
    // The test moves between two places, Paris and Venice, so Venice has to be unlocked besides
    // the starting set.
    backend_->UserData().UnlockedLocationsData->Add("Venice");
    auto goal = MakeGoal(Json::array(
        {{{"$type", "GoalConditionTakeTrick"}}, {{"$type", "GoalConditionAtRandomLocation"}}}));
    // The location is drawn at random, so the test reads it back instead of expecting a fixed one.
    // The cast relies on Conditions() keeping the order of the JSON array, where the location
    // condition is at index 1.
    const auto& location =
        static_cast<const GoalConditionAtRandomLocation&>(*goal->Conditions()[1]).location;
    ASSERT_FALSE(location.empty());
    EXPECT_NE(goal->Description().find(" in " + location), std::string::npos);

    locations_->SetCurrentLocationIndex(locations_->GetIndexForLocationID(location));
    PostTrick(0, {"2C"});
    locations_->SetCurrentLocationIndex(
        locations_->GetIndexForLocationID(location == "Paris" ? "Venice" : "Paris"));
    PostTrick(0, {"3C"});
    EXPECT_EQ(goal->Progress(), 1) << "the trick elsewhere does not count";

    // Two counting conditions never hold at once.
    auto both = MakeGoal(
        Json::array({{{"$type", "GoalConditionTakeTrick"}}, {{"$type", "GoalConditionPlayGame"}}}));
    // The trick satisfies only the first condition and the game end only the second. Nothing is
    // remembered from one moment to the next, so the two never add up to a step.
    PostTrick(0, {"4C"});
    PostGame(0);
    EXPECT_EQ(both->Progress(), 0);
}

// Traces a target of 4: the unlisted 2S adds 0, three listed cards bring 3, and three more bring
// 6, which completes the goal. QS and KS count both times, so cards are not ticked off once
// collected.
TEST_F(GoalsTest, AGoalCompletesAtItsTargetAndStopsCounting) {
    auto goal = MakeGoal(Json::array({{{"$type", "GoalConditionCollectCards"},
                                       {"cardIDs", {"QS", "KS", "AS", "JS"}}}}),
                         4);
    PostTrick(0, {"2S"});
    PostTrick(0, {"QS", "KS", "AS"});
    PostTrick(0, {"JS", "QS", "KS"});
    EXPECT_EQ(goal->State(), GoalState::Completed);
    EXPECT_EQ(goal->Progress(), 6) << "the step that completes may pass the target";
    PostTrick(0, {"QS"});
    EXPECT_EQ(goal->Progress(), 6);
    // A copy of one template counts on its own.
    auto other = MakeGoal(Json::array({{{"$type", "GoalConditionTakeTrick"}}}));
    auto third = MakeGoal(Json::array({{{"$type", "GoalConditionTakeTrick"}}}));
    // Stopping one goal must end its own counting and leave the other, built from equal JSON,
    // listening.
    third->Stop();
    PostTrick(0, {"2C"});
    EXPECT_EQ(other->Progress(), 1);
    EXPECT_EQ(third->Progress(), 0);
}

// Follows the manager through a first start with no stored goals, some play, the save at the end
// of the frame and a second start on the same day.
TEST_F(GoalsTest, TheFirstStartMakesTheFixedGoalsAndARestartKeepsThem) {
    auto& goals = StartGoals();
    const auto& data = goals.GetGoalsData();
    ASSERT_EQ(data.DailyGoals.size(), 3u);
    // Goal ID, target and size by slot. These are fixed for a first start and not drawn, so they
    // can be compared exactly.
    const std::vector<std::tuple<std::string, int, std::string>> expected = {
        {"G025", 2, "Small"}, {"G003", 90, "Medium"}, {"G005", 18, "Large"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(data.DailyGoals[i]->GoalID(), std::get<0>(expected[i]));
        EXPECT_EQ(data.DailyGoals[i]->Target(), std::get<1>(expected[i]));
        EXPECT_EQ(data.DailyGoals[i]->SizeName(), std::get<2>(expected[i]));
    }
    EXPECT_EQ(data.DailyGoals[0]->AnalyticsID(), "G025_Small");
    EXPECT_EQ(data.GrandPrizeGoal->GoalID(), "GrandPrizeGoal");
    EXPECT_EQ(data.GrandPrizeGoal->PrizeBox(), ePrizeBoxType::Rarity_05);
    EXPECT_EQ(data.GrandPrizeGoal->AnalyticsID(), "GrandPrizeGoal_Large");
    EXPECT_EQ(data.GamesPlayedOfTheDay, 0);
    ASSERT_TRUE(JsonLogger::FileExists(GoalManager::fileName, DataType::PersistentData));

    PostGame(2);
    PostRound(0);
    PostGame(-1);  // a quit: the rounds count, the game does not
    // Slot 0 asks for two played games. The third place counts as one and the quit does not, which
    // leaves it one short, to be completed after the restart.
    EXPECT_EQ(data.DailyGoals[0]->Progress(), 1);
    EXPECT_EQ(data.GamesPlayedOfTheDay, 1);
    EXPECT_EQ(data.RoundsPlayedOfTheDay, 1);

    // The stored form: "$type" first on every object, names for enums.
    engine().Step();  // written once at the end of the frame
    const auto stored =
        JsonLogger::GetJObject(*JsonLogger::Read(GoalManager::fileName, DataType::PersistentData));
    EXPECT_EQ(stored.begin().key(), "$type");
    EXPECT_EQ(stored["$type"], "GoalsData");
    EXPECT_EQ(stored["DailyGoals"][0]["$type"], "Goal");
    EXPECT_EQ(stored["DailyGoals"][0]["conditions"][0]["$type"], "GoalConditionPlayGame");
    EXPECT_EQ(stored["DailyGoals"][1]["conditions"][0]["suitID"], "H");
    EXPECT_EQ(stored["DailyGoals"][0]["State"], "InProgress");
    EXPECT_EQ(stored["GrandPrizeGoal"]["PrizeBox"], "Rarity_05");

    // Later the same local day (01:30 after a 01:00 start at UTC+2 works the same way).
    MetaClock::Advance(std::chrono::hours(5));
    // The second start has to pick everything up from the file. From here on the test reads
    // through "again", since "data" was taken before the restart.
    auto& again = StartGoals();
    EXPECT_EQ(again.GetGoalsData().DailyGoals[0]->GoalID(), "G025");
    EXPECT_EQ(again.GetGoalsData().DailyGoals[0]->Progress(), 1);
    EXPECT_EQ(again.GetGoalsData().GamesPlayedOfTheDay, 1);
    // The second of two games: 1 restored plus 1 new reaches the target of 2, which shows that
    // restored conditions are listening again. The goal is completed but not collected, hence one
    // reward waiting.
    PostGame(0);
    EXPECT_EQ(again.GetGoalsData().DailyGoals[0]->State(), GoalState::Completed)
        << "restored goals count again";
    EXPECT_EQ(again.GetRewardsToCollectCount(), 1);
}

TEST_F(GoalsTest, ARestartJustAfterLocalMidnightInAnEarlierTimeZoneIsTheSameDay) {
    // Local time is 01:00 on the 11th, but the UTC date is still the 10th. Comparing a UTC date
    // with a local one would see a new day at the restart half an hour later and renew the goals.
    MetaClock::Set(LocalTime(11, 1, 0), std::chrono::hours(2));  // 23:00 UTC the day before
    StartGoals();
    MetaClock::Set(LocalTime(11, 1, 30), std::chrono::hours(2));
    auto& again = StartGoals();
    // A renewal draws goals that were not on the old list, so finding G003 still in its slot shows
    // that none took place.
    EXPECT_EQ(again.GetGoalsData().DailyGoals[1]->GoalID(), "G003") << "not renewed";
}

TEST_F(GoalsTest, AnUnreadableGoalsFileGivesTheFirstGoals) {
    // The object is never closed, so it cannot be parsed. The start must then go the way of a
    // first start, with the fixed goals and zeroed counters.
    JsonLogger::Write(GoalManager::fileName, std::string_view("{\"$type\": \"GoalsData\", "),
                      DataType::PersistentData);
    platform::LogCapture log;
    auto& goals = StartGoals();
    EXPECT_EQ(goals.GetGoalsData().DailyGoals.at(0)->GoalID(), "G025");
    EXPECT_EQ(goals.GetGoalsData().RoundsPlayedOfTheDay, 0);
}

TEST_F(GoalsTest, AStoredConditionOfAnUnknownOrForeignTypeIsNotBuilt) {
    StartGoals();
    // Writes the file at once instead of waiting for the end of a frame, so the loop has a real
    // one to alter.
    goals_->FlushSave();
    // The first name is not a known type. The other two do appear as "$type" elsewhere in the
    // stored file, but they are not conditions, so a lookup by name alone would build the wrong
    // kind of object.
    for (const char* type : {"GoalConditionNoSuchKind", "GoalsData", "Goal"}) {
        SCOPED_TRACE(type);
        auto stored = *JsonLogger::Read(GoalManager::fileName, DataType::PersistentData);
        auto json = Json::parse(stored);
        json["DailyGoals"][0]["conditions"][0]["$type"] = type;
        json["DailyGoals"][0]["Progress"] = 1;
        JsonLogger::Write(GoalManager::fileName, std::string_view(json.dump()),
                          DataType::PersistentData);
        platform::LogCapture log;
        auto& goals = StartGoals();
        const auto& goal = *goals.GetGoalsData().DailyGoals.at(0);
        // Whatever conditions the goal ends up with must be non-null and of a registered condition
        // type. An empty list passes as well.
        for (const auto& condition : goal.Conditions()) {
            ASSERT_NE(condition, nullptr);
            EXPECT_TRUE(platform::json::RegisteredName<GoalCondition>(*condition).has_value());
        }
        EXPECT_GT(log.CountAtLeast(platform::LogLevel::Warning), 0u) << "reported";
    }
}

TEST_F(GoalsTest, ADayChangeWithNothingLeftToDrawKeepsTheOldGoals) {
    auto& goals = StartGoals();
    // Copies the list of shared pointers, so the later comparison checks that the very same goal
    // objects stay in their slots, not just equal ones.
    const auto old = goals.GetGoalsData().DailyGoals;
    // A pool whose only goal is already on the list: every draw comes back empty.
    auto tiny = std::make_shared<DailyGoalsData>();
    const std::string head = "h\r\nh\r\nh\r\nh\r\n";
    tiny->SetVariants({{"Default", head + "G025\tx\t1\t\t2\t2\t2"}}, {{"Default", {5, false}}},
                      {{"Default", {{"Small", 1}, {"Medium", 2}, {"Large", 3}}}},
                      {{"Default", {{"Small", "Rarity_01"}}}});
    tiny->Initialize(false);
    // Swapped in after the start, so the current goals come from the usual pool and only the
    // renewal draws from the tiny one. G025 has a target for each size, so it is held back for
    // being on the list and not for lacking a size.
    backend_->TitleData().DailyGoalsData = tiny;
    platform::LogCapture log;
    // One minute past local midnight. The step that follows is what makes the manager notice the
    // new day.
    MetaClock::Set(LocalTime(11, 0, 1), std::chrono::hours(2));
    engine().Step();
    EXPECT_TRUE(log.ContainsText("left to draw"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(goals.GetGoalsData().DailyGoals[i], nullptr);
        EXPECT_EQ(goals.GetGoalsData().DailyGoals[i], old[i]) << "slot " << i;
    }
}

TEST_F(GoalsTest, LocalMidnightRenewsTheGoalsAndKeepsCompletedOnesAsExpired) {
    // Set before the start, so that the goals belong to the 10th and two minutes are enough to
    // reach the 11th.
    MetaClock::Set(LocalTime(10, 23, 59), std::chrono::hours(2));
    auto& goals = StartGoals();
    auto& data = goals.GetGoalsData();
    goals.Debug_QuickCompleteDailyGoal(2);
    // Holding the old goals keeps them alive after the manager lets go of them, so they can still
    // be checked once they are replaced.
    const auto completed = data.DailyGoals[2];
    const auto old0 = data.DailyGoals[0];
    std::set<std::string> before;
    for (const auto& g : data.DailyGoals) {
        before.insert(g->GoalID());
    }
    struct Counter {
        int count = 0;
        void On(const void*, const EventArgs&) { ++count; }
    } refreshed;
    // Events are told apart by address. The subscription is declared after the counter it points
    // to, so at the end of the test it is destroyed first.
    const platform::Subscription watch = NotificationManager::RegisterObserverToEvent<EventArgs>(
        &NotificationManager::GoalsRefreshedEvent(), &refreshed, &Counter::On);

    MetaClock::Advance(std::chrono::minutes(2));
    engine().Step();
    // One notification for the whole renewal, not one for each replaced slot.
    EXPECT_EQ(refreshed.count, 1);
    // A completed goal whose reward is still waiting keeps its slot over midnight and is only
    // marked as expired. Slots 0 and 1 were unfinished, so they get new goals of the same size.
    EXPECT_EQ(data.DailyGoals[2], completed);
    EXPECT_TRUE(completed->IsExpired());
    for (int i : {0, 1}) {
        EXPECT_FALSE(before.contains(data.DailyGoals[i]->GoalID())) << "slot " << i;
        EXPECT_EQ(data.DailyGoals[i]->SizeName(), i == 0 ? "Small" : "Medium");
        EXPECT_EQ(data.DailyGoals[i]->Progress(), 0);
    }
    EXPECT_EQ(data.RoundsPlayedOfTheDay, 0);
    EXPECT_FALSE(data.HasGottenExtraGoal);

    // The replaced goal no longer counts; the new ones count at once.
    PostGame(0);
    // The old slot 0 goal counts played games, so it would stand at 1 here if it were still
    // listening.
    EXPECT_EQ(old0->Progress(), 0);

    // Collecting the expired goal replaces it by one of the same size.
    EXPECT_FALSE(goals.CanGetExtraGoal(*completed));
    // Collecting swaps the slot within the call, with no further engine step. A reward collected
    // late still moves the grand prize on by one.
    completed->Collect();
    EXPECT_NE(data.DailyGoals[2], completed);
    EXPECT_EQ(data.DailyGoals[2]->SizeName(), "Large");
    EXPECT_EQ(data.GrandPrizeGoal->Progress(), 1);
}

TEST_F(GoalsTest, TheGrandPrizeMovesOneStepPerCollectedGoalAndRenewsWhenCollected) {
    auto& goals = StartGoals();
    auto& data = goals.GetGoalsData();
    const int target = data.GrandPrizeGoal->Target();
    ASSERT_GT(target, 1);
    for (int i = 0; i < target; ++i) {
        auto goal = data.DailyGoals[static_cast<std::size_t>(i % 3)];
        // A collected goal stays in its slot for the rest of the day. With i = 3 the loop is back
        // at slot 0, collected at i = 0, so a new list is generated and its first goal is used.
        if (goal->State() == GoalState::Collected) {
            goals.Debug_GenerateNewGoals({{"G007", 1}});
            goal = data.DailyGoals[0];
        }
        goal->Debug_QuickComplete();
        goal->Collect();
        EXPECT_EQ(data.GrandPrizeGoal->Progress(), i + 1);
    }
    EXPECT_EQ(data.GrandPrizeGoal->State(), GoalState::Completed);
    EXPECT_EQ(goals.GetRewardsToCollectCount(), 1);
    // Keeps the old grand prize goal so that its replacement can be told from it after Collect.
    const auto grand = data.GrandPrizeGoal;
    grand->Collect();
    EXPECT_NE(data.GrandPrizeGoal, grand) << "renewed at once";
    EXPECT_EQ(data.GrandPrizeGoal->Progress(), 0);
    EXPECT_EQ(goals.GetRewardsToCollectCount(), 0);
}

TEST_F(GoalsTest, AVideoGivesOneExtraSmallGoalInSlotZeroPerDay) {
    auto& goals = StartGoals();
    auto& data = goals.GetGoalsData();
    auto small = data.DailyGoals[0];
    small->Debug_QuickComplete();
    small->Collect();
    // The small goal has to be completed and collected before an extra one is on offer.
    EXPECT_TRUE(goals.CanGetExtraGoal(*small));
    Goal* announced = nullptr;
    // The subscription must stay in scope until the event is posted, and the lambda writes to the
    // local above it.
    const platform::Subscription extra =
        goals.OnGottenExtraGoal.Add([&announced](Goal& g) { announced = &g; });
    const EventArgs none;
    NotificationManager::PostEventNotification(&NotificationManager::DailyGoalADWatchedEvent(),
                                               this, &none);
    // The replacement happens while the event is being posted. This is an ASSERT because the
    // checks below make sense only for a new goal in the slot.
    ASSERT_NE(data.DailyGoals[0], small);
    EXPECT_EQ(announced, data.DailyGoals[0].get());
    EXPECT_EQ(data.DailyGoals[0]->SizeName(), "Small");
    EXPECT_NE(data.DailyGoals[0]->GoalID(), small->GoalID());
    EXPECT_TRUE(data.HasGottenExtraGoal);
    // One extra goal is the limit for the day: the same question was answered with yes before the
    // video.
    EXPECT_FALSE(goals.CanGetExtraGoal(*small));
}

TEST_F(GoalsTest, TheGoalPoolIsReadByColumnWithMissingTargetsLeftOut) {
    DailyGoalsData data;
    const std::string head = "h\r\nh\r\nh\r\nh\r\n";
    // After four heading lines come tab-separated rows whose last columns are the targets by size.
    // The goal table is keyed "default" and the other maps "Default", and both spellings must be
    // found.
    data.SetVariants({{"default", head + "A\tx\t1\t\t10\tword\t30\r\nB\tx\t3\t\t-\t20\t-"}},
                     {{"Default", {5, true}}}, {{"Default", {{"Small", 1}, {"Large", 3}}}},
                     {{"Default", {{"Small", "Rarity_02"}, {"Large", "nonsense"}}}});
    data.Initialize(false);
    // Text that is not a number, here "word", is stored as -1 and means that the goal has no such
    // size.
    EXPECT_EQ(data.Goals()[0].Sizes, (std::vector<int>{10, -1, 30}));
    // Sizes are counted from 1, so size 2 is the second target column. A has -1 there, which
    // leaves B alone in that pool.
    EXPECT_EQ(data.GoalsOfSize(2)->size(), 1u);
    EXPECT_EQ(data.GoalsOfSize(2)->front().ID, "B");
    // A prize box name that cannot be read falls back to Rarity_01.
    EXPECT_EQ(data.DailyGoalPrizeBoxes().at("Large"), ePrizeBoxType::Rarity_01);
    EXPECT_TRUE(data.GrandPrizeGoalShouldReset());
    // Only A has a target for size 1, so excluding it empties the draw, which is reported as an
    // empty ID with -1. At size 3 A is again the only candidate, which makes the random draw
    // predictable.
    EXPECT_EQ(data.GetWeightedRandomGoal(1, {"A"}), (std::pair<std::string, int>{"", -1}));
    EXPECT_EQ(data.GetWeightedRandomGoal(3, {}).first, "A");
    // The debug lookup goes round the sizes once: -1, 20, -1 at size 3 gives 20.
    EXPECT_EQ(data.Debug_GetGoalTargetForSize("B", 3), 20);
    EXPECT_EQ(data.Debug_GetGoalTargetForSize("missing", 1), -1);

    DailyGoalsData none;
    // Rows with two target columns are accepted as long as they all have two. N has no target in
    // either, so the debug lookup must stop after one round instead of searching on.
    none.SetVariants({{"Default", head + "A\tx\t1\t\t10\t20\r\nN\tx\t1\t\t-\t-"}},
                     {{"Default", {}}}, {{"Default", {}}}, {{"Default", {}}});
    none.Initialize(false);
    EXPECT_EQ(none.Debug_GetGoalTargetForSize("N", 1), -1) << "no target anywhere ends";

    DailyGoalsData shortRow;
    shortRow.SetVariants({{"Default", head + "A\tx\t1\t\t10\t20\t30\r\nB\tx\t1\t\t10\t20"}},
                         {{"Default", {}}}, {{"Default", {}}}, {{"Default", {}}});
    // B has two target columns where A has three. Rows of unequal width are refused as a whole,
    // not filled up with -1.
    EXPECT_THROW(shortRow.Initialize(false), std::runtime_error);
}

// Checks the shipped data and not a made-up table, so an edit to the goal files can fail here
// without any change in code.
TEST_F(GoalsTest, TheAuthoredDataUsesEveryConditionKindAndFillsEachSize) {
    const auto table = GoalTableScriptableObject::Load();
    ASSERT_TRUE(table);
    std::set<std::string> kinds;
    std::set<std::string> templateIds;
    for (const auto& goal : table->goals) {
        templateIds.insert(goal.id);
        for (const auto& c : goal.conditions) {
            kinds.insert(*platform::json::RegisteredName<GoalCondition>(*c));
        }
    }
    // The sixteen kinds of the case table above plus GoalConditionAtRandomLocation. A new kind
    // needs an authored goal that uses it and a higher number here.
    EXPECT_EQ(kinds.size(), 17u);
    for (int size = 1; size <= 3; ++size) {
        const auto* pool = GoalsData().GoalsOfSize(size);
        ASSERT_TRUE(pool);
        // Goals already on the list are held back from a draw. With three daily goals, a pool of
        // four still leaves at least one.
        EXPECT_GE(pool->size(), 4u) << "size " << size;
        for (const auto& g : *pool) {
            // The pool only names goals by ID, so each ID needs a template in the goal table.
            EXPECT_TRUE(templateIds.contains(g.ID)) << g.ID;
        }
    }
}

}  // namespace
}  // namespace hearts::test_support
