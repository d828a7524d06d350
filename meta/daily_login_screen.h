/*
 * Two components and a state make up the calendar screen. The menu view owns the flow and points
 * at one day view per tile; a day view knows only its box type and its animation, and reports back
 * through the callback given to PlayCollectAnimation. The state names the prefab to create, holds
 * the resulting view and passes its close event outward. Several methods are entry points for
 * animation cues, bound by name in RegisterCues.
 */
#pragma once
// The lobby's seven-day login calendar: the week's tiles, and on the first
// visit of a local day the day's prize box, after which the calendar leaves.
#include <functional>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "meta/meta_records.h"
#include "meta/prize_box_icon_database.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"

namespace platform {
class Animator;
class Button;
class Image;
}  // namespace platform

namespace hearts {

// One tile of the week. It shows either a collected mark or a prize box, and it leaves opening the
// box to whoever supplied the callback.
class DailyLoginDayView : public platform::Component {
public:
    static constexpr const char* alreadyCollectedAnimationTrigger = "AlreadyCollected";
    static constexpr const char* collectAnimationTrigger = "Collect";

    void SetPrizeBoxType(ePrizeBoxType type, const std::string& picture);
    void SetAlreadyCollected();
    // The callback receives the type last given to SetPrizeBoxType, so that call has to come
    // first. Otherwise it gets the default Rarity_01.
    void PlayCollectAnimation(std::function<void(ePrizeBoxType)> callback);
    void OnCollectAnimationFinished();
    static void RegisterCues(platform::CueTable<DailyLoginDayView>& table);

    bool IsShownCollected() const { return shownCollected_; }
    // True from PlayCollectAnimation until the cue arrives, as long as a non-empty callback was
    // given; the stored callback doubles as the flag.
    bool IsCollecting() const { return static_cast<bool>(onCollectAnimationFinished_); }
    ePrizeBoxType PrizeBoxType() const { return prizeBoxType_; }
    platform::Animator* GetAnimator() const { return animator_; }

    std::vector<std::string> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Animator* animator_ = nullptr;
    platform::Image* prizeBoxIcon_ = nullptr;
    ePrizeBoxType prizeBoxType_ = ePrizeBoxType::Rarity_01;
    std::function<void(ePrizeBoxType)> onCollectAnimationFinished_;
    // Set at once for a day collected earlier, but for today's tile only when its collect
    // animation has finished.
    bool shownCollected_ = false;
};

class DailyLoginMenuStateView : public UIView {
public:
    static constexpr const char* MoveOutAnimationTrigger = "MoveOut";
    // In seconds, counted from the prize box's return to the start of the move-out animation.
    static constexpr float returnFromPrizeBoxDelayTime = 1.0f;
    // Must equal DailyLoginCalendar::numDays, which sets how many collected flags an entry
    // carries. The number of day views is checked against this one.
    static constexpr int numDays = 7;

    platform::Event<> OnCloseMenu;

    void OnEnter() override;
    void OnExit() override;
    void OpenPrizeBox(ePrizeBoxType type);
    void OnReturnFromPrizeBox();
    void OnCancelButtonClicked();
    void OnMovedOut();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    static void RegisterCues(platform::CueTable<DailyLoginMenuStateView>& table);

    const std::vector<DailyLoginDayView*>& DayViews() const { return dayViews_; }
    platform::Button* CancelButton() const { return cancelButton_; }
    // The day collected by this visit (0 to 6), or -1.
    int Today() const { return today_; }

    std::vector<std::string> MissingReferences() const override;
    // Names the cue that ends the screen. If it never fires, OnCloseMenu is not raised.
    std::vector<std::string> EndCues() const override { return {"OnMovedOut"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Routine MoveOutAfter(float seconds);

    platform::Animator* animator_ = nullptr;
    platform::Button* cancelButton_ = nullptr;
    std::vector<DailyLoginDayView*> dayViews_;
    PrizeBoxIconDatabase prizeBoxIcons_;
    AudioClipData cancelButtonClickedAudio_;
    AudioClipData introAudio_;
    AudioClipData outroAudio_;
    // Bound only on visits with nothing to collect, and released on the first click or on exit.
    platform::Subscription cancelClick_;
    int today_ = -1;
};

class DailyLoginMenuState : public UIGameObjectState {
public:
    // Exists before any view is loaded, so listeners can attach to the state early and need not
    // know the view.
    platform::Event<> OnCloseMenu;

    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::DailyLoginMenuStateView;
    }
    void LoadCanvasView(bool loadChildren) override;
    DailyLoginMenuStateView* View() const { return dailyLoginMenuStateView_; }

private:
    // Null until LoadCanvasView has supplied the view.
    DailyLoginMenuStateView* dailyLoginMenuStateView_ = nullptr;
    platform::Subscription closing_;
};

}  // namespace hearts
