/*
 * Lets a developer open prize boxes and hand out fixed rewards. The two open buttons read the box
 * type from the dropdown and post a notification, one for the real opening and one for the debug
 * one. The reward buttons all go through GiveReward, which looks up an amount in the back end's
 * icon thresholds and raises OnDebugGetReward; the state passes that event on. Initialize must run
 * first, as it binds the buttons and fills the dropdown.
 */
#include "debug/debug_prize_box_state.h"

#include <algorithm>

#include "backend/app_meta_data.h"
#include "backend/backend_manager.h"
#include "debug/debug_view_controls.h"
#include "foundation/debug_logger.h"
#include "foundation/notification_manager.h"
#include "meta/prize_boxes.h"

namespace hearts {

using namespace debug_controls;

namespace {

// The dropdown offers these types in this order. A type left out here cannot be picked on the
// screen.
constexpr ePrizeBoxType kBoxTypes[] = {ePrizeBoxType::Rarity_01, ePrizeBoxType::Rarity_02,
                                       ePrizeBoxType::Rarity_03, ePrizeBoxType::Rarity_04,
                                       ePrizeBoxType::Rarity_05};

}  // namespace

void DebugPrizeBoxStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("openPrizeBoxDropdown", openPrizeBoxDropdown_);
    reader.Ref("openPrizeBoxButton", openPrizeBoxButton_);
    reader.Ref("fakeOpenPrizeBoxButton", fakeOpenPrizeBoxButton_);
    reader.Ref("getXPRewardButton", getXPRewardButton_);
    reader.Ref("getUndoRewardButton", getUndoRewardButton_);
    reader.Ref("getUndoBundleRewardButton", getUndoBundleRewardButton_);
    reader.Ref("getSmallDiamondsRewardButton", getSmallDiamondsRewardButton_);
    reader.Ref("getMediumDiamondsRewardButton", getMediumDiamondsRewardButton_);
    reader.Ref("getLargeDiamondsRewardButton", getLargeDiamondsRewardButton_);
    reader.Ref("getPileDiamondsRewardButton", getPileDiamondsRewardButton_);
}

std::vector<std::string> DebugPrizeBoxStateView::MissingReferences() const {
    return Missing{}
        .Check(openPrizeBoxDropdown_, "openPrizeBoxDropdown")
        .Check(openPrizeBoxButton_, "openPrizeBoxButton")
        .Check(fakeOpenPrizeBoxButton_, "fakeOpenPrizeBoxButton")
        .Check(getXPRewardButton_, "getXPRewardButton")
        .Check(getUndoRewardButton_, "getUndoRewardButton")
        .Check(getUndoBundleRewardButton_, "getUndoBundleRewardButton")
        .Check(getSmallDiamondsRewardButton_, "getSmallDiamondsRewardButton")
        .Check(getMediumDiamondsRewardButton_, "getMediumDiamondsRewardButton")
        .Check(getLargeDiamondsRewardButton_, "getLargeDiamondsRewardButton")
        .Check(getPileDiamondsRewardButton_, "getPileDiamondsRewardButton")
        .Names();
}

void DebugPrizeBoxStateView::Initialize() {
    UIView::Initialize();
    // The buttons keep their handlers for the view's whole life.
    buttons_.Clear();
    OnClick(buttons_, openPrizeBoxButton_, [this]() { OnOpenPrizeBoxButtonClicked(); });
    OnClick(buttons_, fakeOpenPrizeBoxButton_, [this]() { OnFakeOpenPrizeBoxButtonClicked(); });
    OnClick(buttons_, getXPRewardButton_, [this]() { OnGetXPRewardButtonClicked(); });
    OnClick(buttons_, getUndoRewardButton_, [this]() { OnGetUndoRewardButtonClicked(); });
    OnClick(buttons_, getUndoBundleRewardButton_,
            [this]() { OnGetUndoBundleRewardButtonClicked(); });
    OnClick(buttons_, getSmallDiamondsRewardButton_,
            [this]() { OnGetSmallDiamondsRewardButtonClicked(); });
    OnClick(buttons_, getMediumDiamondsRewardButton_,
            [this]() { OnGetMediumDiamondsRewardButtonClicked(); });
    OnClick(buttons_, getLargeDiamondsRewardButton_,
            [this]() { OnGetLargeDiamondsRewardButtonClicked(); });
    OnClick(buttons_, getPileDiamondsRewardButton_,
            [this]() { OnGetPileDiamondsRewardButtonClicked(); });
    if (openPrizeBoxDropdown_ != nullptr) {
        // Options already in the dropdown are removed, so only the names made here remain and a
        // second call does not repeat them. GetSelectedPrizeBoxType later parses these same names
        // back into types.
        openPrizeBoxDropdown_->ClearOptions();
        std::vector<std::string> names;
        for (ePrizeBoxType type : kBoxTypes) {
            names.push_back(ToString(type));
        }
        openPrizeBoxDropdown_->AddOptions(names);
    }
}

