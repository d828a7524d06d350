/*
 * Runs the popup from loading to closing. When a state loads its view, it picks the bundle for its
 * power-up and passes it to Initialize; OnEnter then hooks up the buttons and the balance. A buy
 * click goes to the quick store, and its reply ends in OnPurchaseFinished, which shows the result
 * window. Close and continue raise OnCloseStore, which the state forwards to the machine, and the
 * machine pops the state. Initialize has to come before OnEnter, because the buy button is hooked
 * up only when a bundle is present.
 */
#include "meta/store_state_machine.h"

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "meta/powerup_quick_store.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_text.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::SetActive;
using view_helpers::SetText;

namespace {

constexpr const char* HardCurrency = "HC";

// An empty path clears the sprite, so an item without an icon row does not keep the previous
// picture.
void SetPicture(platform::Image* image, const std::string& path) {
    if (image != nullptr) {
        image->SetSprite(path.empty() ? nullptr : platform::Sprite::Load(path));
    }
}

int Balance() {
    auto* backend = BackendManager::Instance();
    return backend != nullptr && backend->Inventory() != nullptr
               ? backend->Inventory()->GetCurrency(HardCurrency)
               : 0;
}

}  // namespace

// ---- the popup ----

void PowerUpStoreStateView::LoadFields(platform::FieldReader& reader) {
    // The Ref keys are repeated in MissingReferences, so a renamed key must change in both places.
    reader.Ref("animator", animator_);
    reader.Ref("closeButton", closeButton_);
    reader.Ref("diamondsText", diamondsText_);
    reader.Ref("bundleTitleText", bundleTitleText_);
    reader.Ref("bundleItemIcon", bundleItemIcon_);
    reader.Ref("bundleItemAmountText", bundleItemAmountText_);
    reader.Ref("buyButton", buyButton_);
    reader.Ref("buyPriceText", buyPriceText_);
    reader.Ref("continueWindowParent", continueWindowParent_);
    reader.Ref("continueButton", continueButton_);
    reader.Ref("resultIcon", resultIcon_);
    reader.Ref("resultAmountText", resultAmountText_);
    reader.Ref("successTitle", successTitle_);
    reader.Ref("successMessage", successMessage_);
    reader.Ref("failureTitle", failureTitle_);
    reader.Ref("failureMessage", failureMessage_);
    reader.Ref("failureMessageText", failureMessageText_);
    reader.Field("icons", icons_.iconAssets);
    reader.Field("purchaseClickedAudio", purchaseClickedAudio_);
    reader.Field("closeClickedAudio", closeClickedAudio_);
    reader.Field("continueClickedAudio", continueClickedAudio_);
    reader.Field("boughtSomethingAudio", boughtSomethingAudio_);
}

// Lists the widgets left null and an icon table with no rows. Audio clips are not reported.
std::vector<std::string> PowerUpStoreStateView::MissingReferences() const {
    std::vector<std::string> missing;
    const auto need = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    need(animator_, "animator");
    need(closeButton_, "closeButton");
    need(diamondsText_, "diamondsText");
    need(bundleTitleText_, "bundleTitleText");
    need(bundleItemIcon_, "bundleItemIcon");
    need(bundleItemAmountText_, "bundleItemAmountText");
    need(buyButton_, "buyButton");
    need(buyPriceText_, "buyPriceText");
    need(continueWindowParent_, "continueWindowParent");
    need(continueButton_, "continueButton");
    need(resultIcon_, "resultIcon");
    need(resultAmountText_, "resultAmountText");
    need(successTitle_, "successTitle");
    need(successMessage_, "successMessage");
    need(failureTitle_, "failureTitle");
    need(failureMessage_, "failureMessage");
    need(failureMessageText_, "failureMessageText");
    if (icons_.iconAssets.empty()) {
        missing.emplace_back("icons");
    }
    return missing;
}

