#pragma once
// A stand-in of the ad-mediation SDK: it initialises a few frames after
// start, loads by ad unit id (or fails, by a setting) and shows a
// full-screen placeholder ad with a countdown and a close button (the
// reward of a rewarded video comes after the countdown). Headless and in
// tests a timer stands in for the viewer. Every show ends with a dismissal.
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_text.h"

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "services/impression_tracked_event.h"

namespace hearts {

struct AdSdkSettings {
    int initializationFrames = 2;
    bool loadFails = false;
    // The ad's countdown (seconds of unscaled time).
    double countdownSeconds = 0.05;
    // Whether the stand-in viewer waits for the countdown; otherwise it
    // closes the ad at half time.
    bool viewerWatchesToEnd = true;
    // With a window, the viewer is the player: only the close button ends it.
    bool viewerIsPlayer = false;
    std::string rewardCurrency = "HC";
    float rewardAmount = 5.0f;
    double revenue = 0.0125;
    std::string precision = "publisher_defined";
    std::string network = "StandInNetwork";

    static AdSdkSettings& Current();
};

class AdSdkManager : public platform::Component {
public:
    bool IsInitialized() const { return initialized_; }
    platform::Event<> Initialized;
    // GDPR: unknown on the desktop, so no consent dialog.
    std::optional<bool> GdprApplies() const { return std::nullopt; }
    bool ShouldShowConsentDialog() const { return false; }

protected:
    void Update(float) override;

private:
    int frames_ = 0;
    bool initialized_ = false;
};

// One ad unit: an interstitial or a rewarded video.
class StandInAdUnit : public platform::Component {
public:
    std::string adUnitId;
    bool rewarded = false;

    void Load();
    void Show();
    bool IsReady() const { return ready_; }
    bool IsShowing() const { return showing_; }
    // The viewer's close button.
    void Close();
    double SecondsLeft() const;

    platform::Event<const ImpressionData&> OnImpression;
    platform::Event<> OnClicked, OnDismissed, OnExpired, OnLoaded, OnShown;
    platform::Event<const std::string&> OnLoadFailed, OnPlayFailed;
    platform::Event<const std::string&, float> OnRewarded;

protected:
    void Update(float) override;

private:
    void OpenView();
    void CloseView();

    bool loading_ = false;
    bool ready_ = false;
    bool showing_ = false;
    bool rewardGiven_ = false;
    double shownAt_ = 0.0;
    platform::WeakRef<platform::GameObject> view_;
    platform::WeakRef<platform::Text> countdown_;
    platform::Subscription closeClick_;
};

}  // namespace hearts
