// Every logging operation: its event name, its ordered parameters, its value
// and which sinks receive it, checked against the recording sinks; the five
// back-end copies reach the local back-end service.
#include <gtest/gtest.h>

#include "backend/playfab_bridge.h"
#include "backend_service/backend_service.h"
#include "platform/io/log.h"
#include "services/analytics_manager.h"
#include "services/impression_tracked_event.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Json;
using AM = AnalyticsManager;

// Checks what the logging operations of AnalyticsManager hand to the social SDK, the attribution
// SDK, the event queue and the back end. SetUp brings up the queue service and both bridges and
// runs two frames, so that events reach the recorders during the logging call instead of waiting
// for an SDK. The catalogue test runs a table of calls and compares each with its expected record.
// The remaining tests cover calls that must send nothing, rounding, sessions resumed after a
// pause, and failures that must stay inside the logger.
class AnalyticsEventsTest : public test_support::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        UseCollector();
        vantree::Analytics::Create();
        platform::GameObject::Create("Facebook").AddComponent<FacebookManager>();
        platform::GameObject::Create("AppsFlyer").AddComponent<AppsFlyerManager>();
        engine().RunFrames(2);  // the social SDK is ready, attribution started
    }
    // Reads the newest envelope still in memory, so it has to be called before a flush moves the
    // queue to disk. The queue must not be empty.
    static Json LastEnvelope() {
        return Json::parse(vantree::internal::AnalyticsEventQueue::Queued().back());
    }
};

// One row of the catalogue. An empty value means the event carries no number, which differs from a
// value of 0. A null attribution means the attribution SDK must receive nothing, and backend marks
// rows that are also written to the back end.
struct EventCase {
    const char* name;
    std::function<void()> log;
    std::optional<float> value;
    Json parameters;  // null: no map
    const char* attribution = nullptr;
    bool backend = false;
};

