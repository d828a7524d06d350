// Registration with the collector: the request, remote variables and A/B
// cohorts, persistence across runs, the retry rule and start-up's release.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "services/analytics_manager.h"
#include "services/variable_manager.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Analytics;
using vantree::Json;

// Registration is driven end to end here: the SDK's static settings go in first,
// Analytics::Create() starts the service from them, and a VariableManager then waits for an answer
// or for a reason to stop waiting. Pump steps frames while replies come from the fixture's
// collector or failures from a closed port, and one test passes finished responses straight to the
// completion handler instead. What is checked is when the manager reports itself initialized and
// which value its static getters give, since the rest of start-up depends on both.
class RegistrationTest : public test_support::ServicesTest {
protected:
    // Initialize() is called by hand, so a test can look at the manager's state before any frame
    // has been stepped.
    VariableManager& MakeVariableManager() {
        auto& vm = platform::GameObject::Create("VariableManager").AddComponent<VariableManager>();
        vm.Initialize();
        return vm;
    }
};

TEST_F(RegistrationTest, AnswerBringsVariablesAndCohortsThatLastAcrossRuns) {
    StartCollector();
    UseCollector();
    std::vector<std::string> joined;
    auto sub = Analytics::onJoinedABTest().Add([&](const vantree::ABTestDetails& d) {
        joined.push_back(d.testName + "/" + d.cohortName);
    });
    Analytics::Create();
    auto& vm = MakeVariableManager();
    // No frame has been stepped since Create(), so the collector's answer is still to be handled.
    EXPECT_FALSE(vm.Initialized());
    EXPECT_EQ(VariableManager::GetGameEndScore(50), 50);  // nothing stored yet
    ASSERT_TRUE(Pump([&] { return vm.Initialized(); }));

    // The request: every field, in order, and the id that was stored first.
    const auto bodies = collector_->Registrations();
    ASSERT_EQ(bodies.size(), 1u);
    const Json body = Json::parse(bodies[0]);
    std::vector<std::string> keys;
    for (const auto& [k, v] : body.items()) {
        keys.push_back(k);
    }
    // This order is not alphabetical (installationId stands before bundleId), so the comparison
    // holds only while Json keeps keys in the order they were written.
    EXPECT_EQ(keys, (std::vector<std::string>{"applicationId", "installationId", "bundleId",
                                              "bundleVersion", "device", "platform", "playerId"}));
    EXPECT_EQ(body["applicationId"], "test-app");
    EXPECT_TRUE(body["playerId"].is_null());
    const std::string installation = body["installationId"];
    EXPECT_EQ(installation.size(), 36u);
    EXPECT_EQ(platform::PlayerPrefs::GetString(vantree::internal::AnalyticsService::StoredUidKey),
              installation);

    EXPECT_EQ(VariableManager::GetGameEndScore(50), 100);
    EXPECT_FLOAT_EQ(VariableManager::GetBaseXPModifier(2.0f), 1.0f);
    EXPECT_EQ(VariableManager::GetAIDifficultyPlacementTable("x"), "default");
    // Stored as Int: another type's getter answers the caller's default.
    platform::LogCapture log;
    EXPECT_EQ(Analytics::GetVariable("Game_EndScore", std::string("d")), "d");
    EXPECT_TRUE(
        log.ContainsText("Test variable type mismatch. Requested type 'String' does not "
                         "match actual type 'Int'"));
    // Comparing the whole list also catches a cohort announced twice or a second test joined by
    // mistake.
    EXPECT_EQ(joined, std::vector<std::string>{"EndScore/Control"});

    // Next run, service down: the stored variables answer at once, and the
    // same installation id is sent again once it is back.
    collector_->Stop();
    Restart();
    UseCollector();
    // The fixture still holds the stopped collector, so UseCollector() filled in that collector's
    // address; the closed port is set by hand to replace it.
    vantree::AnalyticsSettings::Current().registerUrl = "http://127.0.0.1:9/dev/prod";
    Analytics::Create();
    // Nothing is pumped between Create() and these reads, so the 100 has to come from what the
    // first run saved. The 50 would show that nothing was kept.
    EXPECT_EQ(VariableManager::GetGameEndScore(50), 100);
    EXPECT_EQ(vantree::internal::AnalyticsService::service()->installationId(), installation);
}

