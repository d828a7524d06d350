#pragma once
// The developer prize-box screen: opens a real box of a chosen type through
// the back end, shows a box without any request, and puts one of seven
// canned rewards on the box that is showing.
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "meta/meta_records.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
class Dropdown;
}  // namespace platform

namespace hearts {

class DebugPrizeBoxStateView : public UIView {
public:
    platform::Event<const std::vector<UIPrizeBoxReward>&> OnDebugGetReward;

    void Initialize() override;

    ePrizeBoxType GetSelectedPrizeBoxType() const;
    // The reward whose amount is the thresholdNum-th icon threshold of its
    // kind ("Diamonds" for diamonds, "PowerUp" otherwise), or 1 for none.
    static UIPrizeBoxReward GetPrizeBoxRewardObject(const std::string& itemId,
                                                    const std::string& displayName,
                                                    int thresholdNum);

    void OnOpenPrizeBoxButtonClicked();
    void OnFakeOpenPrizeBoxButtonClicked();
    void OnGetXPRewardButtonClicked();
    void OnGetUndoRewardButtonClicked();
    void OnGetUndoBundleRewardButtonClicked();
    void OnGetSmallDiamondsRewardButtonClicked();
    void OnGetMediumDiamondsRewardButtonClicked();
    void OnGetLargeDiamondsRewardButtonClicked();
    void OnGetPileDiamondsRewardButtonClicked();

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void GiveReward(const std::string& itemId, const std::string& displayName, int thresholdNum);

    platform::Dropdown* openPrizeBoxDropdown_ = nullptr;
    platform::Button* openPrizeBoxButton_ = nullptr;
    platform::Button* fakeOpenPrizeBoxButton_ = nullptr;
    platform::Button* getXPRewardButton_ = nullptr;
    platform::Button* getUndoRewardButton_ = nullptr;
    platform::Button* getUndoBundleRewardButton_ = nullptr;
    platform::Button* getSmallDiamondsRewardButton_ = nullptr;
    platform::Button* getMediumDiamondsRewardButton_ = nullptr;
    platform::Button* getLargeDiamondsRewardButton_ = nullptr;
    platform::Button* getPileDiamondsRewardButton_ = nullptr;
    platform::SubscriptionSet buttons_;
};

class DebugPrizeBoxState : public UIGameObjectState {
public:
    platform::Event<const std::vector<UIPrizeBoxReward>&> OnDebugGetReward;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugPrizeBoxStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugPrizeBoxStateView* View() const { return debugPrizeBoxStateView_; }

private:
    DebugPrizeBoxStateView* debugPrizeBoxStateView_ = nullptr;
    platform::Subscription reward_;
};

}  // namespace hearts
