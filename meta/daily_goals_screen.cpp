/*
 * Runs the daily goals screen: a row of goal widgets, a grand prize widget with stars, and a
 * countdown to local midnight. The view's Refresh takes goals from GoalManager and hands them to
 * the widgets, and each widget shows the panel that fits its goal's state. A collect tap posts an
 * event that asks for the prize box; its callbacks collect the goal and later redraw the widget.
 * Click listeners are dropped when a goal button is tapped and bound again by a later state switch
 * or a failed video, which keeps one tap from counting twice. Leaving the screen stops the
 * countdown and drops the click listeners.
 */
#include "meta/daily_goals_screen.h"

#include <algorithm>
#include <chrono>

#include "foundation/debug_logger.h"
#include "foundation/notification_manager.h"
#include "meta/goal_manager.h"
#include "meta/meta_clock.h"
#include "meta/prize_boxes.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace hearts {

using namespace view_helpers;

namespace {

void EnableAnimator(platform::Animator* animator, bool enabled) {
    if (animator != nullptr) {
        animator->SetEnabled(enabled);
    }
}

// The arguments live on this function's stack, so a listener that opens the box later must copy
// the callbacks out before it returns.
void PostOpenPrizeBox(const void* sender, ePrizeBoxType type, std::function<void()> onFinished,
                      std::function<void()> onOpened) {
    const OpenPrizeBoxEventArgs args(type, PrizeBoxSource::Goals, std::move(onFinished),
                                     std::move(onOpened));
    NotificationManager::PostEventNotification(&NotificationManager::OpenPrizeBoxEvent(), sender,
                                               &args);
}

// A goal widget's collect button: the completed goal's prize box is opened,
// and the goal counts as collected only once the back end has opened it. A
// box that is refused leaves the goal completed, to be collected again,
// rather than spent with nothing given for it. The widget shows the goal
// again once the box screen has closed, either way.
template <class Widget>
bool CollectGoal(Widget& widget, const std::shared_ptr<Goal>& shown,
                 platform::Animator* prizeBoxAnimator) {
    // Refusing here returns false, which leaves the caller's collecting_ flag clear so that a
    // later refresh can bind the button again.
    if (!shown || shown->State() != GoalState::Completed) {
        return false;
    }
    // Held by the callback: the goal may be replaced (an expired one) once it
    // is collected, and the widget may be gone by then.
    auto goal = shown;
    Trigger(prizeBoxAnimator, Widget::prizeBoxCollectAnimationTrigger);
    // The close callback holds the widget weakly, so a widget destroyed while the box screen is up
    // is skipped rather than called.
    platform::WeakRef<Widget> self(&widget);
    PostOpenPrizeBox(
        &widget, goal->PrizeBox(),
        [self]() {
            if (auto* w = self.Get()) {
                w->OnPrizeBoxClosed();
            }
        },
        [goal]() {
            // The state is checked again because time may pass between the tap and the opening; a
            // goal that has left Completed by then is not collected twice.
            if (goal->State() == GoalState::Completed) {
                goal->Collect();
            }
        });
    // True means that the box was asked for, not that it was opened.
    return true;
}

std::vector<PrizeBoxIconData> ReadIcons(platform::FieldReader& reader, const char* name) {
    std::vector<PrizeBoxIconData> rows;
    reader.Field(name, rows);
    return rows;
}

}  // namespace

// ---- UIGoal ----

void UIGoal::LoadFields(platform::FieldReader& reader) {
    // These strings are the field names in the stored template, and MissingReferences reports
    // problems under the same names, so rename them in both places.
    reader.Ref("stateInProgress", stateInProgress_);
    reader.Ref("stateAchieved", stateAchieved_);
    reader.Ref("stateGetNewGoal", stateGetNewGoal_);
    reader.Ref("stateCollected", stateCollected_);
    reader.Ref("progressBar", progressBar_);
    reader.Ref("progressText", progressText_);
    reader.Ref("inProgressDescriptionText", inProgressDescriptionText_);
    reader.Ref("achievedDescriptionText", achievedDescriptionText_);
    reader.Ref("collectButton", collectButton_);
    reader.Ref("getNewGoalButton", getNewGoalButton_);
    reader.Ref("prizeBox", prizeBox_);
    reader.Ref("prizeBoxIcon", prizeBoxIcon_);
    reader.Ref("prizeBoxAnimator", prizeBoxAnimator_);
    prizeBoxIconsData_.iconAssets = ReadIcons(reader, "prizeBoxIconsData");
}