void PowerUpStoreStateView::RegisterCues(platform::CueTable<PowerUpStoreStateView>& table) {
    table.Add("PlayBoughtSomethingAudio", &PowerUpStoreStateView::PlayBoughtSomethingAudio);
}

void PowerUpStoreStateView::Initialize(PowerUpType powerUpType,
                                       const std::optional<UIStoreBundleData>& itemData) {
    powerUpType_ = powerUpType;
    bundleData_ = itemData;
    // A missing bundle is logged and not fatal: the popup still opens with its balance and close
    // button.
    if (!bundleData_) {
        DebugLogger::LogError("No quick-store bundle for power-up " +
                              std::to_string(static_cast<int>(powerUpType)));
    }
    ShowBundle();
}

void PowerUpStoreStateView::ShowBundle() {
    SetActive(buyButton_ != nullptr ? &buyButton_->GetGameObject() : nullptr,
              bundleData_.has_value());
    if (!bundleData_) {
        return;
    }
    // This sorts the item list inside bundleData_ and keeps a pointer to the bundle. The item
    // shown below and the one in OnPurchaseFinished both rely on that order.
    uiStoreBundle_.Initialize(*bundleData_, icons_);
    SetText(bundleTitleText_, bundleData_->Name);
    SetText(buyPriceText_, bundleData_->OriginalPriceString);
    // The authored layout holds one item: the largest amount.
    if (!uiStoreBundle_.ShownItems().empty()) {
        const UIStoreBundledItemData& item = uiStoreBundle_.ShownItems().front();
        SetPicture(bundleItemIcon_, item.Icon);
        SetText(bundleItemAmountText_, countFrontString + std::to_string(item.Amount));
    }
}

void PowerUpStoreStateView::ListenToBuyButton(bool listen) {
    // Dropping the old subscription first keeps at most one click listener, so two calls with true
    // cannot make one click buy twice.
    buy_.Reset();
    if (listen && buyButton_ != nullptr && bundleData_) {
        buy_ = buyButton_->AddClickListener([this]() { OnStoreItemClicked(); });
    }
}

void PowerUpStoreStateView::ShowBalance(int amount) {
    SetText(diamondsText_, std::to_string(amount));
}

void PowerUpStoreStateView::OnEnter() {
    // The last visit may have ended on the result window, so each entry starts with it hidden.
    SetActive(continueWindowParent_, false);
    purchaseUnderWay_ = false;
    // Subscriptions are added with +=, so without this clear a second entry without OnExit would
    // handle each click twice.
    buttons_.Clear();
    if (closeButton_ != nullptr) {
        buttons_ += closeButton_->AddClickListener([this]() { OnCloseButtonClicked(); });
    }
    if (continueButton_ != nullptr) {
        buttons_ += continueButton_->AddClickListener([this]() { OnContinueButtonClicked(); });
    }
    // Also makes buying possible again after a visit whose purchase click removed the listener.
    ListenToBuyButton(true);
    ShowBalance(Balance());
    balance_.Reset();
    if (auto* backend = BackendManager::Instance()) {
        balance_ = backend->Events().OnCurrencyChanged.Add(
            this, &PowerUpStoreStateView::OnDiamondAmoundChanged);
    }
    if (animator_ != nullptr) {
        // Both ways of closing disable the animator, so it is enabled again before the intro
        // plays.
        animator_->SetEnabled(true);
        animator_->Play("MoveIn");
    }
    if (bundleData_ && bundleData_->PriceType == PriceType::HardCurrency) {
        AnalyticsManager::LogPowerUpNavStore(
            powerUpType_, AnalyticsManager::PowerUpStoreResultType::SpentCredits);
    }
}

