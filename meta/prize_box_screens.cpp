/*
 * Runs the prize-box screen from the request for a box to the return to its requester. The machine
 * pushes the state for the box type, asks the opening component for the box and passes the reward
 * lines it reports to the state's view. The shared view then offers the collect button, and its
 * click starts the collect animations. The cue at the end of that animation, or a failed opening,
 * leads to Finish, which clears the shared request data and calls the requester back.
 */
#include "meta/prize_box_screens.h"

#include "foundation/debug_logger.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace hearts {

using namespace view_helpers;

// ---- PrizeBoxStateView ----

void PrizeBoxStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("rewardImage", rewardImage_);
    reader.Ref("rewardAmountText", rewardAmountText_);
    std::vector<IconRow> rows;
    reader.Field("icons", rows);
    icons_.iconAssets.clear();
    // The rows are moved into the icon database, which was emptied first so that a reload replaces
    // the old icons.
    for (auto& row : rows) {
        icons_.iconAssets.push_back({std::move(row.iconID), std::move(row.sprite)});
    }
}

std::vector<std::string> PrizeBoxStateView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, animator_, "animator");
    Require(m, rewardImage_, "rewardImage");
    Require(m, rewardAmountText_, "rewardAmountText");
    // An empty icon list counts as missing too, since no reward could then find its picture.
    if (icons_.iconAssets.empty()) {
        m.emplace_back("icons");
    }
    return m;
}

void PrizeBoxStateView::ShowReward(const UIPrizeBoxReward& reward) {
    if (rewardImage_ != nullptr) {
        rewardImage_->GetGameObject().SetActive(true);
        std::string icon;
        // A failed icon lookup is logged and leaves the path empty, so the amount and the opening
        // animation still appear and the player can go on to collect.
        try {
            icon = icons_.GetBundledItemIcon(reward.ItemId, reward.Amount);
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
        SetSprite(rewardImage_, icon);
    }
    SetText(rewardAmountText_, countFrontString + std::to_string(reward.Amount));
    Trigger(animator_, openAnimationTrigger);
}

void PrizeBoxStateView::Collect() {
    Trigger(animator_, collectAnimationTrigger);
}

void PrizeBoxStateView::OnExit() {
    // The next box of this type starts closed, without the last reward.
    if (rewardImage_ != nullptr) {
        rewardImage_->GetGameObject().SetActive(false);
    }
    SetText(rewardAmountText_, "");
}

// ---- PrizeBoxState ----

void PrizeBoxState::LoadFields(platform::FieldReader& reader) {
    std::string name;
    if (reader.Field("prefabType", name)) {
        // An unknown name is logged and leaves the current template in place.
        if (const auto parsed = ParsePrefabType(name)) {
            prefabType_ = *parsed;
        } else {
            DebugLogger::LogError("PrizeBoxState: unknown view template " + name);
        }
    }
}

void PrizeBoxState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<PrizeBoxStateView>(prizeBoxStateView_, nullptr);
}

void PrizeBoxState::GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>& lines) {
    // The view has room for one reward, so just the first line is shown. With no lines the box
    // does not play its opening.
    if (prizeBoxStateView_ != nullptr && !lines.empty()) {
        prizeBoxStateView_->ShowReward(lines.front());
    }
}

void PrizeBoxState::Collect() {
    if (prizeBoxStateView_ != nullptr) {
        prizeBoxStateView_->Collect();
    }
}

// ---- PrizeBoxStateMachineView ----

void PrizeBoxStateMachineView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("collectButton", collectButton_);
    reader.Field("collectButtonClickedAudio", collectButtonClickedAudio_);
}

std::vector<std::string> PrizeBoxStateMachineView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, animator_, "animator");
    Require(m, collectButton_, "collectButton");
    return m;
}

// Binds the animation's cue name to its handler. Without this cue a collected box would not reach
// Finish.
void PrizeBoxStateMachineView::RegisterCues(platform::CueTable<PrizeBoxStateMachineView>& table) {
    table.Add("OnCollectAnimationFinished", &PrizeBoxStateMachineView::OnCollectAnimationFinished);
}

