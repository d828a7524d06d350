/*
 * Runs the login calendar's visit from entry to closing. OnEnter has the calendar logic count the
 * day, dresses the tiles, and then either binds the cancel button or plays today's collect
 * animation. In the second case control passes through animation cues and callbacks: the tile's
 * cue opens the prize box, the box's return starts a short wait, and the wait triggers the
 * move-out. Both paths end in the OnMovedOut cue, which raises OnCloseMenu on the view and,
 * through the state's relay, on the state.
 */
#include "meta/daily_login_screen.h"

#include "backend/backend_manager.h"
#include "foundation/debug_logger.h"
#include "meta/daily_login_calendar.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "services/analytics_manager.h"

namespace hearts {

using namespace view_helpers;

// ---- DailyLoginDayView ----

void DailyLoginDayView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("prizeBoxIcon", prizeBoxIcon_);
}

std::vector<std::string> DailyLoginDayView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, animator_, "animator");
    Require(m, prizeBoxIcon_, "prizeBoxIcon");
    return m;
}

// The string is the cue name the animation calls, so it must match the clip. Without this cue the
// collect callback never runs and the prize box is not opened.
void DailyLoginDayView::RegisterCues(platform::CueTable<DailyLoginDayView>& table) {
    table.Add("OnCollectAnimationFinished", &DailyLoginDayView::OnCollectAnimationFinished);
}

// Stores the type as well as the picture, because OnCollectAnimationFinished later hands this
// stored type to the callback.
void DailyLoginDayView::SetPrizeBoxType(ePrizeBoxType type, const std::string& picture) {
    prizeBoxType_ = type;
    shownCollected_ = false;
    SetSprite(prizeBoxIcon_, picture);
    // An empty picture means no icon was found, so the icon object is hidden rather than left
    // showing an old sprite.
    if (prizeBoxIcon_ != nullptr) {
        prizeBoxIcon_->GetGameObject().SetActive(!picture.empty());
    }
}

void DailyLoginDayView::SetAlreadyCollected() {
    shownCollected_ = true;
    Trigger(animator_, alreadyCollectedAnimationTrigger);
}

// The callback is stored before the trigger fires so that it is in place when the cue arrives. A
// second call before the cue replaces the first callback.
void DailyLoginDayView::PlayCollectAnimation(std::function<void(ePrizeBoxType)> callback) {
    onCollectAnimationFinished_ = std::move(callback);
    Trigger(animator_, collectAnimationTrigger);
}

void DailyLoginDayView::OnCollectAnimationFinished() {
    // The callback is taken out and the member cleared before the call, so it runs once even if
    // the cue repeats, and it may itself start another collect animation without its new callback
    // being wiped. The explicit null is needed because a moved-from std::function has an
    // unspecified value.
    auto callback = std::move(onCollectAnimationFinished_);
    onCollectAnimationFinished_ = nullptr;
    shownCollected_ = true;
    if (callback) {
        callback(prizeBoxType_);
    }
}

// ---- DailyLoginMenuStateView ----

void DailyLoginMenuStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("cancelButton", cancelButton_);
    reader.Refs("dayViews", dayViews_);
    reader.Field("prizeBoxIcons", prizeBoxIcons_.iconAssets);
    reader.Field("cancelButtonClickedAudio", cancelButtonClickedAudio_);
    reader.Field("introAudio", introAudio_);
    reader.Field("outroAudio", outroAudio_);
}

std::vector<std::string> DailyLoginMenuStateView::MissingReferences() const {
    std::vector<std::string> m;
    Require(m, animator_, "animator");
    Require(m, cancelButton_, "cancelButton");
    // A wrong count and a null slot are reported under the same name, so "dayViews" can appear
    // more than once: six slots with one null among them give it twice.
    if (dayViews_.size() != static_cast<std::size_t>(numDays)) {
        m.emplace_back("dayViews");
    }
    for (const auto* day : dayViews_) {
        if (day == nullptr) {
            m.emplace_back("dayViews");
            continue;
        }
        // Faults inside a tile are prefixed with the list name, for example "dayViews.animator".
        for (const auto& name : day->MissingReferences()) {
            m.push_back("dayViews." + name);
        }
    }
    if (prizeBoxIcons_.iconAssets.empty()) {
        m.emplace_back("prizeBoxIcons");
    }
    return m;
}

// OnMovedOut is also listed in EndCues, so the two strings must stay equal.
void DailyLoginMenuStateView::RegisterCues(platform::CueTable<DailyLoginMenuStateView>& table) {
    table.Add("OnMovedOut", &DailyLoginMenuStateView::OnMovedOut);
    table.Add("OnAnimationPlayIntroAudio", &DailyLoginMenuStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &DailyLoginMenuStateView::OnAnimationPlayOutroAudio);
}