// An empty result means the widget is fully wired. The icon list is tested apart because it is a
// list of data rows rather than a reference.
std::vector<std::string> UIGoal::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, stateInProgress_, "stateInProgress");
    Require(m, stateAchieved_, "stateAchieved");
    Require(m, stateGetNewGoal_, "stateGetNewGoal");
    Require(m, stateCollected_, "stateCollected");
    Require(m, progressBar_, "progressBar");
    Require(m, progressText_, "progressText");
    Require(m, inProgressDescriptionText_, "inProgressDescriptionText");
    Require(m, achievedDescriptionText_, "achievedDescriptionText");
    Require(m, collectButton_, "collectButton");
    Require(m, getNewGoalButton_, "getNewGoalButton");
    Require(m, prizeBox_, "prizeBox");
    Require(m, prizeBoxIcon_, "prizeBoxIcon");
    Require(m, prizeBoxAnimator_, "prizeBoxAnimator");
    if (prizeBoxIconsData_.iconAssets.empty()) {
        m.emplace_back("prizeBoxIconsData");
    }
    return m;
}

// A null goal is stored but leaves the panels as they were, since there is no state to show.
void UIGoal::SetGoal(std::shared_ptr<Goal> goal) {
    goal_ = std::move(goal);
    if (!goal_) {
        return;
    }
    // A failed icon lookup is logged and passed over, so the texts and the state panel are still
    // brought up to date.
    try {
        SetSprite(prizeBoxIcon_, prizeBoxIconsData_.GetPrizeBoxIcon(goal_->PrizeBox()));
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
    }
    SetText(inProgressDescriptionText_, goal_->Description());
    SetText(achievedDescriptionText_, goal_->Description());
    // Must come before Refresh: the Completed state turns the animator on again, and switching it
    // off afterwards would stop the animation that invites the player to collect.
    EnableAnimator(prizeBoxAnimator_, false);
    Refresh();
}

void UIGoal::Refresh() {
    if (goal_) {
        SwitchToState(goal_->State());
    }
}

// Turns all four panels off first, so exactly one of them is on after any of the three states.
// Collected has two possible panels: the offer of a new goal, or the plain collected one.
void UIGoal::SwitchToState(GoalState state) {
    SetActive(stateInProgress_, false);
    SetActive(stateAchieved_, false);
    SetActive(stateGetNewGoal_, false);
    SetActive(stateCollected_, false);
    switch (state) {
        case GoalState::InProgress:
            SetActive(stateInProgress_, true);
            SetActive(prizeBox_, true);
            RefreshProgress();
            break;
        case GoalState::Completed:
            SetActive(stateAchieved_, true);
            SetActive(prizeBox_, true);
            // SetGoal may have left the animator off, so it is enabled before the trigger is set.
            EnableAnimator(prizeBoxAnimator_, true);
            Trigger(prizeBoxAnimator_, prizeBoxCanCollectAnimationTrigger);
            // While its box is on its way the goal is still completed, but a
            // second tap must not ask for a second box.
            if (!collecting_) {
                BindCollect();
            }
            break;
        case GoalState::Collected: {
            SetActive(prizeBox_, false);
            auto* ads = AdManager::Instance();
            auto* goals = GoalManager::Instance();
            // A new goal is offered only if a video is available and not capped and the manager
            // allows an extra goal for this one. If any condition fails, including a missing
            // manager, the plain collected panel is shown.
            if (ads != nullptr && goals != nullptr && goal_ &&
                ads->IsRewardedVideoAvailable(rewardedVideoLocation) &&
                !ads->IsRewardedVideoCapped(rewardedVideoLocation) &&
                goals->CanGetExtraGoal(*goal_)) {
                SetActive(stateGetNewGoal_, true);
                BindGetNewGoal();
                // Refresh can reach this state several times; the check keeps a single
                // subscription, so one new goal is handled once.
                if (!extraGoal_.Connected()) {
                    extraGoal_ =
                        goals->OnGottenExtraGoal.Add([this](Goal& g) { OnGottenExtraGoal(g); });
                }
            } else {
                SetActive(stateCollected_, true);
            }
            break;
        }
    }
}