void PrizeBoxStateMachineView::Initialize() {
    if (collectButton_ != nullptr) {
        // The click stays connected through the stored handle until Uninitialize resets it.
        click_ = collectButton_->AddClickListener([this]() { OnCollectButtonClicked(); });
    }
}

void PrizeBoxStateMachineView::Uninitialize() {
    click_.Reset();
}

// Hides the collect button while the reward is still awaited, so that the player cannot collect
// before Open.
void PrizeBoxStateMachineView::OnEnter() {
    collecting_ = false;
    if (collectButton_ != nullptr) {
        collectButton_->GetGameObject().SetActive(false);
    }
}

void PrizeBoxStateMachineView::Open() {
    collecting_ = false;
    if (collectButton_ != nullptr) {
        collectButton_->GetGameObject().SetActive(true);
    }
    Trigger(animator_, openAnimationTrigger);
}

void PrizeBoxStateMachineView::OnCollectButtonClicked() {
    // Ignores further taps, so one box gives one OnCollect. The mark stays set until the next
    // OnEnter or Open.
    if (collecting_) {
        return;
    }
    collecting_ = true;
    Play(collectButtonClickedAudio_);
    Trigger(animator_, collectAnimationTrigger);
    if (OnCollect.HasListeners()) {
        OnCollect.Invoke();
    }
}

void PrizeBoxStateMachineView::OnCollectAnimationFinished() {
    // A cue that arrives without a click before it, for example from another animation pass, must
    // not close the screen.
    if (!collecting_) {
        return;
    }
    if (OnCollectFinished.HasListeners()) {
        OnCollectFinished.Invoke();
    }
}

// ---- PrizeBoxStateMachine ----

void PrizeBoxStateMachine::LoadFields(platform::FieldReader& reader) {
    UIGameObjectStateMachine::LoadFields(reader);
    reader.Field("prizeBoxTypes", prizeBoxTypes_);
}

// Pairs each box type name with the child state at the same position, so both lists must be kept
// in the same order. The base class is initialized before States() is read.
void PrizeBoxStateMachine::Initialize() {
    UIGameObjectStateMachine::Initialize();
    prizeBoxStates_.clear();
    const auto& states = States();
    // Stops at the shorter list; extra states or names are left unpaired without a log entry.
    for (std::size_t i = 0; i < states.size() && i < prizeBoxTypes_.size(); ++i) {
        const auto type = ParsePrizeBoxType(prizeBoxTypes_[i]);
        auto* state = dynamic_cast<PrizeBoxState*>(states[i]);
        // A bad pair is skipped and the rest stay usable. A request for that type then ends in the
        // error in PushPrizeBoxState.
        if (!type || state == nullptr) {
            DebugLogger::LogError("PrizeBoxStateMachine: no box state for " + prizeBoxTypes_[i]);
            continue;
        }
        prizeBoxStates_.push_back({*type, state});
    }
    auto& opening = Opening();
    // Cleared first so that a second Initialize does not deliver each reward twice.
    openingEvents_.Clear();
    openingEvents_ += opening.OnShowReward.Add(
        [this](const std::vector<UIPrizeBoxReward>& lines) { GetPrizeBoxReward(lines); });
    openingEvents_ += opening.OnPrizeBoxFailed.Add([this]() { OnFailure(); });
}

// Finds the opening component on this object, or adds one on first use, and keeps it for later
// calls. Callers therefore get a valid reference.
PrizeBoxOpening& PrizeBoxStateMachine::Opening() {
    if (opening_.Get() == nullptr) {
        auto* found = GetGameObject().GetComponent<PrizeBoxOpening>();
        opening_ = found != nullptr ? found : &GetGameObject().AddComponent<PrizeBoxOpening>();
    }
    return *opening_.Get();
}

void PrizeBoxStateMachine::LoadCanvasView(bool loadChildren) {
    UIGameObjectStateMachine::LoadCanvasView(loadChildren);
    LoadView<PrizeBoxStateMachineView>(
        prizeBoxStateMachineView_, [this](PrizeBoxStateMachineView& view) {
            // The view may be loaded again, so connections to the earlier one are dropped first.
            viewEvents_.Clear();
            viewEvents_ += view.OnCollect.Add([this]() { OnCollect(); });
            viewEvents_ += view.OnCollectFinished.Add([this]() { OnCollectFinished(); });
        });
}

