/*
 * Links a store popup to the code that opens it. A caller pushes a store on the machine, and the
 * pushed state loads the view and gives it the bundle that matches StorePowerUpType. Requests to
 * close travel the other way, from the view's OnCloseStore to the state's and on to the machine,
 * which pops the state and raises OnAllStoresClosed once none is left.
 */
#pragma once
// The power-up quick stores: a machine of three store states sharing one
// popup view that sells one bundle of its power-up for diamonds.
#include <optional>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "meta/ui_store_bundle_data.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"
#include "services/analytics_manager.h"

namespace platform {
class Animator;
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace hearts {

// Holds both the sale side and the result side of the popup. The bundle is set at loading, while
// the button and balance listeners are attached in OnEnter and dropped in OnExit.
class PowerUpStoreStateView : public UIView {
public:
    static constexpr const char* countFrontString = "x ";
    // Animator state played for both outcomes; success and failure differ in the titles and
    // messages switched on.
    static constexpr const char* purchaseFinishedState = "OnPurchaseFinished";
    static constexpr const char* purchaseFailedMessage = "The purchase did not go through.";

    // Raised by both the close and the continue button. The view stays in place until a listener
    // acts on it.
    platform::Event<> OnCloseStore;

    // Once, when the view is loaded; a missing bundle leaves nothing to buy.
    void Initialize(hearts::PowerUpType powerUpType,
                    const std::optional<UIStoreBundleData>& itemData);
    void OnEnter() override;
    void OnExit() override;
    void Uninitialize() override;

    void OnStoreItemClicked();
    void OnPurchaseSuccess();
    void OnPurchaseFailure();
    // Also called with false when there is no quick store to ask, so the player still sees a
    // result.
    void OnPurchaseFinished(bool successful);
    void OnCloseButtonClicked();
    void OnContinueButtonClicked();
    void OnDiamondAmoundChanged(const std::string& currency, int changedAmount, int currentAmount);
    // Cue of the purchase-result animation.
    void PlayBoughtSomethingAudio();
    static void RegisterCues(platform::CueTable<PowerUpStoreStateView>& table);

    hearts::PowerUpType GetPowerUpType() const { return powerUpType_; }
    const UIStoreBundle& Bundle() const { return uiStoreBundle_; }
    // True from the moment a purchase is handed to the quick store until its result arrives or the
    // popup is entered again.
    bool PurchaseUnderWay() const { return purchaseUnderWay_; }
    platform::Button* BuyButton() const { return buyButton_; }
    platform::Button* CloseButton() const { return closeButton_; }
    platform::Button* ContinueButton() const { return continueButton_; }
    platform::GameObject* ContinueWindow() const { return continueWindowParent_; }
    platform::Text* DiamondsText() const { return diamondsText_; }
    platform::Text* FailureMessageText() const { return failureMessageText_; }
    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void ShowBundle();
    void ListenToBuyButton(bool listen);
    void ShowBalance(int amount);

    hearts::PowerUpType powerUpType_ = hearts::PowerUpType::GoldenHand;
    // Empty when no bundle was found for the power-up. uiStoreBundle_ points at this value and
    // sorts its items, so after a change ShowBundle must run again.
    std::optional<UIStoreBundleData> bundleData_;
    UIStoreBundle uiStoreBundle_;
    UIItemIconDatabase icons_;
    bool purchaseUnderWay_ = false;

    platform::Animator* animator_ = nullptr;
    platform::Button* closeButton_ = nullptr;
    platform::Text* diamondsText_ = nullptr;
    platform::Text* bundleTitleText_ = nullptr;
    platform::Image* bundleItemIcon_ = nullptr;
    platform::Text* bundleItemAmountText_ = nullptr;
    platform::Button* buyButton_ = nullptr;
    platform::Text* buyPriceText_ = nullptr;
    platform::GameObject* continueWindowParent_ = nullptr;
    platform::Button* continueButton_ = nullptr;
    platform::Image* resultIcon_ = nullptr;
    platform::Text* resultAmountText_ = nullptr;
    platform::GameObject* successTitle_ = nullptr;
    platform::GameObject* successMessage_ = nullptr;
    platform::GameObject* failureTitle_ = nullptr;
    platform::GameObject* failureMessage_ = nullptr;
    platform::Text* failureMessageText_ = nullptr;
    AudioClipData purchaseClickedAudio_;
    AudioClipData closeClickedAudio_;
    AudioClipData continueClickedAudio_;
    AudioClipData boughtSomethingAudio_;
    platform::SubscriptionSet buttons_;
    // Kept apart from buttons_ because the first buy click drops it, while close and continue must
    // go on working.
    platform::Subscription buy_;
    platform::Subscription balance_;
};

// One quick store; the three differ only in the power-up they sell.
class StorePowerUpState : public UIGameObjectState {
public:
    // Repeats the view's event, so it can be subscribed to before the view is loaded.
    platform::Event<> OnCloseStore;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::PowerUpStoreStateView; }
    void LoadCanvasView(bool loadChildren) override;
    PowerUpStoreStateView* View() const { return powerUpStoreStateView_; }

protected:
    // LoadCanvasView asks for this to choose the bundle, so a returned value needs a case in its
    // switch.
    virtual hearts::PowerUpType StorePowerUpType() const = 0;

private:
    // Null until LoadCanvasView has loaded the view, so callers of View() must check it.
    PowerUpStoreStateView* powerUpStoreStateView_ = nullptr;
    platform::Subscription closing_;
};

class StoreGoldenHandState : public StorePowerUpState {
protected:
    hearts::PowerUpType StorePowerUpType() const override {
        return hearts::PowerUpType::GoldenHand;
    }
};

class StorePointsBlockerState : public StorePowerUpState {
protected:
    hearts::PowerUpType StorePowerUpType() const override {
        return hearts::PowerUpType::PointsBlocker;
    }
};

class StoreUndoState : public StorePowerUpState {
protected:
    hearts::PowerUpType StorePowerUpType() const override { return hearts::PowerUpType::Undo; }
};

class StoreStateMachine : public UIGameObjectStateMachine {
public:
    // Raised when a pop leaves no current state, not for each store that closes.
    platform::Event<> OnAllStoresClosed;

    void Initialize() override;
    void PushGoldenHandStoreState();
    void PushPointsBlockerStoreState();
    void PushUndoStoreState();

    StoreGoldenHandState* GetStoreGoldenHandState() const { return storeGoldenHandState_; }
    StorePointsBlockerState* GetStorePointsBlockerState() const { return storePointsBlockerState_; }
    StoreUndoState* GetStoreUndoState() const { return storeUndoState_; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void CloseStore();

    StoreGoldenHandState* storeGoldenHandState_ = nullptr;
    StorePointsBlockerState* storePointsBlockerState_ = nullptr;
    StoreUndoState* storeUndoState_ = nullptr;
    // Holds one OnCloseStore listener per assigned state and is refilled on each Initialize.
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