// Reads the type from the option's text, not from its position, so reordering kBoxTypes does no
// harm. A missing dropdown, a value out of range or a text that does not parse all give Rarity_01.
ePrizeBoxType DebugPrizeBoxStateView::GetSelectedPrizeBoxType() const {
    if (openPrizeBoxDropdown_ != nullptr) {
        const auto& options = openPrizeBoxDropdown_->Options();
        const int value = openPrizeBoxDropdown_->Value();
        if (value >= 0 && value < static_cast<int>(options.size())) {
            if (auto type = ParsePrizeBoxType(options[static_cast<std::size_t>(value)].text)) {
                return *type;
            }
        }
    }
    return ePrizeBoxType::Rarity_01;
}

// thresholdNum counts from 1, and 0 asks for a plain amount of 1. With thresholds 10, 50 and 200,
// 0 gives 1, 1 gives 10, 3 gives 200, and 5 is clamped to 3 and also gives 200.
UIPrizeBoxReward DebugPrizeBoxStateView::GetPrizeBoxRewardObject(const std::string& itemId,
                                                                 const std::string& displayName,
                                                                 int thresholdNum) {
    std::vector<int> thresholds;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->TitleData().AppMetaData) {
        // The result is held in a local so that the iterator below stays valid while the list is
        // copied out.
        const auto all = backend->TitleData().AppMetaData->GetIconThresholds();
        // Only "HC" uses the diamond thresholds; XP and undo rewards both fall under "PowerUp".
        if (auto it = all.find(itemId == "HC" ? "Diamonds" : "PowerUp"); it != all.end()) {
            thresholds = it->second;
        }
    }
    // With no back end, no metadata or no matching entry the list is empty, so k becomes 0 and the
    // amount 1 without the list being read.
    const int k = std::clamp(thresholdNum, 0, static_cast<int>(thresholds.size()));
    const int amount = k >= 1 ? thresholds[static_cast<std::size_t>(k - 1)] : 1;
    return UIPrizeBoxReward{itemId, displayName, amount};
}

void DebugPrizeBoxStateView::OnOpenPrizeBoxButtonClicked() {
    // args lives only until this method returns, and the notification gets just its address, so a
    // receiver that needs the data later has to copy it.
    const OpenPrizeBoxEventArgs args(GetSelectedPrizeBoxType(), PrizeBoxSource::Debug, nullptr);
    NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxEvent(), this,
                                               &args);
}

void DebugPrizeBoxStateView::OnFakeOpenPrizeBoxButtonClicked() {
    const OpenPrizeBoxEventArgs args(GetSelectedPrizeBoxType(), PrizeBoxSource::Debug, nullptr);
    // Same arguments as the real opening; only the event differs, and that alone decides who
    // reacts.
    NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxDebugEvent(), this,
                                               &args);
}

void DebugPrizeBoxStateView::GiveReward(const std::string& itemId, const std::string& displayName,
                                        int thresholdNum) {
    // Without a listener no reward is built and the click has no effect. Listeners get a list,
    // here always with a single reward.
    if (OnDebugGetReward.HasListeners()) {
        const std::vector<UIPrizeBoxReward> rewards{
            GetPrizeBoxRewardObject(itemId, displayName, thresholdNum)};
        OnDebugGetReward.Invoke(rewards);
    }
}

void DebugPrizeBoxStateView::OnGetXPRewardButtonClicked() {
    GiveReward("PX", "XP", 0);
}

void DebugPrizeBoxStateView::OnGetUndoRewardButtonClicked() {
    GiveReward("Consumable.Undo", "Undo", 0);
}

void DebugPrizeBoxStateView::OnGetUndoBundleRewardButtonClicked() {
    // Differs from the single undo only in the threshold: the first "PowerUp" one instead of the
    // plain amount of 1.
    GiveReward("Consumable.Undo", "Undo", 1);
}

void DebugPrizeBoxStateView::OnGetSmallDiamondsRewardButtonClicked() {
    // The four diamond buttons step through thresholds 0 to 3: small gives 1, then medium, large
    // and pile give the first, second and third entry. If only two entries exist, pile is clamped
    // to the same amount as large.
    GiveReward("HC", "Diamonds", 0);
}

void DebugPrizeBoxStateView::OnGetMediumDiamondsRewardButtonClicked() {
    GiveReward("HC", "Diamonds", 1);
}

void DebugPrizeBoxStateView::OnGetLargeDiamondsRewardButtonClicked() {
    GiveReward("HC", "Diamonds", 2);
}

void DebugPrizeBoxStateView::OnGetPileDiamondsRewardButtonClicked() {
    GiveReward("HC", "Diamonds", 3);
}

void DebugPrizeBoxState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugPrizeBoxStateView>(debugPrizeBoxStateView_, [this](DebugPrizeBoxStateView& view) {
        // reward_ holds one subscription, so loading a view again replaces the link to the earlier
        // one.
        reward_ = view.OnDebugGetReward.Add([this](const std::vector<UIPrizeBoxReward>& rewards) {
            Raise(OnDebugGetReward, rewards);
        });
    });
}

}  // namespace hearts
