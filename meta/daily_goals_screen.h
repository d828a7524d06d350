/*
 * Two goal widgets, the view that holds them, and the state object that owns the view's loading.
 * Each widget shares ownership of its Goal through a shared_ptr, takes it in SetGoal and shows it
 * according to a GoalState. Collecting spans two calls: the button click asks for the prize box,
 * and OnPrizeBoxClosed comes later, whether or not the box was collected. The view points at the
 * widgets without owning them. View and state each expose an OnClosure event of their own, so code
 * outside can listen to the state without reaching into the view.
 */
#pragma once
// The lobby's daily goals screen: the three daily goals, the grand-prize
// goal, the countdown to the local midnight that renews them, and the exit.
// A completed goal is collected here and opens its prize box.
#include <memory>
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "meta/goal.h"
#include "meta/prize_box_icon_database.h"
#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"
#include "services/ad_manager.h"

namespace platform {
// Forward declarations are enough here because these types appear only as pointers. Code that
// calls into them needs their full headers.
class Animator;
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace hearts {

struct EventArgs;

// One daily goal slot. It has four panels, one for each name ShownPanel can return, and two
// buttons: one collects, the other asks for an extra goal.
class UIGoal : public platform::Component {
public:
    static constexpr float progressBarMinClamp = 0.025f;
    // Animator triggers are matched by string, so these must equal the names in the animator
    // asset. UIGrandPrizeGoal repeats both strings, so a renamed trigger has to change in both
    // classes.
    static constexpr const char* prizeBoxCanCollectAnimationTrigger = "CanCollect";
    static constexpr const char* prizeBoxCollectAnimationTrigger = "Collect";
    static constexpr RewardedVideoLocation rewardedVideoLocation =
        RewardedVideoLocation::RV_Goals_NewGoal;

    // Returns a reference to the member, not a new share of the goal. Copy the shared_ptr to keep
    // the goal beyond the next SetGoal or beyond this widget.
    const std::shared_ptr<Goal>& GetGoal() const { return goal_; }
    void SetGoal(std::shared_ptr<Goal> goal);
    void Refresh();
    void SwitchToState(GoalState state);
    void RefreshProgress();
    void OnExit();
    void OnCollectButtonClicked();
    // The prize-box screen has closed, with the box collected or refused.
    void OnPrizeBoxClosed();
    void OnGetExtraGoalButtonClicked();
    // The outcome arrives together with the ad location it belongs to. The location that stands
    // for this widget is rewardedVideoLocation.
    void OnRewardedVideoRewarded(bool success, const std::string& message,
                                 RewardedVideoLocation rewardLocation,
                                 const std::string& rewardName, int rewardAmount);
    // Takes the new goal by plain reference, so the call itself passes no ownership, unlike
    // SetGoal.
    void OnGottenExtraGoal(Goal& newGoal);

    platform::Button* CollectButton() const { return collectButton_; }
    platform::Button* GetNewGoalButton() const { return getNewGoalButton_; }
    platform::Image* ProgressBar() const { return progressBar_; }
    platform::Text* ProgressText() const { return progressText_; }
    // The panel shown: "InProgress", "Achieved", "GetNewGoal" or "Collected".
    std::string ShownPanel() const;

    // Gives the names of references that are not set. An empty list means nothing was found
    // missing.
    std::vector<std::string> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void BindCollect();
    void BindGetNewGoal();

    std::shared_ptr<Goal> goal_;
    // Panel roots, widgets and animator are non-owning pointers that start null, so they cannot be
    // used before the fields are loaded.
    platform::GameObject* stateInProgress_ = nullptr;
    platform::GameObject* stateAchieved_ = nullptr;
    platform::GameObject* stateGetNewGoal_ = nullptr;
    platform::GameObject* stateCollected_ = nullptr;
    platform::Image* progressBar_ = nullptr;
    platform::Text* progressText_ = nullptr;
    platform::Text* inProgressDescriptionText_ = nullptr;
    platform::Text* achievedDescriptionText_ = nullptr;
    platform::Button* collectButton_ = nullptr;
    platform::Button* getNewGoalButton_ = nullptr;
    platform::GameObject* prizeBox_ = nullptr;
    platform::Image* prizeBoxIcon_ = nullptr;
    platform::Animator* prizeBoxAnimator_ = nullptr;
    // Held by value, so each goal widget carries its own icon table and the full type must be
    // included above.
    PrizeBoxIconDatabase prizeBoxIconsData_;
    // Each held only while bound, so a button or the event is bound at most once.
    platform::Subscription collectClick_;
    platform::Subscription getNewGoalClick_;
    platform::Subscription extraGoal_;
    // Its prize box was asked for and the box screen has not closed yet.
    bool collecting_ = false;
};

class UIGrandPrizeGoal : public platform::Component {
public:
    static constexpr const char* prizeBoxCanCollectAnimationTrigger = "CanCollect";
    static constexpr const char* prizeBoxCollectAnimationTrigger = "Collect";
    static constexpr const char* goalCompleteDescription = "Goal Complete";
    // The star images live in a vector, so its length is not tied to this constant by the type.
    static constexpr int maxiumStars = 5;

    const std::shared_ptr<Goal>& GetGoal() const { return goal_; }
    void SetGoal(std::shared_ptr<Goal> goal);
    void SetDescription(const std::string& text);
    void SetStarCount(int count);
    void Refresh();
    void SwitchToState(GoalState state);
    void UpdateProgress();
    void OnCollectButtonClicked();
    // The prize-box screen has closed, with the box collected or refused.
    void OnPrizeBoxClosed();
    void OnExit();

    platform::Button* CollectButton() const { return collectButton_; }
    platform::Text* DescriptionText() const { return descriptionText_; }
    // Stars shown, and how many of them are full.
    int ShownStars() const;
    int FullStars() const;

    std::vector<std::string> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

private:
    std::shared_ptr<Goal> goal_;
    std::vector<platform::Image*> stars_;
    std::string starEmptySprite_;
    std::string starFullSprite_;
    platform::Text* descriptionText_ = nullptr;
    platform::Button* collectButton_ = nullptr;
    platform::GameObject* collectedButton_ = nullptr;
    platform::GameObject* progressContainer_ = nullptr;
    platform::Animator* prizeBoxAnimator_ = nullptr;
    std::vector<bool> full_;
    platform::Subscription collectClick_;
    bool collecting_ = false;
};

class DailyGoalsStateView : public UIView {
public:
    static constexpr const char* moveOutTrigger = "MoveOut";
    // The three factors multiply to 86400 seconds, a plain 24-hour day. A local day on which the
    // clocks change lasts 23 or 25 hours instead.
    static constexpr int totalHoursInADay = 24;
    static constexpr int totalMinutesInAnHour = 60;
    static constexpr int totalSecondsInAMinute = 60;

    platform::Event<> OnClosure;

    void OnEnter() override;
    void OnExit() override;
    void Refresh();
    void OnExitButtonClicked();
    // EndCues repeats this method's name as a string, so renaming one means renaming the other.
    void OnExitAnimationFinished();
    // The sender is an untyped pointer that serves as an identity; its type cannot be recovered
    // from it here.
    void OnGoalsRefreshed(const void* sender, const EventArgs& args);
    static void RegisterCues(platform::CueTable<DailyGoalsStateView>& table);

    // The countdown to the next local midnight, "hh:mm:ss".
    static std::string CountdownText();

    const std::vector<UIGoal*>& DailyGoals() const { return dailyGoals_; }
    UIGrandPrizeGoal* GrandPrizeGoal() const { return grandPrizeGoal_; }
    platform::Text* TimerText() const { return timerText_; }
    platform::Button* ExitButton() const { return exitButton_; }

    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override { return {"OnExitAnimationFinished"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    // A Routine is a coroutine, so it can wait between updates without blocking the frame. It
    // works on this view's members and must not run on after the view is gone. At 21:30:15 local
    // time, on a day without a clock change, the text to show is 02:29:45.
    platform::Routine Countdown();

    std::vector<UIGoal*> dailyGoals_;
    UIGrandPrizeGoal* grandPrizeGoal_ = nullptr;
    platform::Text* timerText_ = nullptr;
    platform::Animator* animator_ = nullptr;
    platform::Button* exitButton_ = nullptr;
    // Kept as members because a listener stays bound only while its Subscription is held.
    platform::Subscription exitClick_;
    platform::Subscription goalsRefreshed_;
};

class DailyGoalsState : public UIGameObjectState {
public:
    // Separate from the view's event of the same name. It exists as soon as the state does, so
    // others can subscribe before the view is loaded.
    platform::Event<> OnClosure;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DailyGoalsStateView; }
    void LoadCanvasView(bool loadChildren) override;
    // Null until LoadCanvasView has supplied a view, so callers must check it.
    DailyGoalsStateView* View() const { return dailyGoalsStateView_; }

private:
    DailyGoalsStateView* dailyGoalsStateView_ = nullptr;
    platform::Subscription closing_;
};

}  // namespace hearts
