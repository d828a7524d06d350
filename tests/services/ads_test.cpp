// Ads through the stand-in SDK: the round-over interstitial and its cap
// (also across a restart), rewarded videos watched or closed early, the
// analytics of an impression, and the developer's force switches.
#include <gtest/gtest.h>

#include "services/analytics_manager.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Json;
using vantree::internal::UtcClock;

// Drives the ad manager against recording SDKs, on a UTC clock that the tests pin and move by
// hand. MakeAds creates the manager and waits for its first ads, ShowRoundOver plays one
// interstitial and reloads, and Advance moves the clock that the display limits are measured
// against. Pumping the engine lets loads and callbacks finish but does not move now_, so a
// cooldown passes only through Advance. A player segment has to be set before a test relies on the
// cooldown of a given level.
class AdsTest : public test_support::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        UtcClock::SetNowForTests(now_);
    }
    // Returns once both an interstitial and a rewarded video are available. Without this wait a
    // show could be refused because nothing has loaded, and a test would mistake that for a cap.
    // After Restart it has to be called again to get a new manager.
    AdManager& MakeAds() {
        auto& ads = platform::GameObject::Create("AdManager").AddComponent<AdManager>();
        EXPECT_TRUE(Pump(
            [&] {
                return ads.IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver) &&
                       ads.IsRewardedVideoAvailable(RewardedVideoLocation::RV_Lobby_Diamonds);
            },
            20));
        return ads;
    }
    static PlayerSegmentData Level(int level) {
        PlayerSegmentData d;
        d.level = level;
        return d;
    }
    // now_ and the pinned clock have to move together. now_ keeps its value through Restart, so
    // cooldown time adds up across the restart.
    void Advance(std::chrono::seconds s) {
        now_ += s;
        UtcClock::SetNowForTests(now_);
    }
    // Shows the round-over interstitial; true when it was shown.
    bool ShowRoundOver(AdManager& ads) {
        bool done = false;
        // The unit has to go from not showing to showing within the ShowInterstitial call itself,
        // so an ad that was already up is not counted as shown by this call.
        const bool wasShowing = ads.InterstitialUnit().IsShowing();
        ads.ShowInterstitial(InterstitialPlacement::Int_RoundOver, [&] { done = true; });
        const bool shown = !wasShowing && ads.InterstitialUnit().IsShowing();
        // The handler is expected for a refused show as well, so this wait holds in both cases.
        EXPECT_TRUE(Pump([&] { return done; }, 100));
        // Loads the next ad, so that when a later call returns false the reason is the cap and not
        // an empty unit. The wait is best effort and its result is ignored.
        ads.LoadInterstitial(InterstitialPlacement::Int_RoundOver);
        Pump([&] { return ads.IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver); }, 5);
        return shown;
    }
    UtcClock::TimePoint now_ = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1};
};

TEST_F(AdsTest, CooldownTableByLevel) {
    auto& ads = MakeAds();
    struct Case {
        int level;
        bool paying;
        int secondsSinceLast;
        bool capped;
    };
    // The allowed gap shrinks with level: 359 s is capped and 361 s is free at level 2, with the
    // same one-second margins around 300 s at level 4 and 240 s at level 12. Levels 1, 0 and -3
    // and the paying player stay capped even after 100000 s.
    const Case cases[] = {{1, false, 100000, true},  {0, false, 100000, true},
                          {-3, false, 100000, true}, {2, false, 359, true},
                          {2, false, 361, false},    {4, false, 299, true},
                          {4, false, 301, false},    {12, false, 239, true},
                          {12, false, 241, false},   {5, true, 100000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " after " << c.secondsSinceLast);
        auto segment = Level(c.level);
        segment.isPaying = c.paying;
        ads.Limits().SetPlayerSegmentData(segment);
        // Records a display at the current pinned time, so each row measures its own gap and the
        // time added by earlier rows does not count.
        ads.Limits().Handle_OnInterstitialDisplayed();
        Advance(std::chrono::seconds(c.secondsSinceLast));
        EXPECT_EQ(ads.Limits().IsInterstitialCapped(InterstitialPlacement::Int_RoundOver),
                  c.capped);
    }
}