TEST_F(AnalyticsEventsTest, CatalogueTable) {
    // The service reads its content from the shared data folder but keeps its database in this
    // test's own data folder, so the run does not write to the shared files.
    platform::backend::LocalBackendServiceSettings settings;
    settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
    settings.databasePath = dataDir_->Path() / "backend-service" / "service.db";
    // Declared before the scoped client, so it is destroyed after it and the client never refers
    // to a dead service.
    platform::backend::LocalBackendService backend(settings);
    backend.SetTitleId(backend.Content().TitleId());
    platform::backend::ScopedBackendClient scoped(backend);
    bool loggedIn = false;
    platform::backend::LoginWithCustomIDRequest login;
    login.CustomId = "analytics-events";
    // The id may not be in the database yet, so the login is allowed to create the account.
    login.CreateAccount = true;
    backend.LoginWithCustomID(
        login, [&](const platform::backend::LoginResult&) { loggedIn = true; },
        [](const platform::backend::PlayFabError&) {});
    // The error callback does nothing, so a failed login shows up here as a wait that runs out.
    ASSERT_TRUE(Pump([&] { return loggedIn; }, 50));

    // Rows pin the conversions as well as the names. A 45-character type is cut to 40, an empty
    // golden hand is sent as the text "null" and false as "FALSE". Some arguments do not become
    // parameters: in LogRoundOver(13, 4, 20, "", false, 1) the 13 is the event's value, and the 2
    // passed to LogPowerUpUsed appears nowhere in its row. LogMetaChoice puts "paris" and 2 into
    // the event name and turns its 1 into "Rewarded". Parameter order matters, because the rows
    // are compared as text.
    const std::vector<EventCase> cases = {
        {"Log_Launch_Error",
         [] { AM::LogLaunchError("ServiceUnavailable"); },
         {},
         {{"Error", "ServiceUnavailable"}}},
        {"Log_Offline_DialogShown",
         [] { AM::LogOfflineDialogShown(ConnectionPopupType::Retrying, std::string(45, 'x')); },
         {},
         {{"Trigger", "Retrying"}, {"Type", std::string(40, 'x')}}},
        {"FTUE_G1_R2_T5", [] { AM::LogFTUETurn(1, 2, 5); }, {}, nullptr},
        {"FTUE_G2R1_PassingPhaseComplete",
         [] { AM::LogFTUEPassingPhaseComplete(2, 1); },
         {},
         nullptr},
        {"FTUE_G2_R1_RoundOverDisplay", [] { AM::LogFTUERoundOverDisplay(2, 1); }, {}, nullptr},
        {"FTUE_G1_GameOver_Display",
         [] { AM::LogFTUEGameOverDisplay(1, 0, 4); },
         {},
         {{"Result", 0}, {"RoundCount", 4}}},
        {"Game_GameCreated",
         [] { AM::LogGameCreated("Paris", 4); },
         {},
         {{"Location", "Paris"}, {"Difficulty", 4}}},
        {"Game_RoundOver",
         [] { AM::LogRoundOver(13, 4, 20, "", false, 1); },
         13.0f,
         {{"Difficulty", 4},
          {"SPEarned", 20},
          {"GoldenHand", "null"},
          {"PointsBlocker", "FALSE"},
          {"Undo", 1}},
         nullptr,
         true},
        {"Game_GameOver",
         [] { AM::LogGameOver(0, 55, 4, 7); },
         0.0f,
         {{"Result", 0}, {"SPEarned", 55}, {"Rounds", 7}, {"Difficulty", 4}},
         nullptr,
         true},
        {"AI_Result", [] { AM::LogAIResult(4, 2); }, 0.000001f, {{"Difficulty", 4}}},
        {"Game_Forfeit",
         [] { AM::LogForfeit(3, 5, 4, 2); },
         3.0f,
         {{"Result", 3}, {"SPEarned", 5}, {"Rounds", 2}, {"Difficulty", 4}},
         nullptr,
         true},
        {"PowerUp_Used",
         [] { AM::LogPowerUpUsed(PowerUpType::Undo, 2); },
         {},
         {{"Type", "Undo"}},
         "PowerUp_Used"},
        {"PowerUp_GH_Result",
         [] { AM::LogPowerUpGHResult("Hearts", 17); },
         17.0f,
         {{"Type", "Hearts"}}},
        {"SpentCredits",
         [] { AM::LogSpentCredits("S1", AM::ItemType::Souvenir, 3, 40); },
         40.0f,
         {{"SKU", "S1"}, {"Item", "Souvenir"}, {"Level", 3}}},
        {"Meta_Choice_paris_2",
         [] { AM::LogMetaChoice(1, "paris", 2); },
         {},
         {{"Choice", "Rewarded"}}},
        {"Game_SouvenirUnlocked",
         [] { AM::LogSouvenirUnlocked("S1", 2, 40); },
         {},
         {{"ID", "S1"}, {"Type", "DIAMOND"}, {"Diamonds", 40}},
         nullptr,
         true},
        {"Game_XPEarned",
         [] { AM::LogXPEarned(120, 200); },
         {},
         {{"XP", 120}, {"Bonus", 200}},
         nullptr,
         true},
        {"Level_Achieved",
         [] { AM::LogLevelAchieved(5); },
         {},
         {{"Level", 5}},
         "af_level_achieved"},
        {"Game_PrizeBoxEarned",
         [] { AM::LogPrizeBoxEarned(AM::PrizeBoxSource::Goals, "Gold", "box-1"); },
         {},
         {{"Source", "Goals"}, {"Type", "Gold"}, {"Item", "box-1"}}},
        {"DailyGoal_Collected",
         [] { AM::LogDailyGoalCollected(3, 5); },
         {},
         {{"TimeCollected", "AfterMultipleGames"}}},
        {"DailyGoal_Completed",
         [] { AM::LogDailyGoalEndOfDay("G7", true); },
         100.0f,
         {{"GoalID", "G7"}}},
        {"VideoWatched", [] { AM::LogVideoWatched("NONE"); }, {}, {{"Reward", "NONE"}}},
    };
    int backendEvents = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sizes are taken anew for each row, so the checks below see just what this one call
        // added.
        const auto social = SocialSdk::Sent().size();
        const auto attribution = AttributionSdk::Sent().size();
        c.log();
        // Stops the test on a mismatch, since back() would otherwise return the event of an
        // earlier row.
        ASSERT_EQ(SocialSdk::Sent().size(), social + 1);
        const auto& sent = SocialSdk::Sent().back();
        EXPECT_EQ(sent.name, c.name);
        EXPECT_EQ(sent.value, c.value);
        EXPECT_EQ(sent.parameters.dump(), c.parameters.dump());  // order included
        const Json envelope = LastEnvelope();
        EXPECT_EQ(envelope["eventName"], c.name);
        // The envelope must carry the same parameters in the same order as the social event. A row
        // without a map is expected as null, not as an empty object.
        EXPECT_EQ(envelope["eventData"].dump(), c.parameters.dump());
        if (c.attribution != nullptr) {
            ASSERT_EQ(AttributionSdk::Sent().size(), attribution + 1);
            EXPECT_EQ(AttributionSdk::Sent().back().name, c.attribution);
        } else {
            EXPECT_EQ(AttributionSdk::Sent().size(), attribution);
        }
        backendEvents += c.backend ? 1 : 0;
    }
    // Back-end writes finish on later frames, so their number is awaited once after the loop and
    // not row by row.
    ASSERT_TRUE(Pump([&] { return backend.CallCount("WritePlayerEvent") == backendEvents; }, 50));
    // Pins the number of flagged rows, so dropping or adding a flag in the table is noticed even
    // when the service's count agrees with it. A new back-end event has to raise this number.
    EXPECT_EQ(backendEvents, 5);
}

