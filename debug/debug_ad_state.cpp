/*
 * Drives the ad manager from a debug screen and keeps the screen's controls in step with it.
 * Initialize fills the location dropdown, OnEnter binds the controls and the manager's load and
 * refresh events, and OnExit drops those bindings. Clicks go to the manager, and its events come
 * back through RefreshControls, which reads availability afresh instead of keeping a copy. The
 * chosen location lives in a view field, so it outlasts an exit and is put back in the dropdown on
 * the next entry.
 */
#include "debug/debug_ad_state.h"

#include <fmt/format.h>

#include "debug/debug_view_controls.h"
#include "platform/io/log.h"

namespace hearts {

using namespace debug_controls;

namespace {

// The locations a developer may show, in the dropdown's order.
constexpr RewardedVideoLocation kOfferedLocations[] = {
    RewardedVideoLocation::RV_Lobby_Diamonds, RewardedVideoLocation::RV_GO_DoubleXP,
    RewardedVideoLocation::RV_MaC_Souvenir, RewardedVideoLocation::RV_Goals_NewGoal};

}  // namespace

void DebugAdStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("forceAdsOnToggle", forceAdsOnToggle_);
    reader.Ref("forceAdsOffToggle", forceAdsOffToggle_);
    reader.Ref("refreshButton", refreshButton_);
    reader.Ref("loadInterstitialButton", loadInterstitialButton_);
    reader.Ref("showInterstitialButton", showInterstitialButton_);
    reader.Ref("showRewardedVideoButton", showRewardedVideoButton_);
    reader.Ref("rewardedVideoLocationDropdown", rewardedVideoLocationDropdown_);
}

// Uses the same key strings as LoadFields, so a control added to one belongs in both.
std::vector<std::string> DebugAdStateView::MissingReferences() const {
    return Missing{}
        .Check(forceAdsOnToggle_, "forceAdsOnToggle")
        .Check(forceAdsOffToggle_, "forceAdsOffToggle")
        .Check(refreshButton_, "refreshButton")
        .Check(loadInterstitialButton_, "loadInterstitialButton")
        .Check(showInterstitialButton_, "showInterstitialButton")
        .Check(showRewardedVideoButton_, "showRewardedVideoButton")
        .Check(rewardedVideoLocationDropdown_, "rewardedVideoLocationDropdown")
        .Names();
}

void DebugAdStateView::Initialize() {
    UIView::Initialize();
    if (rewardedVideoLocationDropdown_ != nullptr) {
        rewardedVideoLocationDropdown_->ClearOptions();
        std::vector<std::string> names;
        for (RewardedVideoLocation location : kOfferedLocations) {
            names.emplace_back(ToString(location));
        }
        rewardedVideoLocationDropdown_->AddOptions(names);
        // The option index is the enum value less one, so the label matches only while the offered
        // locations have the values 1 to 4 in table order: value 3 selects option 2, the third
        // name.
        rewardedVideoLocationDropdown_->SetValueWithoutNotify(
            static_cast<int>(rewardedVideoLocation) - 1);
    }
}

void DebugAdStateView::OnEnter() {
    UIView::OnEnter();
    // Emptied first, so that entering twice without an exit can't leave two listeners answering
    // one click.
    bindings_.Clear();
    OnToggle(bindings_, forceAdsOnToggle_, [](bool on) {
        if (auto* ads = AdManager::Instance()) {
            ads->SetForceAdsOn(on);
        }
    });
    OnToggle(bindings_, forceAdsOffToggle_, [](bool off) {
        if (auto* ads = AdManager::Instance()) {
            ads->SetForceAdsOff(off);
        }
    });
    // Only raises the event; the subscription below then brings the click back to RefreshControls.
    OnClick(bindings_, refreshButton_, []() {
        if (auto* ads = AdManager::Instance()) {
            Raise(ads->Events().OnAdsRefreshed);
        }
    });
    OnClick(bindings_, loadInterstitialButton_, [this]() {
        if (auto* ads = AdManager::Instance()) {
            ads->LoadInterstitial(interstitialPlacement);
        }
    });
    OnClick(bindings_, showInterstitialButton_, [this]() { ShowInterstitial(); });
    OnClick(bindings_, showRewardedVideoButton_, [this]() { ShowRewardedVideo(); });
    // The option indexes the table, so 2 picks the third location, and an index outside the table
    // keeps the former one. The refresh is needed because availability and cap are asked for each
    // location.
    OnChoose(bindings_, rewardedVideoLocationDropdown_, [this](int option) {
        if (option >= 0 && option < static_cast<int>(std::size(kOfferedLocations))) {
            rewardedVideoLocation = kOfferedLocations[option];
        }
        RefreshControls();
    });
    // These subscriptions need a manager at entry, while the click handlers above look it up at
    // each click. A load that finishes with the screen open updates the show buttons without
    // another click.
    if (auto* ads = AdManager::Instance()) {
        AdEvents& events = ads->Events();
        bindings_ += events.OnInterstitialLoaded.Add([this]() { RefreshControls(); });
        bindings_ += events.OnRewardedVideoLoaded.Add([this]() { RefreshControls(); });
        bindings_ += events.OnAdsRefreshed.Add([this]() { RefreshControls(); });
    }
    if (rewardedVideoLocationDropdown_ != nullptr) {
        rewardedVideoLocationDropdown_->SetValueWithoutNotify(
            static_cast<int>(rewardedVideoLocation) - 1);
    }
    RefreshControls();
}

// Handlers capture this view, and the manager's events would go on calling RefreshControls after
// the exit if the set were kept.
void DebugAdStateView::OnExit() {
    UIView::OnExit();
    bindings_.Clear();
}

// Without a manager both show buttons go off and the toggles stay as they are.
void DebugAdStateView::RefreshControls() {
    auto* ads = AdManager::Instance();
    if (ads == nullptr) {
        SetInteractable(showInterstitialButton_, false);
        SetInteractable(showRewardedVideoButton_, false);
        return;
    }
    // Each toggle's listener writes back what the manager already holds.
    if (forceAdsOnToggle_ != nullptr) {
        forceAdsOnToggle_->SetIsOn(ads->ForceAdsOn());
    }
    if (forceAdsOffToggle_ != nullptr) {
        forceAdsOffToggle_->SetIsOn(ads->ForceAdsOff());
    }
    SetInteractable(showInterstitialButton_, ads->IsInterstitialAvailable(interstitialPlacement));
    // A video that is loaded but capped for its location still leaves the button off.
    SetInteractable(showRewardedVideoButton_,
                    ads->IsRewardedVideoAvailable(rewardedVideoLocation) &&
                        !ads->IsRewardedVideoCapped(rewardedVideoLocation));
}

void DebugAdStateView::ShowInterstitial() {
    if (auto* ads = AdManager::Instance()) {
        ads->ShowInterstitial(interstitialPlacement,
                              []() { platform::Log::Info("Interstitial Complete"); });
    }
}

// The completion captures nothing from the view, so it can run after the screen has closed. It
// logs failures as well, with False in first place.
void DebugAdStateView::ShowRewardedVideo() {
    AdManager::ShowRewardedVideo(
        rewardedVideoLocation,
        [](bool success, const std::string& message, RewardedVideoLocation location,
           const std::string& rewardName, int rewardAmount) {
            platform::Log::Info(fmt::format("Rewarded Video Complete {0} | {1} | {2} | {3} | {4}",
                                            success ? "True" : "False", message, ToString(location),
                                            rewardName, rewardAmount));
        });
}

void DebugAdState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugAdStateView>(debugAdStateView_, {});
}

}  // namespace hearts
