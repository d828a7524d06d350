/*
 * Connects one interstitial unit and one rewarded unit to the rest of the game. Awake builds the
 * units and subscribes to their callbacks; once the SDK reports ready, OnSdkInitialized starts the
 * first loads. A show request passes the force flags, the readiness check and, for interstitials,
 * the cap, then leaves its completion in a member that the unit's reward or dismissal callback
 * takes out and runs. Unit ids come from a table built on the first lookup. A separate routine
 * waits for the backend and keeps the player's segment current for the ad limits.
 */
#include "services/ad_manager.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <map>
#include <vector>

#include "backend/backend_manager.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_progression.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "services/analytics_manager.h"
#include "services/vantree_system_info.h"

namespace hearts {

using vantree::Json;

namespace {

// Indexed by the numeric value of RewardedVideoLocation, so the order here and the enum must
// change together, along with the bound 5 in the two functions that read it. These strings are
// also the keys looked up in the configuration.
constexpr const char* kLocationNames[] = {"Unknown", "RV_Lobby_Diamonds", "RV_GO_DoubleXP",
                                          "RV_MaC_Souvenir", "RV_Goals_NewGoal"};

struct AdConfig {
    bool built = false;
    // Insertion order matters: the first location of a unit id wins.
    std::vector<std::pair<std::string, std::string>> identifiers;
};

AdConfig& Config() {
    static AdConfig config;
    return config;
}

Json IdentifiersJson() {
    Json j = Json::object();
    for (const auto& [k, v] : Config().identifiers) {
        j[k] = v;
    }
    return j;
}

// Replaces the id of a known name in place, so a repeated name takes the last id but keeps its
// first position, which decides the reverse lookup.
void Put(const std::string& name, const std::string& id) {
    for (auto& [k, v] : Config().identifiers) {
        if (k == name) {
            v = id;
            return;
        }
    }
    Config().identifiers.emplace_back(name, id);
}

void BuildConfig() {
    if (Config().built) {
        return;
    }
    // Set before the work, so a missing or broken file is reported once and not read again on
    // every lookup; ResetForTests clears it.
    Config().built = true;
    Json asset;
    try {
        std::ifstream in(platform::Application::PackagedDataPath() / "Ads" /
                         "adNetworkConfiguration.json");
        asset = Json::parse(in);
    } catch (const std::exception& e) {
        platform::Log::Exception(fmt::format("MoPubConfiguration: {}", e.what()));
    }
    const char* key = nullptr;
    if (vantree::SystemInfoManager::IsGooglePlay()) {
        platform::Log::Info("Adding google play config");
        key = "android";
    } else if (vantree::SystemInfoManager::IsBuildIOS()) {
        platform::Log::Info("Adding ios config");
        key = "iOS";
    } else if (vantree::SystemInfoManager::IsBuildDesktop()) {
        platform::Log::Info("Adding desktop config");
        key = "desktop";
    }
    // A failed parse leaves asset null, which is not an object, so it ends here too. The table
    // then stays empty, and lookups return none or "Unknown".
    if (key == nullptr || !asset.is_object() || !asset.contains(key) || !asset[key].is_object()) {
        platform::Log::Error("Failed to find ad network configuration for the current platform");
        platform::Log::Info("MoPubConfiguration: " + IdentifiersJson().dump());
        return;
    }
    const Json& ads = asset[key];
    platform::Log::Info(fmt::format("MoPubConfiguration: Config: {}", ads.dump()));
    const std::pair<const char*, const char*> groups[] = {
        {"interstitialAds", "Adding interstitial: {}:{}"},
        {"rewardedVideoAds", "Adding RVA: {}:{}"},
        {"bannerAds", "Adding banner: {}:{}"}};
    // All three groups go into one table keyed by location name, so the same name in a later group
    // overwrites the id from an earlier one.
    for (const auto& [group, line] : groups) {
        for (const auto& entry : ads.value(group, Json::array())) {
            const auto name = entry.value("locationName", std::string());
            const auto id = entry.value("adUnitId", std::string());
            if (id.rfind("TEST_", 0) == 0) {
                continue;  // test units only in debug builds, and this build never is one
            }
            platform::Log::Info(fmt::format(fmt::runtime(line), name, id));
            Put(name, id);
        }
    }
    platform::Log::Info("MoPubConfiguration: " + IdentifiersJson().dump());
}

}  // namespace

const char* ToString(InterstitialPlacement) {
    return "Int_RoundOver";
}

const char* ToString(RewardedVideoLocation location) {
    const int i = static_cast<int>(location);
    return i >= 0 && i < 5 ? kLocationNames[i] : "Unknown";
}

RewardedVideoLocation ParseRewardedVideoLocation(const std::string& name) {
    for (int i = 0; i < 5; ++i) {
        if (name == kLocationNames[i]) {
            return static_cast<RewardedVideoLocation>(i);
        }
    }
    return RewardedVideoLocation::Unknown;
}

std::optional<std::string> MoPubConfiguration::GetInterstitial(InterstitialPlacement placement) {
    return GetValue(ToString(placement));
}
std::optional<std::string> MoPubConfiguration::GetRewardedVideo(RewardedVideoLocation location) {
    return GetValue(ToString(location));
}
std::optional<std::string> MoPubConfiguration::GetValue(const std::string& id) {
    BuildConfig();
    for (const auto& [k, v] : Config().identifiers) {
        if (k == id) {
            return v;
        }
    }
    platform::Log::Error(fmt::format("AdManager: GetValue failed for id: {}", id));
    return std::nullopt;
}
std::string MoPubConfiguration::GetLocationNameForAdUnitId(const std::string& adUnitId) {
    BuildConfig();
    for (const auto& [k, v] : Config().identifiers) {
        if (v == adUnitId) {
            return k;
        }
    }
    return "Unknown";
}
void MoPubConfiguration::ResetForTests() {
    Config() = AdConfig{};
}

AdManager::AdManager() = default;
AdManager::~AdManager() = default;

// Prints only in debugMode, except that without an instance it warns and prints regardless.
template <class... Args>
void AdManager::Log(std::string_view format, const Args&... args) {
    if (Instance() == nullptr) {
        platform::Log::Warning("AdManager.Instance is unexpectedly null");
    } else if (!debugMode) {
        return;
    }
    if constexpr (sizeof...(Args) == 0) {
        // The text goes in as an argument and not as the format, so braces in it are not read as
        // placeholders.
        DebugLogger::LogFormat("[AdManager] {0}", format);
    } else {
        platform::Log::Info("[AdManager] " + fmt::format(fmt::runtime(format), args...));
    }
}

// May be called by hand before Awake, which calls it again; the flag lets the singleton
// registration run only once.
void AdManager::Initialize() {
    if (registered_) {
        return;
    }
    registered_ = true;
    Singleton::Initialize();
}

void AdManager::Awake() {
    Initialize();
    // Created before any unit, so its subscription to OnInterstitialDisplayed exists before the
    // first ad can be shown.
    adLimitsManager_ = std::make_unique<AdLimitsManager>(*this);
    auto& sdkObject = platform::GameObject::Create("AdSdk", &GetGameObject().GetTransform());
    sdk_ = &sdkObject.AddComponent<AdSdkManager>();
    auto& inter = sdkObject.AddComponent<StandInAdUnit>();
    inter.adUnitId = MoPubConfiguration::GetInterstitial(InterstitialPlacement::Int_RoundOver)
                         .value_or("desktop-int-roundover");
    interstitial_ = &inter;
    auto& rv = sdkObject.AddComponent<StandInAdUnit>();
    rv.rewarded = true;
    rv.adUnitId = MoPubConfiguration::GetRewardedVideo(RewardedVideoLocation::RV_Lobby_Diamonds)
                      .value_or("desktop-rv");
    rewarded_ = &rv;

    subscriptions_ += sdk_->Initialized.Add([this] { OnSdkInitialized(); });
    subscriptions_ += inter.OnImpression.Add(
        [this](const ImpressionData& r) { OnImpression(*interstitial_.Get(), r); });
    subscriptions_ +=
        inter.OnClicked.Add([this] { Log("Interstitial clicked: {}", interstitial_->adUnitId); });
    subscriptions_ += inter.OnDismissed.Add([this] {
        Log("Interstitial dismissed: {}", interstitial_->adUnitId);
        // The member is emptied before the call, so a handler that shows another interstitial
        // stores its own completion without having it wiped here. The explicit null is needed
        // because a moved-from std::function has an unspecified value.
        auto handler = std::move(onInterstitialCompletion_);
        onInterstitialCompletion_ = nullptr;
        if (handler) {
            handler();
        }
        events_.OnInterstitalAdCompleted.Invoke();
    });
    subscriptions_ +=
        inter.OnExpired.Add([this] { Log("Interstitial expired: {}", interstitial_->adUnitId); });
    subscriptions_ += inter.OnLoaded.Add([this] {
        loadedInterstitial_ = interstitial_;
        Log("Interstitial loaded: {}", interstitial_->adUnitId);
    });
    subscriptions_ += inter.OnLoadFailed.Add([this](const std::string& e) {
        Log("Interstitial failed: {}, error: {}", interstitial_->adUnitId, e);
    });
    subscriptions_ += inter.OnShown.Add([this] {
        Log("Interstitial shown: {}", interstitial_->adUnitId);
        // AdLimitsManager listens to this event and records the display time, which starts the
        // cooldown.
        events_.OnInterstitialDisplayed.Invoke();
    });
    subscriptions_ +=
        rv.OnImpression.Add([this](const ImpressionData& r) { OnImpression(*rewarded_.Get(), r); });
    subscriptions_ += rv.OnClicked.Add(
        [this] { Log("RewardedVideoLeavingApplicationEvent: {}", rewarded_->adUnitId); });
    subscriptions_ += rv.OnDismissed.Add([this] {
        Log("RewardedVideoClosedEvent: {}", rewarded_->adUnitId);
        events_.OnRewardedVideoDismissed.Invoke();
        OnRewardedDismissed();
    });
    subscriptions_ +=
        rv.OnExpired.Add([this] { Log("RewardedVideoExpiredEvent: {}", rewarded_->adUnitId); });
    subscriptions_ += rv.OnLoaded.Add([this] {
        Log("RewardedVideoLoadedEvent: {}", rewarded_->adUnitId);
        events_.OnRewardedVideoLoaded.Invoke();
    });
    subscriptions_ += rv.OnLoadFailed.Add([this](const std::string& e) {
        Log("RewardedVideoFailedEvent: {}; {}", rewarded_->adUnitId, e);
    });
    subscriptions_ += rv.OnPlayFailed.Add(
        [this](const std::string& e) { Log("RewardedVideoFailedToPlayEvent: {}", e); });
    subscriptions_ += rv.OnRewarded.Add([this](const std::string& currency, float amount) {
        OnReward(*rewarded_.Get(), currency, amount);
    });
    subscriptions_ += rv.OnShown.Add([this] {
        Log("RewardedVideoShownEvent: {}", rewarded_->adUnitId);
        events_.OnRewardedVideoDisplayed.Invoke();
        // Queues a load one second later for Update to run. Load ignores the call while the unit
        // is ready, loading or showing, so a reload that comes due with the video still open does
        // nothing.
        reloadRewardedAt_.push_back(platform::Time::UnscaledTime() + 1.0);
    });
    StartRoutine(StartRoutineBody());
}

// Either manager may come up after this one, so the routine waits for both before it touches the
// backend's events. From then on a data refresh or a level change updates the segment that sets
// the interstitial cooldown.
platform::Routine AdManager::StartRoutineBody() {
    co_await platform::WaitUntil([] { return GameInstanceManager::Instance() != nullptr; });
    co_await platform::WaitUntil([] { return BackendManager::Instance() != nullptr; });
    auto& events = BackendManager::Instance()->Events();
    subscriptions_ += events.OnRefreshBackendData.Add([this] { UpdatePlayerSegmentData(); });
    subscriptions_ += events.OnPlayerLevelUpdated.Add(
        [this](const PlayerLevelUpdatedData&) { UpdatePlayerSegmentData(); });
}

void AdManager::Update(float) {
    // The queue is moved out first, so a completion that asks for another video adds to an empty
    // queue that runs at the next Update, and the loop does not walk a vector that is growing.
    auto due = std::move(scripted_);
    scripted_.clear();
    for (auto& [location, completion] : due) {
        if (completion) {
            const bool ok = scriptedResult_.value_or(true);
            completion(ok, ok ? std::string() : failureMessage_, location, {}, 0);
        }
    }
    const double now = platform::Time::UnscaledTime();
    // Load only raises a flag and calls no listener, so nothing can add to the list while it is
    // being walked.
    for (auto it = reloadRewardedAt_.begin(); it != reloadRewardedAt_.end();) {
        if (now >= *it) {
            it = reloadRewardedAt_.erase(it);
            if (auto* rv = rewarded_.Get()) {
                rv->Load();
            }
        } else {
            ++it;
        }
    }
}

// Listeners of onInitialized run with the manager already marked initialized, so the loads
// deferred by LoadInterstitial see the finished state. The list is then cleared and its
// subscriptions dropped, since this moment comes once.
void AdManager::OnSdkInitialized() {
    Log("SDK initialization complete");
    SetInitialized(true);
    events_.onInitialized.Invoke();
    events_.onInitialized.Clear();
    deferredLoads_.clear();
    LoadInterstitial(InterstitialPlacement::Int_RoundOver);
    for (int i = 0; i < 4; ++i) {
        rewarded_->Load();
    }
}

// Listeners are told only on a real change. Turning this on switches the opposite override off,
// and turning it off leaves the other as it is, so the two are never both true.
void AdManager::SetForceAdsOn(bool value) {
    if (value == forceAdsOn_) {
        return;
    }
    forceAdsOn_ = value;
    if (value) {
        forceAdsOff_ = false;
    }
    events_.OnAdsRefreshed.Invoke();
}

void AdManager::SetForceAdsOff(bool value) {
    if (value == forceAdsOff_) {
        return;
    }
    forceAdsOff_ = value;
    if (value) {
        forceAdsOn_ = false;
    }
    events_.OnAdsRefreshed.Invoke();
}

bool AdManager::IsInterstitialAvailable(InterstitialPlacement) {
    if (forceAdsOff_ || !Initialized()) {
        return false;
    }
    auto* unit = interstitial_.Get();
    return unit != nullptr && unit->IsReady();
}

void AdManager::LoadInterstitial(InterstitialPlacement placement) {
    if (forceAdsOff_) {
        return;
    }
    if (!Initialized()) {
        deferredLoads_.push_back(
            events_.onInitialized.Add([this, placement] { LoadInterstitial(placement); }));
    }
    Log("LoadInterstitial: {}", ToString(placement));
    if (!forceAdsOn_ && adLimitsManager_->IsInterstitialCapped(placement)) {
        Log("Interstitial Placement Capped: {}", ToString(placement));
    }
    if (IsInterstitialAvailable(placement)) {
        Log("No need to load. Interstitial Placement aleady loaded: {}", ToString(placement));
        return;
    }
    interstitial_->Load();
}

// The handler runs at once when nothing will be shown, otherwise when the ad is dismissed, so a
// caller can continue its flow from it in either case. Ads forced on skip the cap but still need a
// loaded ad.
void AdManager::ShowInterstitial(InterstitialPlacement placement,
                                 InterstitialCompletionHandler handler) {
    auto call = [&handler] {
        if (handler) {
            handler();
        }
    };
    if (forceAdsOff_) {
        call();
        return;
    }
    if (!IsInterstitialAvailable(placement)) {
        platform::Log::Warning(fmt::format(
            "ShowInterstitial: Requesting display of interstitial '{}' before the sdk is ready",
            ToString(placement)));
        call();
        return;
    }
    if (!forceAdsOn_ && adLimitsManager_->IsInterstitialCapped(placement)) {
        Log("Interstitial Placement Capped: {} ", ToString(placement));
        call();
        return;
    }
    (void)MoPubConfiguration::GetInterstitial(placement);
    // Stored before Show, which calls its listeners before it returns.
    onInterstitialCompletion_ = std::move(handler);
    if (auto* loaded = loadedInterstitial_.Get()) {
        loaded->Show();
    } else {
        interstitial_->Show();
    }
}

// Rewarded videos have no cooldown: only the ads-off override caps them.
bool AdManager::IsRewardedVideoCapped(RewardedVideoLocation location) {
    if (forceAdsOff_) {
        return true;
    }
    if (forceAdsOn_) {
        return false;
    }
    Log("IsRewardedVideoCapped({}): {}", ToString(location), false);
    return false;
}

bool AdManager::IsRewardedVideoAvailable(RewardedVideoLocation) {
    if (forceAdsOff_ || !Initialized()) {
        return false;
    }
    const bool ready = rewarded_.Get() != nullptr && rewarded_->IsReady();
    Log("IsRewardedVideoAvailable(): {}", ready);
    return ready;
}

void AdManager::ShowRewardedVideo(RewardedVideoLocation location, Completion completion) {
    auto* manager = Instance();
    if (manager == nullptr) {
        if (completion) {
            completion(false, "No ads available.", location, {}, 0);
        }
        return;
    }
    manager->ShowRewarded(location, std::move(completion));
}

// The checks run in this order: a scripted result goes to the queue for Update, even with ads off;
// ads off grants a reward at once, named DEBUG with amount 1; a video that is not ready fails at
// once. Past these, the completion waits for OnReward or OnRewardedDismissed.
void AdManager::ShowRewarded(RewardedVideoLocation location, Completion completion) {
    if (scriptedResult_) {
        scripted_.emplace_back(location, std::move(completion));
        return;
    }
    if (forceAdsOff_) {
        if (completion) {
            completion(true, "", location, "DEBUG", 1);
        }
        return;
    }
    Log("ShowRewardedVideo({})", ToString(location));
    if (!IsRewardedVideoAvailable(location)) {
        if (completion) {
            completion(false, "Video has not been loaded", location, {}, 0);
        }
        return;
    }
    onRewardedVideoCompletion_ = nullptr;
    onRewardedVideoCompletion_ = std::move(completion);
    // Kept for a dismissal without reward, which reports this location.
    rewardedLocation_ = location;
    (void)MoPubConfiguration::GetRewardedVideo(location);
    rewarded_->Show();
}

void AdManager::LoadRewardedVideo(RewardedVideoLocation) {
    if (auto* rv = rewarded_.Get()) {
        rv->Load();
    }
}

void AdManager::OnImpression(StandInAdUnit& unit, const ImpressionData& record) {
    Log("OnImpressionTrackedEvent {}: {}", unit.adUnitId, record.ToJson().dump());
    if (events_.OnImpressionTracked.HasListeners()) {
        events_.OnImpressionTracked.Invoke(ImpressionTrackedEvent(record));
    }
}

// Taking the completion out here is what marks the video as rewarded: the dismissal that follows
// finds none and reports no failure. Listeners of OnRewardedVideoCompleted run before the caller's
// completion. Amounts are cut toward zero, so 2.9 is passed on as 2.
void AdManager::OnReward(StandInAdUnit& unit, const std::string& currency, float amount) {
    Log("RewardedVideoReceivedRewardEvent: {0}: {2} {1}", unit.adUnitId, currency, amount);
    events_.OnRewardedVideoCompleted.Invoke();
    const auto location =
        ParseRewardedVideoLocation(MoPubConfiguration::GetLocationNameForAdUnitId(unit.adUnitId));
    auto handler = std::move(onRewardedVideoCompletion_);
    onRewardedVideoCompletion_ = nullptr;
    if (handler) {
        handler(true, "Rewarded Video Closed After Watching", location, currency,
                static_cast<int>(std::trunc(amount)));
    }
}

void AdManager::OnRewardedDismissed() {
    // A video closed before its reward still ends its caller's wait.
    if (!onRewardedVideoCompletion_) {
        return;
    }
    Log("RewardedVideoAdClosedEvent");
    AnalyticsManager::LogVideoWatched("NONE");
    // Emptied before the call, so the handler may request the next video and have its completion
    // kept.
    auto handler = std::move(onRewardedVideoCompletion_);
    onRewardedVideoCompletion_ = nullptr;
    handler(false, "Rewarded Video Closed Without Watching", rewardedLocation_, "NONE", 0);
}

// Resuming loads again only after a pause was seen, so an unpause notice without one loads
// nothing.
void AdManager::OnApplicationPause(bool paused) {
    if (!paused && hasPaused_) {
        LoadInterstitial(InterstitialPlacement::Int_RoundOver);
    }
    hasPaused_ = paused;
}

// A total purchase value above 0 marks the player as paying, and IsInterstitialCapped then answers
// true at every level. Without a backend the stored segment stays as it was.
void AdManager::UpdatePlayerSegmentData() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr) {
        return;
    }
    PlayerSegmentData data;
    data.level = backend->Progression().GetPlayerLevel();
    data.iapt = backend->PlayFab().GetAccountTotalValueUSD();
    data.isPaying = data.iapt > 0;
    data.userCreationDate = backend->PlayFab().GetAccountCreationDate();
    adLimitsManager_->SetPlayerSegmentData(data);
}

}  // namespace hearts
