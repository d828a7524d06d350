#pragma once
// The prize-box screen: a machine pushed on top of whatever is showing, with
// one box state per box type. The box stays closed for its minimum time while
// the grant and the opening run, then shows the first reward; "collect"
// closes it and hands control back to whoever asked for the box.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "meta/meta_records.h"
#include "meta/prize_boxes.h"
#include "meta/ui_store_bundle_data.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Button;
class Image;
class Text;
}  // namespace platform

namespace hearts {

class PrizeBoxStateView : public UIView {
public:
    static constexpr const char* countFrontString = "x ";
    static constexpr const char* openAnimationTrigger = "Open";
    static constexpr const char* collectAnimationTrigger = "Collect";

    void ShowReward(const UIPrizeBoxReward& reward);
    void Collect();
    void OnExit() override;

    platform::Image* RewardImage() const { return rewardImage_; }
    platform::Text* RewardAmountText() const { return rewardAmountText_; }
    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    struct IconRow {
        std::string iconID;
        std::string sprite;
        void Serialize(platform::json::Archive& ar) {
            ar("iconID", iconID);
            ar("sprite", sprite);
        }
    };

    platform::Animator* animator_ = nullptr;
    platform::Image* rewardImage_ = nullptr;
    platform::Text* rewardAmountText_ = nullptr;
    UIItemIconDatabase icons_;
};

class PrizeBoxState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override { return prefabType_; }
    void LoadCanvasView(bool loadChildren) override;
    void LoadFields(platform::FieldReader& reader) override;

    // Shows the first line; an empty list leaves the box as it is.
    void GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>& lines);
    void Collect();
    PrizeBoxStateView* View() const { return prizeBoxStateView_; }

private:
    ePrefabTypes prefabType_ = ePrefabTypes::PrizeBoxRarity01StateView;
    PrizeBoxStateView* prizeBoxStateView_ = nullptr;
};

class PrizeBoxStateMachineView : public UIView {
public:
    static constexpr const char* openAnimationTrigger = "Open";
    static constexpr const char* collectAnimationTrigger = "Collect";

    platform::Event<> OnCollect;
    platform::Event<> OnCollectFinished;

    void Initialize() override;
    void Uninitialize() override;
    void OnEnter() override;
    void Open();
    void OnCollectButtonClicked();
    void OnCollectAnimationFinished();
    static void RegisterCues(platform::CueTable<PrizeBoxStateMachineView>& table);

    platform::Button* CollectButton() const { return collectButton_; }
    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override { return {"OnCollectAnimationFinished"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Animator* animator_ = nullptr;
    platform::Button* collectButton_ = nullptr;
    AudioClipData collectButtonClickedAudio_;
    platform::Subscription click_;
    // One collect per box: a second tap during the collect animation is ignored.
    bool collecting_ = false;
};

class PrizeBoxStateMachine : public UIGameObjectStateMachine {
public:
    static constexpr const char* grantPrizeBoxAPIAction = PrizeBoxOpening::grantPrizeBoxAPIAction;
    static constexpr const char* openPrizeBoxAPIAction = PrizeBoxOpening::openPrizeBoxAPIAction;

    struct PrizeBoxStateData {
        ePrizeBoxType prizeBoxType = ePrizeBoxType::Rarity_01;
        PrizeBoxState* prizeBoxState = nullptr;
    };

    platform::Event<> OnPrizeBoxCollected;

    void Initialize() override;
    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::PrizeBoxStateMachineView;
    }
    void LoadCanvasView(bool loadChildren) override;
    void LoadFields(platform::FieldReader& reader) override;

    void PushPrizeBoxState(const OpenPrizeBoxEventArgs& args);
    void RequestPrizeBox(ePrizeBoxType boxType);
    // Shows canned lines (the developer screen): no request, no balance change.
    void GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>& lines);

    PrizeBoxState* CurrentPrizeBoxState() const { return currentPrizeBoxState_; }
    PrizeBoxStateMachineView* View() const { return prizeBoxStateMachineView_; }
    // The lines of the box on screen; empty once it is closed.
    const std::vector<UIPrizeBoxReward>& ShownReward() const { return shownReward_; }

private:
    PrizeBoxOpening& Opening();
    void OnCollect();
    void OnCollectFinished();
    void OnFailure();
    // Pops the box and the machine, then runs the requester's callback.
    void Finish();

    std::vector<PrizeBoxStateData> prizeBoxStates_;
    // The box type of each child state, in the order of "states".
    std::vector<std::string> prizeBoxTypes_;
    PrizeBoxStateMachineView* prizeBoxStateMachineView_ = nullptr;
    PrizeBoxState* currentPrizeBoxState_ = nullptr;
    std::optional<OpenPrizeBoxEventArgs> openPrizeBoxEventArgs_;
    std::vector<UIPrizeBoxReward> shownReward_;
    platform::WeakRef<PrizeBoxOpening> opening_;
    platform::SubscriptionSet openingEvents_;
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
