#pragma once
// The host's outside services: the analytics collector stand-in on a
// loopback port (unless a hosted service is named), the analytics SDK front,
// the SDK bridges and the ad manager with its stand-in SDK.
#include <memory>
#include <string>

#include "analytics_service/analytics_collector.h"
#include "platform/core/event.h"

namespace hearts {

struct ServicesHostOptions {
    // Empty: start the collector stand-in here.
    std::string analyticsUrl;
    bool window = false;
    // "interstitial" or "rewarded": shown once the ad SDK is ready.
    std::string showAd;
};

class ServicesHost {
public:
    explicit ServicesHost(ServicesHostOptions options);
    ~ServicesHost();
    ServicesHost(const ServicesHost&) = delete;
    ServicesHost& operator=(const ServicesHost&) = delete;

    // Creates the scene objects; call once the engine exists.
    void Start();
    // Each frame: shows the requested ad once it can.
    void Update();

private:
    ServicesHostOptions options_;
    std::unique_ptr<analytics_service::AnalyticsCollector> collector_;
    bool adShown_ = false;
    platform::Subscription frame_;
};

}  // namespace hearts