void UIGoal::RefreshProgress() {
    if (!goal_) {
        return;
    }
    // A target of zero or less counts as done and avoids a division by zero. The bar is clamped
    // but the text is not: progress 5 of 4 fills the bar to 1.0 and reads "5/4", while progress 0
    // still shows a sliver of progressBarMinClamp.
    const int target = goal_->Target();
    const float fill =
        target > 0 ? static_cast<float>(goal_->Progress()) / static_cast<float>(target) : 1.0f;
    if (progressBar_ != nullptr) {
        progressBar_->SetFillAmount(std::clamp(fill, progressBarMinClamp, 1.0f));
    }
    SetText(progressText_, std::to_string(goal_->Progress()) + "/" + std::to_string(target));
}

void UIGoal::BindCollect() {
    // Repeated refreshes must not stack listeners, or one tap would run the handler several times.
    if (collectButton_ != nullptr && !collectClick_.Connected()) {
        collectClick_ = collectButton_->AddClickListener([this]() { OnCollectButtonClicked(); });
    }
}

void UIGoal::BindGetNewGoal() {
    if (getNewGoalButton_ != nullptr && !getNewGoalClick_.Connected()) {
        getNewGoalClick_ =
            getNewGoalButton_->AddClickListener([this]() { OnGetExtraGoalButtonClicked(); });
    }
}

void UIGoal::OnCollectButtonClicked() {
    // The listener goes first, so further taps do nothing while the box is on its way. The flag
    // set next keeps a refresh during that time from binding it again.
    collectClick_.Reset();
    collecting_ = CollectGoal(*this, goal_, prizeBoxAnimator_);
}

void UIGoal::OnPrizeBoxClosed() {
    // Cleared before Refresh, because SwitchToState binds the collect button only while the flag
    // is off. After a refused box the goal is still Completed and can be tapped again; after an
    // opened one the widget moves on to Collected.
    collecting_ = false;
    Refresh();
}

void UIGoal::OnGetExtraGoalButtonClicked() {
    // The button stays unbound while the video runs. The answer may come after the widget is gone,
    // hence the weak reference.
    getNewGoalClick_.Reset();
    platform::WeakRef<UIGoal> self(this);
    AdManager::ShowRewardedVideo(
        rewardedVideoLocation,
        [self](bool success, const std::string& message, RewardedVideoLocation location,
               const std::string& rewardName, int rewardAmount) {
            if (auto* widget = self.Get()) {
                widget->OnRewardedVideoRewarded(success, message, location, rewardName,
                                                rewardAmount);
            }
        });
}

// Success only announces that the video was watched; the new goal itself arrives later through
// OnGottenExtraGoal. On failure the button is bound again so that the player can retry.
void UIGoal::OnRewardedVideoRewarded(bool success, const std::string& /*message*/,
                                     RewardedVideoLocation /*rewardLocation*/,
                                     const std::string& /*rewardName*/, int /*rewardAmount*/) {
    if (success) {
        const EventArgs args;
        NotificationManager::PostEventNotification(&NotificationManager::DailyGoalADWatchedEvent(),
                                                   this, &args);
    } else {
        BindGetNewGoal();
    }
}

void UIGoal::OnGottenExtraGoal(Goal& /*newGoal*/) {
    // One subscription serves one extra goal; the Collected state subscribes again when it next
    // makes the offer.
    extraGoal_.Reset();
    // The event hands a reference; the widget keeps the record's own pointer.
    if (auto* goals = GoalManager::Instance();
        goals != nullptr && !goals->GetGoalsData().DailyGoals.empty()) {
        // The new goal is taken to be the first in the list, so code that changes where extra
        // goals are inserted must change this as well.
        SetGoal(goals->GetGoalsData().DailyGoals.front());
    }
}

// Clearing the flag lets the next entry bind the collect button even if a box was still pending
// when the screen closed.
void UIGoal::OnExit() {
    collecting_ = false;
    collectClick_.Reset();
    getNewGoalClick_.Reset();
}