// Prepares the screen for one box without requesting it. Call it before RequestPrizeBox, which
// reads the source and OnOpened from the arguments stored here.
void PrizeBoxStateMachine::PushPrizeBoxState(const OpenPrizeBoxEventArgs& args) {
    // A second request before the first was collected replaces it.
    if (currentPrizeBoxState_ != nullptr && IsStateActive(*currentPrizeBoxState_)) {
        RemoveState(*currentPrizeBoxState_);
    }
    currentPrizeBoxState_ = nullptr;
    shownReward_.clear();
    openPrizeBoxEventArgs_.emplace(args);
    // The first entry for the type is used.
    for (const auto& entry : prizeBoxStates_) {
        if (entry.prizeBoxType == args.PrizeBoxType) {
            currentPrizeBoxState_ = entry.prizeBoxState;
            break;
        }
    }
    if (currentPrizeBoxState_ == nullptr) {
        DebugLogger::LogError("PrizeBoxStateMachine: no box state for " +
                              ToString(args.PrizeBoxType));
        return;
    }
    PushState(*currentPrizeBoxState_);
    if (prizeBoxStateMachineView_ != nullptr) {
        // Resets the shared view after the push, hiding a collect button left over from the last
        // box.
        prizeBoxStateMachineView_->OnEnter();
    }
}

void PrizeBoxStateMachine::RequestPrizeBox(ePrizeBoxType boxType) {
    // Without a stored request the source falls back to Debug.
    const PrizeBoxSource source =
        openPrizeBoxEventArgs_ ? openPrizeBoxEventArgs_->Source : PrizeBoxSource::Debug;
    // The machine runs the requester's closing callback itself, after its own pop.
    Opening().RequestPrizeBox(
        OpenPrizeBoxEventArgs(boxType, source, nullptr,
                              openPrizeBoxEventArgs_ ? openPrizeBoxEventArgs_->OnOpened : nullptr));
}

// Keeps the reward lines, shows them in the box's view and then turns on the collect button.
void PrizeBoxStateMachine::GetPrizeBoxReward(const std::vector<UIPrizeBoxReward>& lines) {
    shownReward_ = lines;
    if (currentPrizeBoxState_ != nullptr) {
        currentPrizeBoxState_->GetPrizeBoxReward(lines);
    }
    if (prizeBoxStateMachineView_ != nullptr) {
        prizeBoxStateMachineView_->Open();
    }
}

void PrizeBoxStateMachine::OnCollect() {
    if (currentPrizeBoxState_ != nullptr) {
        currentPrizeBoxState_->Collect();
    }
}

void PrizeBoxStateMachine::OnCollectFinished() {
    Finish();
}

void PrizeBoxStateMachine::OnFailure() {
    // A box that cannot be granted or opened closes the whole screen: the
    // player goes back to the screen that asked for it instead of facing an
    // empty prize-box screen with nothing to tap.
    Finish();
}

// Shared ending for a collected and a failed box. The machine's own state is cleared before anyone
// is told, so a callback that asks for another box starts from an empty machine and its new
// request is not wiped.
void PrizeBoxStateMachine::Finish() {
    auto args = std::move(openPrizeBoxEventArgs_);
    // Moving from an optional leaves it engaged, so it needs the reset to read as empty.
    openPrizeBoxEventArgs_.reset();
    if (currentPrizeBoxState_ != nullptr && IsStateActive(*currentPrizeBoxState_)) {
        RemoveState(*currentPrizeBoxState_);
    }
    currentPrizeBoxState_ = nullptr;
    shownReward_.clear();
    // After a failure there may be no open box, so Collect is called just when there is one.
    if (Opening().IsOpen()) {
        Opening().Collect();
    }
    if (OnPrizeBoxCollected.HasListeners()) {
        OnPrizeBoxCollected.Invoke();
    }
    // The closing callback runs last, from the local copy, because the member has already been
    // emptied.
    if (args && args->OnFinishedOpening) {
        args->OnFinishedOpening();
    }
}

}  // namespace hearts