// The refused inputs are a box from the Debug source, a box without an item, an item without an id
// and a currency gain whose last argument is empty.
TEST_F(AnalyticsEventsTest, EarlyExitsSendNothing) {
    const auto social = SocialSdk::Sent().size();
    AM::LogPrizeBoxEarned(AM::PrizeBoxSource::Debug, "Gold", "box");
    AM::LogPrizeBoxEarned(AM::PrizeBoxSource::Login, "Gold", "");
    AM::LogItemEarned("", 1, AM::ItemType::Undo);
    AM::LogCurrencyEarned("box", 5, "");
    EXPECT_EQ(SocialSdk::Sent().size(), social);
}

// Rounds to the nearest half second and drops the sign. 2.25 s is 4.5 halves, which goes to the
// even 4 and gives 2.0; 2.75 s is 5.5 halves, which goes to 6 and gives 3.0; -1.2 s gives 1.0.
TEST_F(AnalyticsEventsTest, HalfSecondsRoundHalvesToEven) {
    EXPECT_FLOAT_EQ(AM::HalfSeconds(2.25), 2.0f);
    EXPECT_FLOAT_EQ(AM::HalfSeconds(2.75), 3.0f);
    EXPECT_FLOAT_EQ(AM::HalfSeconds(-1.2), 1.0f);
}

TEST_F(AnalyticsEventsTest, ReturnAfterALongPauseStartsASession) {
    auto& am = platform::GameObject::Create("AM").AddComponent<AnalyticsManager>();
    am.Initialize();
    // Counts Resume sessions among the envelopes in memory. It is called straight after the pause
    // ends, before a flush could take them out of the queue.
    auto sessions = [] {
        int n = 0;
        for (const auto& e : vantree::internal::AnalyticsEventQueue::Queued()) {
            n += Json::parse(e)["eventData"] == Json{{"SessionType", "Resume"}} ? 1 : 0;
        }
        return n;
    };
    engine().SetPaused(false);  // no pause before: nothing
    engine().SetPaused(true);
    engine().RunFrames(6000);  // exactly 600 s
    engine().SetPaused(false);
    // The limit is exclusive: a pause of exactly 600 s does not start a session, while the 600.5 s
    // of the next 6005 frames does.
    EXPECT_EQ(sessions(), 0);
    engine().SetPaused(true);
    engine().RunFrames(6005);
    engine().SetPaused(false);
    EXPECT_EQ(sessions(), 1);
}

TEST_F(AnalyticsEventsTest, AThrowingSinkNeverReachesTheCaller) {
    // Has to exist before the two reports, because their logged exceptions are counted at the end.
    platform::LogCapture log;
    // No service login: the A/B report counts the player as new and goes on.
    AM::LogABTestStart("EndScore", "B");
    EXPECT_EQ(SocialSdk::Sent().back().parameters, (Json{{"Cohort", "B"}, {"IsNew", "NewPlayer"}}));
    // No user flags loaded: the low-balance report is dropped with a log.
    EXPECT_NO_THROW(AM::LogPowerUpLowBalance(PowerUpType::GoldenHand, 3));
    // At least two, as both reports are expected to log the failure they swallowed.
    EXPECT_GE(log.CountAtLeast(platform::LogLevel::Exception), 2u);
}

}  // namespace
}  // namespace hearts