TEST_F(AdsTest, RoundOverInterstitialIsShownThenCappedAlsoAfterARestart) {
    auto& ads = MakeAds();
    ads.Limits().SetPlayerSegmentData(Level(3));
    int displayed = 0;
    auto sub = ads.Events().OnInterstitialDisplayed.Add([&] { ++displayed; });
    EXPECT_TRUE(ShowRoundOver(ads));
    Advance(std::chrono::seconds(200));
    EXPECT_FALSE(ShowRoundOver(ads));  // within the 360 s cooldown: handler at once
    EXPECT_EQ(displayed, 1);
    EXPECT_FALSE(platform::PlayerPrefs::GetString(AdLimitsManager::LimitStoreKey).empty());

    // The limits now have to come from the stored preference, because the manager that saw the
    // display is gone.
    Restart();
    auto& again = MakeAds();
    Advance(std::chrono::seconds(100));
    EXPECT_FALSE(ShowRoundOver(again));  // 300 s: still capped by the stored display
    // 200 + 100 + 70 = 370 s since the one display, which is past 360 s. The refused attempts at
    // 200 s and 300 s must not have restarted the cooldown, or this show would be capped too.
    Advance(std::chrono::seconds(70));
    EXPECT_TRUE(ShowRoundOver(again));
}

TEST_F(AdsTest, RewardedVideoWatchedOrClosedEarly) {
    MakeAds();
    struct Result {
        bool success = false;
        std::string message;
        RewardedVideoLocation location{};
        std::string reward;
        // Starts at -1 so that a reported amount of 0 can be told from no report.
        int amount = -1;
        int calls = 0;
    };
    auto show = [&](RewardedVideoLocation where) {
        Result r;
        // The callback writes into the local r, so r has to live until the callback has run.
        // r.calls + 1 is read before the assignment replaces r, which lets a second callback
        // during the later pump show up as calls == 2.
        AdManager::ShowRewardedVideo(
            where,
            [&r](bool s, const std::string& m, RewardedVideoLocation l, const std::string& name,
                 int amount) { r = Result{s, m, l, name, amount, r.calls + 1}; });
        EXPECT_TRUE(Pump([&] { return r.calls > 0; }, 100));
        Pump([] { return false; }, 15);  // the next video loads a second later
        return r;
    };
    // The fraction is cut off, not rounded: 2.9 is reported as 2 below.
    AdSdkSettings::Current().rewardAmount = 2.9f;
    AdSdkSettings::Current().countdownSeconds = 1.0;
    const auto watched = show(RewardedVideoLocation::RV_Lobby_Diamonds);
    EXPECT_TRUE(watched.success);
    EXPECT_EQ(watched.message, "Rewarded Video Closed After Watching");
    EXPECT_EQ(watched.location, RewardedVideoLocation::RV_Lobby_Diamonds);
    EXPECT_EQ(watched.reward, "HC");
    EXPECT_EQ(watched.amount, 2);
    EXPECT_EQ(watched.calls, 1);

    AdSdkSettings::Current().viewerWatchesToEnd = false;
    const auto closed = show(RewardedVideoLocation::RV_GO_DoubleXP);
    EXPECT_FALSE(closed.success);
    EXPECT_EQ(closed.message, "Rewarded Video Closed Without Watching");
    EXPECT_EQ(closed.location, RewardedVideoLocation::RV_GO_DoubleXP);
    EXPECT_EQ(closed.calls, 1);

    // Nothing loaded: refused at once.
    AdSdkSettings::Current().loadFails = true;
    AdSdkSettings::Current().viewerWatchesToEnd = true;
    // Uses up the video that was loaded before loadFails was set, and its result is ignored. The
    // reload after it fails, so the next show finds nothing to play.
    show(RewardedVideoLocation::RV_Lobby_Diamonds);
    Pump([] { return false; }, 15);
    const auto none = show(RewardedVideoLocation::RV_Lobby_Diamonds);
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.message, "Video has not been loaded");
}