void PowerUpStoreStateView::OnStoreItemClicked() {
    Play(purchaseClickedAudio_);
    // One purchase per visit: a second click must not pay twice.
    ListenToBuyButton(false);
    // Only hard-currency bundles are sold here; another price type starts no purchase and shows no
    // result window.
    if (!bundleData_ || bundleData_->PriceType != PriceType::HardCurrency) {
        return;
    }
    auto* backend = BackendManager::Instance();
    PowerUpQuickStore* store = backend != nullptr ? backend->GetPowerUpQuickStore() : nullptr;
    if (store == nullptr) {
        OnPurchaseFinished(false);
        return;
    }
    // Set before the call, so that a callback running inside PurchasePowerUp can clear it. Set
    // afterwards, it would stay true once the purchase had ended.
    purchaseUnderWay_ = true;
    // The reply may come after the popup is destroyed. The weak reference drops it then, where a
    // captured this would dangle.
    platform::WeakRef<PowerUpStoreStateView> self(this);
    store->PurchasePowerUp(
        bundleData_->ItemID, bundleData_->OriginalPrice,
        [self]() {
            if (auto* view = self.Get()) {
                view->OnPurchaseSuccess();
            }
        },
        [self]() {
            if (auto* view = self.Get()) {
                view->OnPurchaseFailure();
            }
        });
    AnalyticsManager::LogPowerUpNavStore(powerUpType_,
                                         AnalyticsManager::PowerUpStoreResultType::SpentCredits);
}

void PowerUpStoreStateView::OnPurchaseSuccess() {
    // The quick store has unlocked the bundle's power-ups with the purchase.
    OnPurchaseFinished(true);
}

void PowerUpStoreStateView::OnPurchaseFailure() {
    OnPurchaseFinished(false);
}

// Common end of a purchase that succeeded, failed or could not start. The buy button stays without
// a listener, so another try needs a new OnEnter.
void PowerUpStoreStateView::OnPurchaseFinished(bool successful) {
    purchaseUnderWay_ = false;
    SetActive(continueWindowParent_, true);
    // ShowBundle has sorted this list and filled in the icons, so the front item is the one
    // offered: with amounts 1 and 5, the result shows 5.
    if (bundleData_ && !bundleData_->BundledItems.empty()) {
        const UIStoreBundledItemData& first = bundleData_->BundledItems.front();
        SetPicture(resultIcon_, first.Icon);
        SetText(resultAmountText_, countFrontString + std::to_string(first.Amount));
    }
    SetActive(successTitle_, successful);
    SetActive(successMessage_, successful);
    SetActive(failureTitle_, !successful);
    SetActive(failureMessage_, !successful);
    if (!successful) {
        // Short of diamonds is the usual cause; a request that failed for
        // another reason must not blame the balance.
        const bool short_ = bundleData_ && Balance() < static_cast<int>(bundleData_->OriginalPrice);
        // With a price of 50 and a balance of 30 the quick store's own message is shown; with a
        // balance of 80 it is the general one.
        SetText(failureMessageText_,
                short_ ? PowerUpQuickStore::PurchaseResultMessage(false) : purchaseFailedMessage);
    }
    if (animator_ != nullptr) {
        animator_->SetEnabled(true);
        animator_->Play(purchaseFinishedState);
    }
}

// The popup does not remove itself: the pop happens in StoreStateMachine::CloseStore. A purchase
// still under way is not cancelled.
void PowerUpStoreStateView::OnCloseButtonClicked() {
    Play(closeClickedAudio_);
    if (animator_ != nullptr) {
        animator_->SetEnabled(false);
    }
    if (OnCloseStore.HasListeners()) {
        OnCloseStore.Invoke();
    }
}

void PowerUpStoreStateView::OnContinueButtonClicked() {
    Play(continueClickedAudio_);
    if (animator_ != nullptr) {
        animator_->SetEnabled(false);
    }
    if (OnCloseStore.HasListeners()) {
        OnCloseStore.Invoke();
    }
}

void PowerUpStoreStateView::OnDiamondAmoundChanged(const std::string& currency,
                                                   int /*changedAmount*/, int currentAmount) {
    // The event also reports other currencies, which must not overwrite the diamond count.
    if (currency == HardCurrency) {
        ShowBalance(currentAmount);
    }
}

