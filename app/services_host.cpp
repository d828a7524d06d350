/*
 * Start settles which analytics address to use, fills in the shared analytics and ad settings,
 * creates the manager objects and subscribes to the engine's frame event. After that Update runs
 * each frame and shows at most one requested ad, as soon as the ad manager reports it available.
 * The settings are written before the objects that belong to them are created.
 */
#include "app/services_host.h"

#include <iostream>

#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/io/application.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "services/sdk_bridges.h"
#include "services/vantree_analytics.h"
#include "services/vantree_system_info.h"

namespace hearts {

ServicesHost::ServicesHost(ServicesHostOptions options) : options_(std::move(options)) {}

ServicesHost::~ServicesHost() {
    // Null when an address was given in the options or the collector failed to start, so there is
    // nothing to stop.
    if (collector_) {
        collector_->Stop();
    }
}

void ServicesHost::Start() {
    auto& settings = vantree::AnalyticsSettings::Current();
    settings.appIdentifier = "hearts-desktop";
    std::string base = options_.analyticsUrl;
    if (base.empty()) {
        analytics_service::CollectorOptions collector;
        collector.registrationFile =
            platform::Application::PackagedDataPath() / "analytics" / "registration.json";
        // Beside the data folder, like the back-end stand-in's accounts.
        const auto data = platform::Application::PersistentDataPath();
        // A data folder named "hearts" gives "hearts-analytics/collector.sqlite" in the same
        // parent folder.
        collector.databasePath =
            data.parent_path() / (data.filename().string() + "-analytics") / "collector.sqlite";
        collector_ = std::make_unique<analytics_service::AnalyticsCollector>(collector);
        std::string error;
        if (collector_->Start(&error)) {
            base = collector_->BaseUrl();
        } else {
            std::cerr << "hearts: the analytics collector could not start: " << error << "\n";
            // With base still empty the block below is skipped, so the analytics addresses stay as
            // they were and start-up goes on.
            collector_.reset();
        }
    }
    if (!base.empty()) {
        // The paths are appended as they stand, so base must come without a trailing slash.
        settings.registerUrl = base + "/dev/prod";
        settings.streamUrl = base + "/streams";
        vantree::SystemInfoManager::SetCheckAddresses({base + "/health"});
    }
    auto& ads = AdSdkSettings::Current();
    if (options_.window) {
        ads.countdownSeconds = 5.0;
        ads.viewerIsPlayer = true;
    } else {
        ads.countdownSeconds = 3.0;
    }
    vantree::Analytics::Create();
    platform::GameObject::Create("FacebookManager").AddComponent<FacebookManager>();
    platform::GameObject::Create("AppsFlyerManager").AddComponent<AppsFlyerManager>();
    platform::GameObject::Create("GameAnalyticsManager").AddComponent<GameAnalyticsManager>();
    platform::GameObject::Create("AnalyticsManager").AddComponent<AnalyticsManager>().Initialize();
    platform::GameObject::Create("AdManager").AddComponent<AdManager>();
    // The callback holds a bare this, so the host must stay in place while subscribed; main
    // destroys it before the engine.
    frame_ = platform::Engine::Current().AfterFrame().Add([this] { Update(); });
}

void ServicesHost::Update() {
    if (options_.showAd.empty() || adShown_) {
        return;
    }
    auto* ads = AdManager::Instance();
    if (ads == nullptr) {
        return;
    }
    if (options_.showAd == "rewarded") {
        if (ads->IsRewardedVideoAvailable(RewardedVideoLocation::RV_Lobby_Diamonds)) {
            // Set before the call, so later frames do not ask for a second ad.
            adShown_ = true;
            AdManager::ShowRewardedVideo(RewardedVideoLocation::RV_Lobby_Diamonds, nullptr);
        }
    } else if (ads->IsInterstitialAvailable(InterstitialPlacement::Int_RoundOver)) {
        adShown_ = true;
        ads->SetForceAdsOn(true);  // a fresh install is capped at level 1
        ads->ShowInterstitial(InterstitialPlacement::Int_RoundOver, nullptr);
    }
}

}  // namespace hearts