// The tiles must be dressed before the collect animation starts, since SetPrizeBoxType gives
// today's tile the type it will report back.
void DailyLoginMenuStateView::OnEnter() {
    UIView::OnEnter();
    today_ = -1;
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->TitleData().DailyLoginRewardData ||
        !backend->UserData().DailyLoginRewardsEarnedData) {
        // Without the records there is nothing to count: the calendar can only be closed.
        DebugLogger::LogError("DailyLoginMenuStateView: the login calendar records are missing");
        if (cancelButton_ != nullptr) {
            cancelClick_ = cancelButton_->AddClickListener([this]() { OnCancelButtonClicked(); });
        }
        return;
    }
    DailyLoginCalendar::Entry entry;
    // If this throws, the entry stays at its defaults: no rewards and nothing due. The loop below
    // then logs an error for each tile present, and the cancel button is bound so the player can
    // still leave.
    try {
        entry = DailyLoginCalendar::Enter(*backend->TitleData().DailyLoginRewardData,
                                          *backend->UserData().DailyLoginRewardsEarnedData);
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
        entry = {};
    }
    for (std::size_t i = 0; i < dayViews_.size(); ++i) {
        DailyLoginDayView* day = dayViews_[i];
        if (day == nullptr) {
            continue;
        }
        // Today's tile is not marked collected when a reward is due, so it takes the second branch
        // and gets its box. With today at 2, tiles 0 and 1 are collected and tiles 2 to 6 show
        // boxes.
        if (i < entry.alreadyCollected.size() && entry.alreadyCollected[i]) {
            day->SetAlreadyCollected();
        } else if (i < entry.rewards.size()) {
            std::string picture;
            // A failed icon lookup costs only the picture. The box type is still set, so the tile
            // can be collected with its icon hidden.
            try {
                picture = prizeBoxIcons_.GetPrizeBoxIcon(entry.rewards[i]);
            } catch (const std::exception& e) {
                DebugLogger::LogException(e);
            }
            day->SetPrizeBoxType(entry.rewards[i], picture);
        } else {
            DebugLogger::LogError("DailyLoginMenuStateView: no reward for day " +
                                  std::to_string(i + 1));
        }
    }
    // Guards both lookups by day. If the title data lists five rewards and today is 5, then 5 < 5
    // fails and the visit falls back to the cancel button.
    const bool canCollect = entry.due && entry.today >= 0 &&
                            entry.today < static_cast<int>(dayViews_.size()) &&
                            dayViews_[static_cast<std::size_t>(entry.today)] != nullptr &&
                            entry.today < static_cast<int>(entry.rewards.size());
    // Reported before the canCollect check because Enter has already cleared the week's start
    // date, so the length could not be worked out on a later visit.
    if (entry.due && entry.weekCompleteDays > 0) {
        AnalyticsManager::LogDailyLoginWeekComplete(entry.weekCompleteDays);
    }
    if (!canCollect) {
        // Nothing due, or a day the title data has no box for: the player closes it.
        if (cancelButton_ != nullptr) {
            cancelClick_ = cancelButton_->AddClickListener([this]() { OnCancelButtonClicked(); });
        }
        return;
    }
    today_ = entry.today;
    // The cancel button stays unbound on this path; the screen leaves by itself after the prize
    // box closes.
    dayViews_[static_cast<std::size_t>(today_)]->PlayCollectAnimation(
        [this](ePrizeBoxType type) { OpenPrizeBox(type); });
}

void DailyLoginMenuStateView::OpenPrizeBox(ePrizeBoxType type) {
    // The prize-box flow may outlast this view, so the callback holds a weak reference and does
    // nothing if the view is gone.
    platform::WeakRef<DailyLoginMenuStateView> self(this);
    DailyLoginCalendar::OpenPrizeBox(this, type, [self]() {
        if (auto* view = self.Get()) {
            view->OnReturnFromPrizeBox();
        }
    });
}

void DailyLoginMenuStateView::OnReturnFromPrizeBox() {
    StartRoutine(MoveOutAfter(returnFromPrizeBoxDelayTime));
}

// Suspends instead of blocking. OnExit stops all routines, so an exit during the wait means the
// trigger is not fired.
platform::Routine DailyLoginMenuStateView::MoveOutAfter(float seconds) {
    co_await platform::WaitForSeconds(seconds);
    Trigger(animator_, MoveOutAnimationTrigger);
}

void DailyLoginMenuStateView::OnCancelButtonClicked() {
    // Unbinding first means further clicks during the move-out cannot replay the sound or fire the
    // trigger again.
    cancelClick_.Reset();
    Play(cancelButtonClickedAudio_);
    Trigger(animator_, MoveOutAnimationTrigger);
}

// Reached through the move-out animation's cue, so closing waits for the animation and not just
// for the click.
void DailyLoginMenuStateView::OnMovedOut() {
    if (OnCloseMenu.HasListeners()) {
        OnCloseMenu.Invoke();
    }
}

void DailyLoginMenuStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}

void DailyLoginMenuStateView::OnAnimationPlayOutroAudio() {
    Play(outroAudio_);
}

// Ends what could still act on the view after it exits: the pending move-out wait and the cancel
// listener.
void DailyLoginMenuStateView::OnExit() {
    UIView::OnExit();
    StopAllRoutines();
    cancelClick_.Reset();
}

// ---- DailyLoginMenuState ----

void DailyLoginMenuState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DailyLoginMenuStateView>(dailyLoginMenuStateView_,
                                      [this](DailyLoginMenuStateView& view) {
                                          // Relays the view's closing to the state's own event.
                                          // The subscription is kept in a member because the relay
                                          // lasts only as long as it is held; loading another view
                                          // replaces it.
                                          closing_ = view.OnCloseMenu.Add([this]() {
                                              if (OnCloseMenu.HasListeners()) {
                                                  OnCloseMenu.Invoke();
                                              }
                                          });
                                      });
}

}  // namespace hearts