void PowerUpStoreStateView::PlayBoughtSomethingAudio() {
    Play(boughtSomethingAudio_);
}

// Undoes what OnEnter hooked up, so a closed popup ignores clicks and balance changes. The bundle
// is kept, which lets OnEnter run again without another Initialize.
void PowerUpStoreStateView::OnExit() {
    SetActive(continueWindowParent_, false);
    buttons_.Clear();
    buy_.Reset();
    balance_.Reset();
    AnalyticsManager::LogPowerUpNavStore(powerUpType_,
                                         AnalyticsManager::PowerUpStoreResultType::Dismiss);
}

// Drops the subscriptions even if OnExit did not run. Unlike OnExit, it logs no dismissal and
// touches no widget.
void PowerUpStoreStateView::Uninitialize() {
    buttons_.Clear();
    buy_.Reset();
    balance_.Reset();
}

// ---- the states ----

void StorePowerUpState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<PowerUpStoreStateView>(powerUpStoreStateView_, [this](PowerUpStoreStateView& view) {
        // Passing the event on through the state lets the machine subscribe before any view
        // exists.
        closing_ = view.OnCloseStore.Add([this]() {
            if (OnCloseStore.HasListeners()) {
                OnCloseStore.Invoke();
            }
        });
        auto* backend = BackendManager::Instance();
        const PowerUpQuickStore* store =
            backend != nullptr ? backend->GetPowerUpQuickStore() : nullptr;
        std::optional<UIStoreBundleData> bundle;
        if (store != nullptr) {
            // A new PowerUpType needs a case here, or its store opens without a bundle.
            switch (StorePowerUpType()) {
                case PowerUpType::GoldenHand:
                    bundle = store->GoldenHandQuickStore();
                    break;
                case PowerUpType::PointsBlocker:
                    bundle = store->PointsBlockerQuickStore();
                    break;
                case PowerUpType::Undo:
                    bundle = store->UndoQuickStore();
                    break;
            }
        }
        view.Initialize(StorePowerUpType(), bundle);
    });
}

void StoreStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Ref("storeGoldenHandState", storeGoldenHandState_);
    reader.Ref("storePointsBlockerState", storePointsBlockerState_);
    reader.Ref("storeUndoState", storeUndoState_);
}

void StoreStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    // Two listeners on one state would call CloseStore twice and pop two states for a single
    // close.
    subscriptions_.Clear();
    // The casts give the braced list a single element type, since the three fields point to
    // different classes.
    for (StorePowerUpState* state : {static_cast<StorePowerUpState*>(storeGoldenHandState_),
                                     static_cast<StorePowerUpState*>(storePointsBlockerState_),
                                     static_cast<StorePowerUpState*>(storeUndoState_)}) {
        if (state != nullptr) {
            subscriptions_ += state->OnCloseStore.Add([this]() { CloseStore(); });
        }
    }
}

// Pops first and then looks for a remaining state, so the event marks the last store only. With
// Undo pushed over Golden Hand, closing Undo raises nothing and closing Golden Hand raises
// OnAllStoresClosed.
void StoreStateMachine::CloseStore() {
    PopState();
    if (GetCurrentState() == nullptr && OnAllStoresClosed.HasListeners()) {
        OnAllStoresClosed.Invoke();
    }
}

// An unassigned state makes the push do nothing; the two pushes below behave the same.
void StoreStateMachine::PushGoldenHandStoreState() {
    if (storeGoldenHandState_ != nullptr) {
        PushState(*storeGoldenHandState_);
    }
}

void StoreStateMachine::PushPointsBlockerStoreState() {
    if (storePointsBlockerState_ != nullptr) {
        PushState(*storePointsBlockerState_);
    }
}

void StoreStateMachine::PushUndoStoreState() {
    if (storeUndoState_ != nullptr) {
        PushState(*storeUndoState_);
    }
}

}  // namespace hearts