TEST_F(RegistrationTest, RetryableFailuresWaitOneTwoFourEightSixteenThenThirtySeconds) {
    auto& collector = StartCollector();
    collector.SetFailureRate(1.0);  // every answer a 503
    UseCollector();
    // From each failed answer to the next request, on the frame clock.
    std::vector<double> sent;
    std::vector<double> failed;
    // The start of a request is recognised by its exact log text. If that message is reworded,
    // sent stays empty and the Pump below runs out of frames.
    auto hook = platform::Log::AddHook([&](platform::LogLevel, std::string_view m) {
        if (m == "AnalyticsService: initializing") {
            sent.push_back(platform::Time::GameTimeExact());
        }
    });
    auto failures = vantree::internal::AnalyticsService::OnInitializationFailed().Add(
        [&](const vantree::internal::AnalyticsError& e) {
            EXPECT_EQ(e.code, 503);
            failed.push_back(platform::Time::GameTimeExact());
        });
    Analytics::Create();
    // Eight requests enclose seven pauses. The pauses add up to 91 s on the frame clock, about 910
    // frames at a 0.1 s step, and the rest of the limit is for frames spent waiting on socket
    // answers.
    ASSERT_TRUE(Pump([&] { return sent.size() >= 8; }, 20000));
    const double expected[] = {1, 2, 4, 8, 16, 30, 30};
    for (std::size_t i = 0; i < 7; ++i) {
        // Request 0 has no pause before it, so pause i runs from failure i to request i + 1:
        // failed[0] to sent[1] should be 1 s. The tolerance is there because a pause can end only
        // on a frame.
        EXPECT_NEAR(sent[i + 1] - failed[i], expected[i], 0.15) << "pause " << i;
    }
    // Pump stops as soon as the eighth request is out, before its answer is counted.
    EXPECT_EQ(Analytics::sharedManager()->initializationFailureCount(), 7);
}

TEST_F(RegistrationTest, CollectorDownStartUpGoesOnAfterTheFallback) {
    VariableManager::FallbackSeconds = 3.0;
    UseCollector();  // no collector: a closed port, code 999 every time
    Analytics::Create();
    auto& vm = MakeVariableManager();
    // A condition that is never true makes Pump run exactly this many frames. At a 0.1 s step that
    // is 2.5 s, still short of the 3 s fallback.
    Pump([] { return false; }, 25);
    EXPECT_FALSE(vm.Initialized());
    ASSERT_TRUE(Pump([&] { return vm.Initialized(); }, 200));
    EXPECT_EQ(VariableManager::GetGameEndScore(50), 50);
    // The setting is static and ResetServiceStandIns() does not touch it, so it has to be put back
    // here for the tests that follow.
    VariableManager::FallbackSeconds = 10.0;
}

TEST_F(RegistrationTest, AnswersThatEndOrRetryRegistration) {
    using vantree::internal::AnalyticsService;
    using vantree::internal::RestResponse;
    // retried tells the two outcomes apart: true means one more counted failure and no giving up,
    // false means giving up with the count unchanged.
    struct Case {
        const char* name;
        RestResponse response;
        bool retried;
    };
    // Transport succeeds in these responses, so the outcome depends on the body alone.
    auto ok = [](std::string body) {
        RestResponse r;
        r.code = 200;
        r.json = std::move(body);
        return r;
    };
    RestResponse notFound;
    notFound.code = 404;
    notFound.isHttpError = true;
    notFound.error = "HTTP/1.1 404";
    RestResponse timedOut;
    timedOut.isNetworkError = true;
    timedOut.error = "Timeout was reached";
    const Case cases[] = {
        {"404", notFound, false},
        {"error 400 in a 200", ok(R"({"error":{"code":400,"error":"bad"}})"), false},
        {"timeout", timedOut, true},
        {"empty body", ok(""), true},
        {"not an object", ok("[1,2]"), true},
    };
    // Both final failures come before the retried ones, so a give-up state that survived Restart()
    // would make the timeout case fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        UseCollector();
        auto& analytics = Analytics::Create();
        const int before = analytics.initializationFailureCount();
        platform::LogCapture log;
        // No frame is pumped in this loop, so the handmade response is the one being judged, not a
        // result from the closed port.
        AnalyticsService::OnInitializationRequestComplete(c.response);
        EXPECT_EQ(analytics.initializationFailureCount(), before + (c.retried ? 1 : 0));
        EXPECT_EQ(Analytics::GaveUp(), !c.retried);
        EXPECT_EQ(log.ContainsText("Initialization Failed with unrecoverable error: "), !c.retried);
        if (!c.retried) {
            // Start-up is released at once, on the default variables.
            auto& vm = MakeVariableManager();
            EXPECT_TRUE(vm.Initialized());
        }
    }
}