// Reads the panels' own active flags, not those of their parents, and returns an empty string when
// none is on.
std::string UIGoal::ShownPanel() const {
    const auto active = [](platform::GameObject* o) { return o != nullptr && o->ActiveSelf(); };
    if (active(stateInProgress_)) {
        return "InProgress";
    }
    if (active(stateAchieved_)) {
        return "Achieved";
    }
    if (active(stateGetNewGoal_)) {
        return "GetNewGoal";
    }
    if (active(stateCollected_)) {
        return "Collected";
    }
    return {};
}

// ---- UIGrandPrizeGoal ----

void UIGrandPrizeGoal::LoadFields(platform::FieldReader& reader) {
    reader.Refs("stars", stars_);
    reader.Field("starEmptySprite", starEmptySprite_);
    reader.Field("starFullSprite", starFullSprite_);
    reader.Ref("descriptionText", descriptionText_);
    reader.Ref("collectButton", collectButton_);
    reader.Ref("collectedButton", collectedButton_);
    reader.Ref("progressContainer", progressContainer_);
    reader.Ref("prizeBoxAnimator", prizeBoxAnimator_);
}

std::vector<std::string> UIGrandPrizeGoal::MissingReferences() const {
    std::vector<std::string> m;
    // The row must have exactly maxiumStars entries and no null one; either problem is reported
    // once, as "stars".
    if (stars_.size() != static_cast<std::size_t>(maxiumStars) ||
        std::find(stars_.begin(), stars_.end(), nullptr) != stars_.end()) {
        m.emplace_back("stars");
    }
    Require(m, descriptionText_, "descriptionText");
    Require(m, collectButton_, "collectButton");
    Require(m, collectedButton_, "collectedButton");
    Require(m, progressContainer_, "progressContainer");
    Require(m, prizeBoxAnimator_, "prizeBoxAnimator");
    return m;
}

// The description and star count are set before Refresh because the Collected state replaces the
// description with the completion text; the other order would overwrite it.
void UIGrandPrizeGoal::SetGoal(std::shared_ptr<Goal> goal) {
    goal_ = std::move(goal);
    if (!goal_) {
        return;
    }
    SetDescription(goal_->Description());
    SetStarCount(goal_->Target());
    EnableAnimator(prizeBoxAnimator_, false);
    Refresh();
}

void UIGrandPrizeGoal::SetDescription(const std::string& text) {
    SetText(descriptionText_, text);
}

// With a count of 3, stars 0 to 2 are shown and the rest hidden; a count of zero hides the whole
// row.
void UIGrandPrizeGoal::SetStarCount(int count) {
    // A target beyond the row shows the whole row; progress fills it in proportion.
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        if (stars_[i] != nullptr) {
            stars_[i]->GetGameObject().SetActive(static_cast<int>(i) < count);
        }
    }
}

void UIGrandPrizeGoal::Refresh() {
    if (goal_) {
        SwitchToState(goal_->State());
    }
}

void UIGrandPrizeGoal::SwitchToState(GoalState state) {
    SetActive(progressContainer_, false);
    // The button is a component, so its game object can be fetched only when the button exists.
    SetActive(collectButton_ != nullptr ? &collectButton_->GetGameObject() : nullptr, false);
    SetActive(collectedButton_, false);
    switch (state) {
        case GoalState::InProgress:
            SetActive(progressContainer_, true);
            UpdateProgress();
            break;
        case GoalState::Completed:
            SetActive(collectButton_ != nullptr ? &collectButton_->GetGameObject() : nullptr, true);
            // As in UIGoal, the button is bound once and not while a box is pending.
            if (collectButton_ != nullptr && !collectClick_.Connected() && !collecting_) {
                collectClick_ =
                    collectButton_->AddClickListener([this]() { OnCollectButtonClicked(); });
            }
            EnableAnimator(prizeBoxAnimator_, true);
            Trigger(prizeBoxAnimator_, prizeBoxCanCollectAnimationTrigger);
            break;
        case GoalState::Collected:
            SetActive(collectedButton_, true);
            SetDescription(goalCompleteDescription);
            break;
    }
}