TEST_F(AdsTest, EveryImpressionMakesThreeAnalyticsEvents) {
    UseCollector();
    vantree::Analytics::Create();
    platform::GameObject::Create("Facebook").AddComponent<FacebookManager>();
    platform::GameObject::Create("AppsFlyer").AddComponent<AppsFlyerManager>();
    platform::GameObject::Create("Analytics").AddComponent<AnalyticsManager>().Initialize();
    auto& ads = MakeAds();
    // Gives the SDKs a few frames to start before the baseline is taken, so that start-up events
    // do not count towards the one expected below.
    Pump([] { return false; }, 3);
    ads.Limits().SetPlayerSegmentData(Level(8));
    AdSdkSettings::Current().revenue = 0.004;
    const auto before = SocialSdk::Sent().size();
    ASSERT_TRUE(ShowRoundOver(ads));
    // ShowRoundOver also reloads before it returns, so this holds only if loading adds no social
    // event of its own.
    ASSERT_EQ(SocialSdk::Sent().size(), before + 1);
    EXPECT_EQ(SocialSdk::Sent().back().name, "Mon_ILRD_Precision");
    EXPECT_EQ(SocialSdk::Sent().back().parameters, (Json{{"Result", "publisher_defined"}}));
    const auto& queued = vantree::internal::AnalyticsEventQueue::Queued();
    const Json revenue = Json::parse(queued.back());
    EXPECT_EQ(revenue["eventName"], "Revenue");
    EXPECT_EQ(revenue["eventData"]["Type"], "Interstitial");
    ASSERT_FALSE(AttributionSdk::Sent().empty());
    EXPECT_EQ(AttributionSdk::Sent().back().name, "ad_interstitial");
    // Revenue goes out as text with two decimals, so 0.004 becomes "0.00".
    EXPECT_EQ(AttributionSdk::Sent().back().parameters.at("af_revenue"), "0.00");
}

TEST_F(AdsTest, ForceSwitches) {
    auto& ads = MakeAds();
    int refreshed = 0;
    auto sub = ads.Events().OnAdsRefreshed.Add([&] { ++refreshed; });
    ads.SetForceAdsOff(true);
    // Setting the same value again must not raise a second refresh.
    ads.SetForceAdsOff(true);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(ads.IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver));
    EXPECT_FALSE(ads.IsRewardedVideoAvailable(RewardedVideoLocation::RV_Lobby_Diamonds));
    EXPECT_TRUE(ads.IsRewardedVideoCapped(RewardedVideoLocation::RV_Lobby_Diamonds));
    std::string reward;
    int amount = 0;
    AdManager::ShowRewardedVideo(
        RewardedVideoLocation::RV_Lobby_Diamonds,
        [&](bool, const std::string&, RewardedVideoLocation, const std::string& n, int a) {
            reward = n;
            amount = a;
        });
    // Checked without pumping: with ads forced off, the callback runs inside ShowRewardedVideo and
    // hands out a placeholder reward.
    EXPECT_EQ(reward, "DEBUG");
    EXPECT_EQ(amount, 1);
    bool done = false;
    ads.ShowInterstitial(InterstitialPlacement::Int_RoundOver, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(ads.InterstitialUnit().IsShowing());

    // Forced on: the cap (level 1) is ignored.
    ads.SetForceAdsOn(true);
    // Forcing ads on also clears the force-off switch, and the two changes together raise a single
    // refresh, from 1 to 2.
    EXPECT_FALSE(ads.ForceAdsOff());
    EXPECT_EQ(refreshed, 2);
    Pump([&] { return ads.IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver); }, 5);
    ads.LoadInterstitial(InterstitialPlacement::Int_RoundOver);
    Pump([&] { return ads.IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver); }, 5);
    EXPECT_TRUE(ShowRoundOver(ads));
    EXPECT_FALSE(ads.IsRewardedVideoCapped(RewardedVideoLocation::RV_Lobby_Diamonds));
}

}  // namespace
}  // namespace hearts
