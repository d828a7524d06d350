/*
 * Declares the advertising interface and the state behind it. Callers ask AdManager to show an ad
 * and get the outcome through the completion they passed, while AdEvents tells other listeners
 * about the same moments. MoPubConfiguration turns a placement or location into a unit id, and an
 * id back into a location name. Awake creates the limits manager and the ad units, so the calls
 * and accessors that reach them need it to have run.
 */
#pragma once
// The game's door to advertising: the round-over interstitial (within the
// ad limits) and rewarded videos by location, through the ad SDK's
// components, with outcomes through completion callbacks and AdEvents.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "foundation/singleton.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "services/ad_limits_manager.h"
#include "services/ad_sdk_standin.h"
#include "services/impression_tracked_event.h"

namespace hearts {

enum class InterstitialPlacement { Int_RoundOver = 0 };

// The values index the name table behind ToString and ParseRewardedVideoLocation, so they must
// stay contiguous from 0.
enum class RewardedVideoLocation {
    Unknown = 0,
    RV_Lobby_Diamonds = 1,
    RV_GO_DoubleXP = 2,
    RV_MaC_Souvenir = 3,
    RV_Goals_NewGoal = 4,
};

const char* ToString(InterstitialPlacement placement);
const char* ToString(RewardedVideoLocation location);
RewardedVideoLocation ParseRewardedVideoLocation(const std::string& name);

class AdEvents {
public:
    // Cleared after it fires, so anyone who subscribes later hears nothing and should test
    // Initialized() first.
    platform::Event<> onInitialized;
    platform::Event<> OnAdsRefreshed;
    platform::Event<> OnInterstitialLoaded;
    platform::Event<> OnInterstitialDisplayed;
    platform::Event<> OnRewardedVideoLoaded;
    platform::Event<const ImpressionTrackedEvent&> OnImpressionTracked;
    platform::Event<> OnBannerAdShown;
    platform::Event<> OnInterstitalAdCompleted;
    platform::Event<> OnRewardedVideoDisplayed;
    platform::Event<> OnRewardedVideoDismissed;
    platform::Event<> OnRewardedVideoCompleted;
};

// Location names to ad unit ids, from "Ads/adNetworkConfiguration".
class MoPubConfiguration {
public:
    static std::optional<std::string> GetInterstitial(InterstitialPlacement placement);
    static std::optional<std::string> GetRewardedVideo(RewardedVideoLocation location);
    // None when the name has no entry, whether it is missing or the configuration could not be
    // read.
    static std::optional<std::string> GetValue(const std::string& id);
    static std::string GetLocationNameForAdUnitId(const std::string& adUnitId);
    // Empties the table, so the next lookup reads the file again.
    static void ResetForTests();
};

class AdManager : public Singleton<AdManager> {
public:
    using InterstitialCompletionHandler = std::function<void()>;
    using Completion =
        std::function<void(bool success, const std::string& message, RewardedVideoLocation location,
                           const std::string& rewardName, int rewardAmount)>;

    AdManager();
    ~AdManager() override;

    // Registers the manager (also done when its object is created).
    void Initialize() override;

    AdEvents& Events() { return events_; }
    // Turns on the manager's own log lines and those of AdLimitsManager's checks; warnings and
    // errors are written regardless.
    bool debugMode = false;

    bool ForceAdsOn() const { return forceAdsOn_; }
    bool ForceAdsOff() const { return forceAdsOff_; }
    void SetForceAdsOn(bool value);
    void SetForceAdsOff(bool value);

    bool IsInterstitialAvailable(InterstitialPlacement placement);
    void LoadInterstitial(InterstitialPlacement placement);
    void ShowInterstitial(InterstitialPlacement placement, InterstitialCompletionHandler handler);
    bool IsRewardedVideoCapped(RewardedVideoLocation location);
    bool IsRewardedVideoAvailable(RewardedVideoLocation location);
    // Without a manager the video fails at once with "No ads available.".
    static void ShowRewardedVideo(RewardedVideoLocation location, Completion completion);
    void LoadRewardedVideo(RewardedVideoLocation location);

    void UpdatePlayerSegmentData();
    AdLimitsManager& Limits() { return *adLimitsManager_; }

    // Scripts every later rewarded video: it completes on the next frame,
    // watched or not, without the SDK (for flows that only need an outcome).
    void SetRewardedVideoSucceeds(bool succeeds) { scriptedResult_ = succeeds; }
    // Used only by scripted videos that are set to fail.
    void SetFailureMessage(std::string message) { failureMessage_ = std::move(message); }

    StandInAdUnit& InterstitialUnit() { return *interstitial_.Get(); }
    StandInAdUnit& RewardedUnit() { return *rewarded_.Get(); }
    AdSdkManager& SdkManager() { return *sdk_.Get(); }

protected:
    void Awake() override;
    void Update(float) override;
    void OnApplicationPause(bool paused) override;

private:
    template <class... Args>
    void Log(std::string_view format, const Args&... args);
    platform::Routine StartRoutineBody();
    void OnSdkInitialized();
    void OnImpression(StandInAdUnit& unit, const ImpressionData& record);
    void OnReward(StandInAdUnit& unit, const std::string& currency, float amount);
    void OnRewardedDismissed();
    void ShowRewarded(RewardedVideoLocation location, Completion completion);

    AdEvents events_;
    bool forceAdsOn_ = false;
    bool forceAdsOff_ = false;
    // True between a pause and the next resume.
    bool hasPaused_ = false;
    bool registered_ = false;
    std::string failureMessage_ = "The video could not be shown.";
    InterstitialCompletionHandler onInterstitialCompletion_;
    // The waiting caller of the video on screen; empty once the reward or the dismissal has
    // answered it.
    Completion onRewardedVideoCompletion_;
    RewardedVideoLocation rewardedLocation_ = RewardedVideoLocation::Unknown;
    std::unique_ptr<AdLimitsManager> adLimitsManager_;
    platform::WeakRef<AdSdkManager> sdk_;
    platform::WeakRef<StandInAdUnit> interstitial_;
    platform::WeakRef<StandInAdUnit> rewarded_;
    // The unit that last reported a load; ShowInterstitial prefers it and falls back to
    // interstitial_.
    platform::WeakRef<StandInAdUnit> loadedInterstitial_;
    // Unscaled times at which Update asks the rewarded unit for its next ad, one entry added per
    // video shown.
    std::vector<double> reloadRewardedAt_;
    // None until a result is scripted; once set, rewarded requests bypass the SDK for the rest of
    // this object's life.
    std::optional<bool> scriptedResult_;
    std::vector<std::pair<RewardedVideoLocation, Completion>> scripted_;
    // Declared after the members its callbacks use, so it is destroyed before them.
    platform::SubscriptionSet subscriptions_;
    // Holds the subscriptions of loads requested before initialization until onInitialized has
    // run.
    std::vector<platform::Subscription> deferredLoads_;
};

}  // namespace hearts
