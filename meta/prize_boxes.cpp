/*
 * Two back-end requests run in a chain, a grant that yields a container id and then an opening
 * that yields the reward lines, while a timer keeps the box closed. Whichever of the lines and the
 * timer comes last calls Show, so both paths test what the other has left behind. args_ marks a
 * box in progress from its request until it is collected or fails. Rewards go into the local
 * inventory as soon as they arrive, not when they are shown.
 */
#include "meta/prize_boxes.h"

#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "foundation/debug_logger.h"

namespace hearts {

void PrizeBoxOpening::RequestPrizeBox(const OpenPrizeBoxEventArgs& args) {
    args_ = std::make_shared<OpenPrizeBoxEventArgs>(args);
    serverRewardData_.reset();
    shown_ = false;
    // Both callbacks keep the number they were issued under. If box 1 is still waiting when box 2
    // is requested, the counter stands at 2 and the answer for 1 fails the comparison.
    const int request = ++requestNumber_;
    auto* backend = BackendManager::Instance();
    // Stays 0 when there is no title data or the lookup throws: the box is still requested, only
    // without a minimum delay.
    float minimum = 0.0f;
    if (backend != nullptr && backend->TitleData().PrizeBoxAwardingData) {
        try {
            minimum = backend->TitleData().PrizeBoxAwardingData->GetMinimumClosedIdleTime(
                args.PrizeBoxType);
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
    }
    // Ends the wait of an earlier box, which could otherwise finish during this one and let it
    // show too early.
    StopAllRoutines();
    StartRoutine(MinimumWait(minimum));
    if (backend == nullptr) {
        GetPrizeBoxFailure();
        return;
    }
    const std::string name = grantPrizeBoxAPIAction + ToString(args.PrizeBoxType);
    backend->PlayFab().RequestGrantPrizeBoxes(
        args.PrizeBoxType, 1,
        APIActionData(name, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::ManualRetry),
        [this, alive = std::weak_ptr<int>(alive_), request](const std::string& containerItemId) {
            // The token is tested first because requestNumber_ is a member and must not be read
            // once the object is gone.
            if (!alive.expired() && request == requestNumber_) {
                RequestPrizeBoxReward(containerItemId);
            }
        },
        [this, alive = std::weak_ptr<int>(alive_), request]() {
            if (!alive.expired() && request == requestNumber_) {
                GetPrizeBoxFailure();
            }
        });
}

void PrizeBoxOpening::RequestPrizeBoxReward(const std::string& containerItemId) {
    const int request = requestNumber_;
    BackendManager::Instance()->PlayFab().RequestOpenPrizeBox(
        containerItemId,
        APIActionData(openPrizeBoxAPIAction + containerItemId, true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::ManualRetry),
        [this, alive = std::weak_ptr<int>(alive_), request,
         containerItemId](const std::vector<UIPrizeBoxReward>& lines) {
            if (!alive.expired() && request == requestNumber_) {
                OnRequestPrizeBoxRewardSuccess(lines, containerItemId);
            }
        },
        [this, alive = std::weak_ptr<int>(alive_), request]() {
            if (!alive.expired() && request == requestNumber_) {
                GetPrizeBoxFailure();
            }
        });
}

void PrizeBoxOpening::OnRequestPrizeBoxRewardSuccess(const std::vector<UIPrizeBoxReward>& lines,
                                                     const std::string& containerItemId) {
    // Credited before OnOpened runs, so that callback already works with the updated local
    // inventory.
    ItemEarnedFromPrizeBox(lines, containerItemId);
    if (args_ && args_->OnOpened) {
        // Moved to a local before the call, so the function outlives args_ should the callback
        // lead to that being replaced.
        auto onOpened = std::move(args_->OnOpened);
        args_->OnOpened = nullptr;
        onOpened();
    }
    serverRewardData_ = lines;
    // With a minimum of 2 seconds, an answer after 0.5 is stored here and shown by MinimumWait,
    // while an answer after 3 is shown at once.
    if (finishedIdleWait_) {
        Show(*serverRewardData_);
    }
}

void PrizeBoxOpening::GetPrizeBoxFailure() {
    // Closing the whole screen, not only the box, so the player is never
    // left on an empty prize-box screen.
    StopAllRoutines();
    args_.reset();
    serverRewardData_.reset();
    finishedIdleWait_ = false;
    if (OnPrizeBoxFailed.HasListeners()) {
        OnPrizeBoxFailed.Invoke();
    }
}

platform::Routine PrizeBoxOpening::MinimumWait(float seconds) {
    finishedIdleWait_ = false;
    co_await platform::WaitForSeconds(seconds);
    finishedIdleWait_ = true;
    if (serverRewardData_) {
        Show(*serverRewardData_);
    }
}

void PrizeBoxOpening::Show(const std::vector<UIPrizeBoxReward>& lines) {
    // The copy is needed because callers pass the contents of serverRewardData_, which the reset
    // below destroys.
    const auto shownLines = lines;
    serverRewardData_.reset();
    finishedIdleWait_ = false;
    shown_ = true;
    // An empty box shows nothing but can still be collected.
    if (OnShowReward.HasListeners()) {
        OnShowReward.Invoke(shownLines);
    }
}

void PrizeBoxOpening::Collect() {
    if (!args_) {
        return;
    }
    // Taking args_ out first makes IsOpen false while the listeners and the callback run. A
    // repeated Collect then returns early, and a box requested from the callback keeps its own
    // args_.
    auto args = std::move(args_);
    shown_ = false;
    if (OnPrizeBoxCollected.HasListeners()) {
        OnPrizeBoxCollected.Invoke();
    }
    if (args->OnFinishedOpening) {
        args->OnFinishedOpening();
    }
}

void PrizeBoxOpening::ItemEarnedFromPrizeBox(const std::vector<UIPrizeBoxReward>& lines,
                                             const std::string& /*containerItemId*/) {
    auto* backend = BackendManager::Instance();
    PlayFabInventory* inventory = backend != nullptr ? backend->Inventory() : nullptr;
    if (inventory == nullptr) {
        return;
    }
    for (const auto& line : lines) {
        if (line.ItemId == BackendConsts::Currency_Diamond) {
            // The service already credited the box: the local balance only.
            inventory->ModifyCurrency(line.ItemId, line.Amount);
        } else if (line.ItemId == BackendConsts::Consumable_GoldenHand ||
                   line.ItemId == BackendConsts::Consumable_PointBlocker ||
                   line.ItemId == BackendConsts::Consumable_Undo) {
            ItemInstance item;
            item.ItemId = line.ItemId;
            // The entry carries the new total, not the gain: 2 held plus a line of 3 gives 5.
            // Lines with an item id not tested here change nothing locally.
            item.RemainingUses = inventory->GetConsumableAmount(line.ItemId) + line.Amount;
            inventory->AddItem(item);
        }
    }
}

}  // namespace hearts
