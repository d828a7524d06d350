/*
 * Plays the part of an ad SDK inside the game: it reports ready after a set number of frames, then
 * loads, shows and closes ads drawn as a simple full-screen panel. A unit goes from Load to ready
 * on its next Update, Show opens the panel, and Update runs the countdown, grants the reward and
 * may close the ad as a simulated viewer. Results go out through events, and the shared
 * AdSdkSettings decide fills, timing and viewer behaviour.
 */
#include "services/ad_sdk_standin.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"

namespace hearts {

// One instance for the whole process, read again at each use, so a change takes effect even on an
// ad already showing.
AdSdkSettings& AdSdkSettings::Current() {
    static AdSdkSettings settings;
    return settings;
}

void AdSdkManager::Update(float) {
    if (initialized_) {
        return;
    }
    // With a setting of 3 the event fires on the third Update; 0 and 1 both fire on the first.
    if (++frames_ >= AdSdkSettings::Current().initializationFrames) {
        initialized_ = true;
        Initialized.Invoke();
    }
}

// Only raises a flag: the result arrives in the next Update, so no listener is called from inside
// Load.
void StandInAdUnit::Load() {
    if (ready_ || loading_ || showing_) {
        return;
    }
    loading_ = true;
}

void StandInAdUnit::Show() {
    if (!ready_ || showing_) {
        OnPlayFailed.Invoke(std::string("No ad is loaded"));
        return;
    }
    // State and view are set before any event, so listeners that query the unit see it as showing.
    // OnShown comes before OnImpression.
    ready_ = false;
    showing_ = true;
    rewardGiven_ = false;
    shownAt_ = platform::Time::UnscaledTime();
    OpenView();
    OnShown.Invoke();
    const auto& s = AdSdkSettings::Current();
    ImpressionData impression;
    impression.adUnitId = adUnitId;
    impression.adUnitFormat = rewarded ? "Rewarded Video" : "Fullscreen";
    impression.networkName = s.network;
    impression.precision = s.precision;
    impression.publisherRevenue = s.revenue;
    OnImpression.Invoke(impression);
}

double StandInAdUnit::SecondsLeft() const {
    if (!showing_) {
        return 0.0;
    }
    const double left =
        AdSdkSettings::Current().countdownSeconds - (platform::Time::UnscaledTime() - shownAt_);
    return left > 0.0 ? left : 0.0;
}

// The flag is cleared first, so a repeated close returns at once. OnLoaded comes before
// OnDismissed, so a dismissal handler can already show the next ad; when loads are set to fail,
// the unit stays empty.
void StandInAdUnit::Close() {
    if (!showing_) {
        return;
    }
    showing_ = false;
    CloseView();
    // Like mediation SDKs, the unit holds its next ad ready as one closes.
    if (!AdSdkSettings::Current().loadFails) {
        ready_ = true;
        OnLoaded.Invoke();
    }
    OnDismissed.Invoke();
}

void StandInAdUnit::Update(float) {
    const auto& s = AdSdkSettings::Current();
    if (loading_) {
        loading_ = false;
        if (s.loadFails) {
            OnLoadFailed.Invoke(std::string("No fill"));
        } else {
            ready_ = true;
            OnLoaded.Invoke();
        }
    }
    if (!showing_) {
        return;
    }
    const double left = SecondsLeft();
    if (auto* countdown = countdown_.Get()) {
        // Rounding up shows 3 for 2.1 seconds left, and 0 is never displayed.
        countdown->SetText(left > 0.0
                               ? fmt::format("Ad ends in {}", static_cast<int>(std::ceil(left)))
                               : std::string(rewarded ? "Reward granted" : "Ad finished"));
    }
    // The reward comes before the closing below, so a viewer who watches to the end causes
    // OnRewarded and then OnDismissed.
    if (left <= 0.0 && rewarded && !rewardGiven_) {
        rewardGiven_ = true;
        OnRewarded.Invoke(s.rewardCurrency, s.rewardAmount);
    }
    if (s.viewerIsPlayer) {
        return;
    }
    const double elapsed = s.countdownSeconds - left;
    // A viewer who gives up leaves at half time: with a 10 second countdown, after 5, before any
    // reward is due.
    if (s.viewerWatchesToEnd ? left <= 0.0 : elapsed >= s.countdownSeconds / 2.0) {
        Close();
    }
}

void StandInAdUnit::OpenView() {
    auto& root =
        platform::GameObject::Create(rewarded ? "StandInRewardedVideo" : "StandInInterstitial");
    view_ = &root;
    auto& canvas = root.AddComponent<platform::Canvas>();
    canvas.SetScaleMode(platform::Canvas::ScaleMode::ScaleWithScreenSize);
    canvas.SetReferenceResolution({720.0f, 1280.0f});
    canvas.SetSortingOrder(1000);
    auto rect = [](platform::GameObject& g, glm::vec2 min, glm::vec2 max, glm::vec2 pos,
                   glm::vec2 size) {
        auto& r = platform::RectTransform::Of(g);
        r.SetAnchorMin(min);
        r.SetAnchorMax(max);
        r.SetPivot({0.5f, 0.5f});
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(pos);
        return &r;
    };
    auto& panel = platform::GameObject::Create("Panel", &root.GetTransform());
    // Anchors at opposite corners with no extra size stretch the panel over the whole canvas.
    rect(panel, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    panel.AddComponent<platform::Image>().SetColor({0.08f, 0.10f, 0.18f, 0.96f});

    auto text = [&](const std::string& name, const std::string& content, glm::vec2 pos, int size) {
        auto& g = platform::GameObject::Create(name, &panel.GetTransform());
        rect(g, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {640, 120});
        auto& t = g.AddComponent<platform::Text>();
        t.SetText(content);
        t.SetFontSize(size);
        t.SetAlignment(platform::TextAnchor::MiddleCenter);
        t.SetColor({1, 1, 1, 1});
        return &t;
    };
    text("Title", rewarded ? "Rewarded video" : "Advertisement", {0, 260}, 56);
    text("Unit", "Ad unit " + adUnitId, {0, 150}, 28);
    countdown_ = text("Countdown", "", {0, 0}, 44);
    if (rewarded) {
        const auto& s = AdSdkSettings::Current();
        text("Reward", fmt::format("Watch to the end for {} {}", s.rewardAmount, s.rewardCurrency),
             {0, -120}, 32);
    }
    auto& close = platform::GameObject::Create("Close", &panel.GetTransform());
    // Anchored to the top right corner: a centre 70 units in and a 100 unit square leave a 20 unit
    // margin.
    rect(close, {1, 1}, {1, 1}, {-70, -70}, {100, 100});
    close.AddComponent<platform::Image>().SetColor({0.85f, 0.2f, 0.25f, 1.0f});
    auto& button = close.AddComponent<platform::Button>();
    closeClick_ = button.OnClick().Add([this] { Close(); });
    auto& x = platform::GameObject::Create("X", &close.GetTransform());
    rect(x, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    auto& label = x.AddComponent<platform::Text>();
    label.SetText("X");
    label.SetFontSize(48);
    label.SetAlignment(platform::TextAnchor::MiddleCenter);
    label.SetColor({1, 1, 1, 1});
}

void StandInAdUnit::CloseView() {
    closeClick_.Reset();
    countdown_.Reset();
    if (auto* view = view_.Get()) {
        platform::GameObject::Destroy(view);
    }
    view_.Reset();
}

}  // namespace hearts
