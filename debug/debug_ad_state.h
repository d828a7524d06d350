#pragma once
// The developer ads screen: forces ads on or off, loads and shows the
// round-over interstitial and shows a rewarded video for a chosen location,
// with each show button usable exactly when the ad manager has that ad.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"
#include "services/ad_manager.h"

namespace platform {
class Button;
class Dropdown;
class Toggle;
}  // namespace platform

namespace hearts {

class DebugAdStateView : public UIView {
public:
    InterstitialPlacement interstitialPlacement = InterstitialPlacement::Int_RoundOver;
    RewardedVideoLocation rewardedVideoLocation = RewardedVideoLocation::RV_Lobby_Diamonds;

    void Initialize() override;
    void OnEnter() override;
    void OnExit() override;

    void RefreshControls();
    void ShowInterstitial();
    void ShowRewardedVideo();

    platform::Button* ShowInterstitialButton() const { return showInterstitialButton_; }
    platform::Button* ShowRewardedVideoButton() const { return showRewardedVideoButton_; }
    platform::Toggle* ForceAdsOnToggle() const { return forceAdsOnToggle_; }
    platform::Toggle* ForceAdsOffToggle() const { return forceAdsOffToggle_; }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Toggle* forceAdsOnToggle_ = nullptr;
    platform::Toggle* forceAdsOffToggle_ = nullptr;
    platform::Button* refreshButton_ = nullptr;
    platform::Button* loadInterstitialButton_ = nullptr;
    platform::Button* showInterstitialButton_ = nullptr;
    platform::Button* showRewardedVideoButton_ = nullptr;
    platform::Dropdown* rewardedVideoLocationDropdown_ = nullptr;
    platform::SubscriptionSet bindings_;
};

class DebugAdState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugAdStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugAdStateView* View() const { return debugAdStateView_; }

private:
    DebugAdStateView* debugAdStateView_ = nullptr;
};

}  // namespace hearts