// Full stars are decided with integer products, so no rounding can light a star early. With five
// stars and a target of 10, progress 6 gives 30 and fills the stars needing 10, 20 and 30, so
// three are full; progress 9 gives 45 and fills four, and only 10 fills all five. A target that
// fits the row uses one star per point.
void UIGrandPrizeGoal::UpdateProgress() {
    if (!goal_) {
        return;
    }
    // Raising the target to at least 1 keeps a goal without a usable target from counting its
    // stars as full at zero progress.
    const int target = std::max(goal_->Target(), 1);
    const int shown = std::min<int>(target, static_cast<int>(stars_.size()));
    // Cleared to the size of the row first, so stars beyond the target stay counted as not full.
    full_.assign(stars_.size(), false);
    for (int i = 0; i < shown; ++i) {
        // Targets past the row count in proportion, so the last star means done.
        const bool full =
            target <= shown ? i < goal_->Progress() : (i + 1) * target <= goal_->Progress() * shown;
        full_[static_cast<std::size_t>(i)] = full;
        SetSprite(stars_[static_cast<std::size_t>(i)], full ? starFullSprite_ : starEmptySprite_);
    }
}

void UIGrandPrizeGoal::OnCollectButtonClicked() {
    // Unbinding before the request makes the first tap the only one until the box screen closes.
    collectClick_.Reset();
    collecting_ = CollectGoal(*this, goal_, prizeBoxAnimator_);
}

void UIGrandPrizeGoal::OnPrizeBoxClosed() {
    // The flag must be off before Refresh, or a goal whose box was refused would show a collect
    // button with no listener.
    collecting_ = false;
    Refresh();
}

void UIGrandPrizeGoal::OnExit() {
    collecting_ = false;
    collectClick_.Reset();
}

// Counts the stars that are switched on, whether full or empty.
int UIGrandPrizeGoal::ShownStars() const {
    return static_cast<int>(std::count_if(stars_.begin(), stars_.end(), [](platform::Image* s) {
        return s != nullptr && s->GetGameObject().ActiveSelf();
    }));
}

// Reports the result of the last UpdateProgress, which runs only while the goal is in progress;
// the Completed and Collected states leave it unchanged.
int UIGrandPrizeGoal::FullStars() const {
    return static_cast<int>(std::count(full_.begin(), full_.end(), true));
}

// ---- DailyGoalsStateView ----

void DailyGoalsStateView::LoadFields(platform::FieldReader& reader) {
    reader.Refs("dailyGoals", dailyGoals_);
    reader.Ref("grandPrizeGoal", grandPrizeGoal_);
    reader.Ref("timerText", timerText_);
    reader.Ref("animator", animator_);
    reader.Ref("exitButton", exitButton_);
}

// Includes the problems of the child widgets under a prefix, as in "dailyGoals.progressBar". The
// prefix has no index, so the same name can appear once for each widget that lacks it.
std::vector<std::string> DailyGoalsStateView::MissingReferences() const {
    std::vector<std::string> m;
    if (dailyGoals_.size() != static_cast<std::size_t>(GoalManager::dailyGoalAmount)) {
        m.emplace_back("dailyGoals");
    }
    for (const UIGoal* goal : dailyGoals_) {
        if (goal == nullptr) {
            m.emplace_back("dailyGoals");
            continue;
        }
        for (const auto& name : goal->MissingReferences()) {
            m.push_back("dailyGoals." + name);
        }
    }
    Require(m, grandPrizeGoal_, "grandPrizeGoal");
    if (grandPrizeGoal_ != nullptr) {
        for (const auto& name : grandPrizeGoal_->MissingReferences()) {
            m.push_back("grandPrizeGoal." + name);
        }
    }
    Require(m, timerText_, "timerText");
    Require(m, animator_, "animator");
    Require(m, exitButton_, "exitButton");
    return m;
}

void DailyGoalsStateView::RegisterCues(platform::CueTable<DailyGoalsStateView>& table) {
    // The cue name is the link between the exit animation and the closing of the screen: without
    // this call OnExitAnimationFinished would not be reached by the cue.
    table.Add("OnExitAnimationFinished", &DailyGoalsStateView::OnExitAnimationFinished);
}