// UseCollector() is left out on purpose: the app id stays as the fixture's reset left it, and
// Create() logs an error and leaves no shared manager.
TEST_F(RegistrationTest, NoAppIdReleasesStartUpWithDefaults) {
    platform::LogCapture log;
    Analytics::Create();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "Vantree.Analytics is missing vantreeAppIdentifier"));
    EXPECT_EQ(Analytics::sharedManager(), nullptr);
    auto& vm = MakeVariableManager();
    EXPECT_TRUE(vm.Initialized());
    EXPECT_EQ(VariableManager::GetTutorialStartScore(7), 7);
}

// Neither Analytics nor a VariableManager exists here, so the static getters have to work without
// an instance and hand back their argument.
TEST_F(RegistrationTest, NoSdkAtAllAnswersDefaults) {
    EXPECT_EQ(VariableManager::GetGameEndScore(75), 75);
    EXPECT_EQ(VariableManager::GetLocationInfo("default"), "default");
    EXPECT_TRUE(VariableManager::GetMusicMuteInitialSetting(true));
}

TEST_F(RegistrationTest, EventsBeforeTheServiceGetItsCreationTime) {
    using vantree::internal::UtcClock;
    const auto t0 = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{13};
    UtcClock::SetNowForTests(t0);
    Analytics::LogEvent("Early", Json{{"A", 1}});
    // An event logged before the service exists is held outside the queue, so the count is still
    // zero.
    EXPECT_EQ(vantree::internal::AnalyticsEventQueue::Count(), 0u);
    // The clock moves on by 6.123 s so that the two moments can be told apart: a date of
    // 13:00:00.000 would be the logging time, 13:00:06.123 is the creation time.
    UtcClock::SetNowForTests(t0 + std::chrono::milliseconds(6123));
    UseCollector();
    Analytics::Create();
    const auto& queued = vantree::internal::AnalyticsEventQueue::Queued();
    ASSERT_EQ(queued.size(), 2u);  // the early event, then SessionStart
    const Json early = Json::parse(queued[0]);
    EXPECT_EQ(early["eventName"], "Early");
    EXPECT_EQ(early["eventDate"], "2024-05-01T13:00:06.123Z");
    EXPECT_EQ(Json::parse(queued[1])["eventData"], (Json{{"SessionType", "Launch"}}));
}

TEST(BundleVersionUtilsTest, PartsAreShiftedAndAdded) {
    using vantree::BundleVersionUtils;
    // The first three parts are shifted by 48, 40 and 32 bits and the fourth is added unshifted,
    // so an earlier part outweighs the later ones.
    EXPECT_EQ(BundleVersionUtils::BundleVersionToInt("1.2.3.4"),
              (1ull << 48) + (2ull << 40) + (3ull << 32) + 4);
    EXPECT_EQ(BundleVersionUtils::BundleVersionToInt("1.2"), (1ull << 48) + (2ull << 40));
    // As text "1.10" sorts before "1.9.9"; as numbers the second part decides, 10 against 9.
    EXPECT_TRUE(BundleVersionUtils::DoesVersionMeetMinimum("1.10", "1.9.9"));
    EXPECT_THROW(BundleVersionUtils::BundleVersionToInt("1.x"), std::invalid_argument);
}

}  // namespace
}  // namespace hearts
