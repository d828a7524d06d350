// Device information and reachability, the local A/B utility, and the
// ordering and once-only rules of the outside-SDK bridges.
#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/io/log.h"
#include "services/analytics_manager.h"
#include "services/simple_ab_test_manager.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Reachability;
using vantree::SystemInfoManager;

// Exercises the device information, the local A/B utility and the bridges to the social,
// attribution and push SDKs through their recorders. The bridges treat early calls differently:
// social events wait for the SDK and then go out in order, while an attribution event sent before
// its bridge exists is lost. The tests therefore create the bridge objects themselves, at the
// point where the order matters, instead of in a shared SetUp. Reachability is fed both by direct
// reports and by real requests to a local collector.
class DeviceAndBridgesTest : public test_support::ServicesTest {};

TEST_F(DeviceAndBridgesTest, ReachabilityReportsRaiseOnlyOnChangeAndUnknownNamesAreLogged) {
    int changes = 0;
    auto sub = SystemInfoManager::OnReachabilityChanged().Add([&] { ++changes; });
    auto& impl = SystemInfoManager::Impl();
    // The same report twice counts as one change, because the event is raised when the state
    // differs and not for every report.
    impl.onReachabilityUpdated("ReachableViaWiFi");
    impl.onReachabilityUpdated("ReachableViaWiFi");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(SystemInfoManager::IsReachable());
    platform::LogCapture log;
    // Names are matched case-sensitively. An unmatched name sets the state to Unknown instead of
    // keeping the previous one.
    impl.onReachabilityUpdated("reachableviawifi");
    EXPECT_EQ(SystemInfoManager::CurrentReachability(), Reachability::Unknown);
    EXPECT_TRUE(log.ContainsText("Unknown Reachability name: reachableviawifi"));
    EXPECT_EQ(vantree::ParseDeviceType("Tablet"), vantree::DeviceType::Tablet);
    EXPECT_EQ(vantree::ParseDeviceType("Toaster"), vantree::DeviceType::Unknown);
}

TEST_F(DeviceAndBridgesTest, ReachabilityComesFromTheServiceAddresses) {
    auto& collector = StartCollector();
    SystemInfoManager::SetAutomaticChecks(true);
    SystemInfoManager::SetCheckAddresses({collector.BaseUrl() + "/health"});
    // An address that answers is reported as WiFi on the desktop.
    ASSERT_TRUE(Pump(
        [] { return SystemInfoManager::CurrentReachability() == Reachability::ReachableViaWiFi; },
        500));
    // Once the collector is stopped the checks begin to fail. The loss gets a far larger wait
    // limit than the first success.
    collector.Stop();
    ASSERT_TRUE(
        Pump([] { return SystemInfoManager::CurrentReachability() == Reachability::NotReachable; },
             3000));
}

TEST_F(DeviceAndBridgesTest, DesktopFacts) {
    EXPECT_EQ(SystemInfoManager::Platform(), "desktop");
    EXPECT_FALSE(SystemInfoManager::DeviceModel().empty());
    EXPECT_FALSE(SystemInfoManager::CheckMinimumBundleVersion(std::nullopt));
    const auto info = vantree::Json::parse(SystemInfoManager::GetDiagnosticInfo());
    EXPECT_EQ(info.begin().key(), "bundleVersion");
    EXPECT_EQ(info["deviceType"], "Desktop");
    auto& impl = SystemInfoManager::Impl();
    engine().RunFrames(1);
    for (int i = 0; i < 11; ++i) {
        platform::Log::Error("boom " + std::to_string(i));
    }
    // The list keeps the latest ten errors. Eleven are logged, "boom 0" to "boom 10", so the
    // oldest is dropped and "boom 1" moves to the front.
    ASSERT_EQ(impl.loggedStatements().size(), 10u);
    EXPECT_NE(impl.loggedStatements().front().find("boom 1"), std::string::npos);
}