// May run again without an OnExit between: connected listeners are kept, and old routines are
// stopped before the countdown starts, so two never run side by side.
void DailyGoalsStateView::OnEnter() {
    if (exitButton_ != nullptr && !exitClick_.Connected()) {
        exitClick_ = exitButton_->AddClickListener([this]() { OnExitButtonClicked(); });
    }
    if (!goalsRefreshed_.Connected()) {
        goalsRefreshed_ = NotificationManager::RegisterObserverToEvent<EventArgs>(
            &NotificationManager::GoalsRefreshedEvent(), this,
            &DailyGoalsStateView::OnGoalsRefreshed);
    }
    Refresh();
    StopAllRoutines();
    StartRoutine(Countdown());
    UIView::OnEnter();
}

void DailyGoalsStateView::Refresh() {
    auto* goals = GoalManager::Instance();
    if (goals == nullptr) {
        return;
    }
    // The widgets and the goals may differ in number. A widget without a goal keeps what it shows,
    // and goals beyond the row are left out.
    const auto& data = goals->GetGoalsData();
    for (std::size_t i = 0; i < dailyGoals_.size(); ++i) {
        if (dailyGoals_[i] != nullptr && i < data.DailyGoals.size()) {
            dailyGoals_[i]->SetGoal(data.DailyGoals[i]);
        }
    }
    if (grandPrizeGoal_ != nullptr && data.GrandPrizeGoal) {
        grandPrizeGoal_->SetGoal(data.GrandPrizeGoal);
    }
}

// Each field is counted down from its highest value, so nothing is borrowed between them. At
// 21:14:05 the text is 02:45:54; it starts at 23:59:59 on midnight and reaches 00:00:00 in the
// day's last second.
std::string DailyGoalsStateView::CountdownText() {
    using namespace std::chrono;
    const auto local = MetaClock::LocalNow();
    // Rounding down to whole days gives local midnight because the time is already local.
    const auto sinceMidnight = duration_cast<seconds>(local - floor<days>(local)).count();
    const int hour = static_cast<int>(sinceMidnight / 3600);
    const int minute = static_cast<int>(sinceMidnight / 60 % totalMinutesInAnHour);
    const int second = static_cast<int>(sinceMidnight % totalSecondsInAMinute);
    const auto two = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return two(totalHoursInADay - 1 - hour) + ":" + two(totalMinutesInAnHour - 1 - minute) + ":" +
           two(totalSecondsInAMinute - 1 - second);
}

// Loops until StopAllRoutines ends it in OnEnter or OnExit. The text is set before the first wait,
// so it is right at once, and it is read from the clock each time, so late wake-ups do not add up.
platform::Routine DailyGoalsStateView::Countdown() {
    for (;;) {
        SetText(timerText_, CountdownText());
        co_await platform::WaitForSeconds(1.0f);
    }
}

// Only starts the exit animation; the screen closes when the animation's cue calls
// OnExitAnimationFinished.
void DailyGoalsStateView::OnExitButtonClicked() {
    Trigger(animator_, moveOutTrigger);
}

void DailyGoalsStateView::OnExitAnimationFinished() {
    if (OnClosure.HasListeners()) {
        OnClosure.Invoke();
    }
}

void DailyGoalsStateView::OnGoalsRefreshed(const void* /*sender*/, const EventArgs& /*args*/) {
    Refresh();
}

// Stops the view's own updates before the children let go of their buttons, and leaves the base
// class for last. OnEnter sets up again what is dropped here.
void DailyGoalsStateView::OnExit() {
    StopAllRoutines();
    goalsRefreshed_.Reset();
    exitClick_.Reset();
    for (UIGoal* goal : dailyGoals_) {
        if (goal != nullptr) {
            goal->OnExit();
        }
    }
    if (grandPrizeGoal_ != nullptr) {
        grandPrizeGoal_->OnExit();
    }
    UIView::OnExit();
}

// ---- DailyGoalsState ----

void DailyGoalsState::LoadCanvasView(bool /*loadChildren*/) {
    // Passes the view's closing on as the state's own, so an owner needs to listen only to the
    // state.
    LoadView<DailyGoalsStateView>(dailyGoalsStateView_, [this](DailyGoalsStateView& view) {
        closing_ = view.OnClosure.Add([this]() {
            if (OnClosure.HasListeners()) {
                OnClosure.Invoke();
            }
        });
    });
}

}  // namespace hearts
