/*
 * Divides the screen between a view, which holds the controls and the pending goals, and a state,
 * which loads the view and repeats its OnClosure for listeners on the state. The click handlers
 * are public and read the controls' present values, so they can be called directly without a
 * click. Pending goals last until the view is next entered.
 */
#pragma once
// The developer goals screen: renews the grand-prize goal, draws new random
// daily goals, puts up to three chosen goals of chosen sizes in place, and
// completes any current goal at once.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Button;
class Dropdown;
class Slider;
class Text;
}  // namespace platform

namespace hearts {

class GoalTableScriptableObject;

class DebugGoalsStateView : public UIView {
public:
    // Also the least number of lines toCreateGoalList_ must have. The message below spells the
    // number out, so the two change together.
    static constexpr int maxGoalsToGenerate = 3;
    static constexpr const char* tooManyGoalsMessage =
        "Can only generate three goals, pls click on Generate";
    static constexpr const char* repeatedGoalMessage = "Why not pick a different goal id?";
    static constexpr const char* goalAddedMessage = "Goal Added";
    static constexpr const char* noTargetMessage = "That goal has no target of that size";

    // Raised after random goals are drawn and after the grand-prize reset; adding, generating and
    // completing leave the screen open.
    platform::Event<> OnClosure;

    void Initialize() override;
    void OnEnter() override;
    void OnExit() override;

    void OnAddButtonClicked();
    void OnGenerateButtonClicked();
    void OnSliderValueChanged(float newValue);
    void OnCompleteGoalButtonClicked();
    void OnGetRandomGoalsButtonClicked();
    void OnResetGrandPrizeGoalButtonClicked();

    // Refers to the live list: it grows with each accepted goal and is emptied on entry.
    const std::vector<std::pair<std::string, int>>& GoalsToGenerate() const {
        return goalsToGenerate_;
    }

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void Log(const std::string& message);
    int SizeNumber() const;

    // Null when the screen's data names no table.
    std::shared_ptr<GoalTableScriptableObject> goalTable_;
    // The control pointers are filled by LoadFields and are not deleted by this class.
    platform::Dropdown* goalsDropdown_ = nullptr;
    platform::Slider* goalSizeSlider_ = nullptr;
    platform::Text* goalSizeText_ = nullptr;
    platform::Button* addButton_ = nullptr;
    // Shows the pending goals, one to a line, in the order they were added.
    std::vector<platform::Text*> toCreateGoalList_;
    platform::Button* generateButton_ = nullptr;
    // Its index runs over the daily goals first, and the one after them is the grand-prize goal.
    platform::Dropdown* currentGoalsDropdown_ = nullptr;
    platform::Button* completeGoalButton_ = nullptr;
    platform::Button* getRandomGoalsButton_ = nullptr;
    platform::Button* resetGrandPrizeGoalButton_ = nullptr;
    platform::Text* logMsgText_ = nullptr;
    // Pairs of goal id and size; no id appears twice.
    std::vector<std::pair<std::string, int>> goalsToGenerate_;
    platform::SubscriptionSet bindings_;
};

class DebugGoalsState : public UIGameObjectState {
public:
    platform::Event<> OnClosure;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::DebugGoalsStateView; }
    void LoadCanvasView(bool loadChildren) override;
    DebugGoalsStateView* View() const { return debugGoalsStateView_; }

private:
    DebugGoalsStateView* debugGoalsStateView_ = nullptr;
    // Captures the state, so it is held as a member and ends with it.
    platform::Subscription closure_;
};

}  // namespace hearts