TEST_F(DeviceAndBridgesTest, LocalCohortsAreDrawnOnceAndKept) {
    platform::Random::InitState(5);
    const std::vector<std::string> cohorts{"A", "B", "C"};
    const int first = SimpleABTestManager::GetInt("Colours", cohorts);
    // No Facebook manager exists in this test, so a report waits as a handler of onInitialized.
    // Adding the waiting handlers to the sent events catches a repeated report in either place.
    const auto sent = SocialSdk::Sent().size() + FacebookManager::onInitialized().Count();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SimpleABTestManager::GetInt("Colours", cohorts), first);
    }
    EXPECT_EQ(SocialSdk::Sent().size() + FacebookManager::onInitialized().Count(), sent);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sabt.Colours", -1), first);
    // GetBool is true for cohort index 1 and false for the other indexes, even with three cohorts.
    EXPECT_EQ(SimpleABTestManager::GetBool("Colours", cohorts), first == 1);

    // A stored index the list cannot name is drawn again; no cohorts is 0.
    platform::PlayerPrefs::SetInt("sabt.Size", 7);
    const int redrawn = SimpleABTestManager::GetInt("Size", {"S", "M"});
    EXPECT_TRUE(redrawn == 0 || redrawn == 1);
    platform::LogCapture log;
    EXPECT_EQ(SimpleABTestManager::GetInt("Empty", {}), 0);
    EXPECT_TRUE(log.ContainsText("no cohorts"));
    // The 0 returned for an empty list is not stored, so it cannot pass for a drawn cohort once
    // the list has entries.
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("sabt.Empty"));

    SimpleABTestDebugSettings overrides;
    // With a duplicate test name the first entry wins, here 2. Names are case-sensitive, and -1
    // means there is no override.
    overrides.cohortOverrides = {{"T", 2}, {"T", 1}};
    EXPECT_EQ(overrides.GetCohortOverrideIndexForTest("T"), 2);
    EXPECT_EQ(overrides.GetCohortOverrideIndexForTest("t"), -1);
}

TEST_F(DeviceAndBridgesTest, SocialEventsWaitForTheSdkInOrder) {
    AnalyticsManager::LogFTUETurn(1, 1, 1);
    AnalyticsManager::LogFTUETurn(1, 1, 2);
    AnalyticsManager::LogFTUETurn(1, 1, 3);
    EXPECT_TRUE(SocialSdk::Sent().empty());
    auto& first = platform::GameObject::Create("Facebook").AddComponent<FacebookManager>();
    // Opened after the first manager is created, so the error it captures belongs to the second
    // one.
    platform::LogCapture log;
    platform::GameObject::Create("Facebook2").AddComponent<FacebookManager>();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error,
                             "Facebook manager is being initialized more than once"));
    engine().RunFrames(1);
    // Exactly three: the extra manager must not send the waiting events again.
    ASSERT_EQ(SocialSdk::Sent().size(), 3u);
    EXPECT_EQ(SocialSdk::Sent()[2].name, "FTUE_G1_R1_T3");
    AnalyticsManager::LogFTUETurn(1, 1, 4);
    EXPECT_EQ(SocialSdk::Sent().size(), 4u);
    // The duplicate does not replace the first manager as the shared one.
    EXPECT_EQ(FacebookManager::sharedManager(), &first);
}

TEST_F(DeviceAndBridgesTest, AttributionStartsInOrderAndReportsLaunchOnlyAfterAPause) {
    AnalyticsManager::LogLevelAchieved(2);  // no implementation yet: dropped
    EXPECT_TRUE(AttributionSdk::Sent().empty());
    platform::GameObject::Create("AppsFlyer").AddComponent<AppsFlyerManager>();
    engine().RunFrames(1);
    const std::vector<std::string> start{"setDeveloperKey", "setAppID com.hearts.desktop",
                                         "init AppsFlyerTrackerCallbacks", "getConversionData",
                                         "loadConversionData AppsFlyerTrackerCallbacks"};
    // The whole list is compared, so an added, missing or reordered start call fails here.
    EXPECT_EQ(AttributionSdk::Calls(), start);
    engine().SetPaused(false);
    // A resume with no pause before it must not count as a launch.
    EXPECT_EQ(AttributionSdk::Calls().size(), start.size());
    engine().SetPaused(true);
    engine().SetPaused(false);
    EXPECT_EQ(AttributionSdk::Calls().back(), "trackAppLaunch");
}

TEST_F(DeviceAndBridgesTest, PushStartsEveryInitialize) {
    auto& push = platform::GameObject::Create("Push").AddComponent<PushNotificationManager>();
    push.Initialize();
    push.Initialize();
    // There is no once-only guard here, unlike in the Facebook bridge: two Initialize calls record
    // the same three steps twice. Creating the component records nothing by itself.
    EXPECT_EQ(PushSdk::Calls(), (std::vector<std::string>{
                                    "startInit ", "endInit", "inFocusDisplaying Notification",
                                    "startInit ", "endInit", "inFocusDisplaying Notification"}));
    EXPECT_TRUE(push.Initialized());
}

}  // namespace
}  // namespace hearts
