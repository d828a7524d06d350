/*
 * Collects pairs of goal id and size and hands them to GoalManager. Initialize fills the goals
 * dropdown in table order, so a dropdown index is also an index into the table. Entering empties
 * the pending list and connects the controls, and leaving disconnects them. Add checks a pick and
 * appends it, Generate passes the whole list on, and the remaining buttons act on GoalManager's
 * goals at once. The state at the end loads the view and repeats its closure event.
 */
#include "debug/debug_goals_state.h"

#include <cmath>

#include "backend/backend_manager.h"
#include "debug/debug_view_controls.h"
#include "foundation/debug_logger.h"
#include "meta/goal_manager.h"
#include "meta/goal_templates.h"
#include "meta/meta_records.h"

namespace hearts {

using namespace debug_controls;

// The table is stored as a name and loaded here. An empty name leaves goalTable_ null, in which
// case Initialize lists nothing and Add does nothing.
void DebugGoalsStateView::LoadFields(platform::FieldReader& reader) {
    std::string table;
    reader.Field("goalTable", table);
    if (!table.empty()) {
        goalTable_ = GoalTableScriptableObject::Load(table);
    }
    reader.Ref("goalsDropdown", goalsDropdown_);
    reader.Ref("goalSizeSlider", goalSizeSlider_);
    reader.Ref("goalSizeText", goalSizeText_);
    reader.Ref("addButton", addButton_);
    reader.Refs("toCreateGoalList", toCreateGoalList_);
    reader.Ref("generateButton", generateButton_);
    reader.Ref("currentGoalsDropdown", currentGoalsDropdown_);
    reader.Ref("completeGoalButton", completeGoalButton_);
    reader.Ref("getRandomGoalsButton", getRandomGoalsButton_);
    reader.Ref("resetGrandPrizeGoalButton", resetGrandPrizeGoalButton_);
    reader.Ref("logMsgText", logMsgText_);
}

std::vector<std::string> DebugGoalsStateView::MissingReferences() const {
    auto missing = Missing{}
                       .Check(goalTable_.get(), "goalTable")
                       .Check(goalsDropdown_, "goalsDropdown")
                       .Check(goalSizeSlider_, "goalSizeSlider")
                       .Check(goalSizeText_, "goalSizeText")
                       .Check(addButton_, "addButton")
                       .Check(generateButton_, "generateButton")
                       .Check(currentGoalsDropdown_, "currentGoalsDropdown")
                       .Check(completeGoalButton_, "completeGoalButton")
                       .Check(getRandomGoalsButton_, "getRandomGoalsButton")
                       .Check(resetGrandPrizeGoalButton_, "resetGrandPrizeGoalButton")
                       .Check(logMsgText_, "logMsgText")
                       .Names();
    // One line per goal that can be listed.
    if (toCreateGoalList_.size() < static_cast<std::size_t>(maxGoalsToGenerate)) {
        // Only the count is tested, since this is a list and not a single reference: two lines are
        // reported, three pass.
        missing.emplace_back("toCreateGoalList");
    }
    return missing;
}

void DebugGoalsStateView::Initialize() {
    UIView::Initialize();
    // Without a dropdown or a table there is nothing to list, and the dropdown keeps the options
    // it had.
    if (goalsDropdown_ == nullptr || goalTable_ == nullptr) {
        return;
    }
    goalsDropdown_->ClearOptions();
    std::vector<std::string> options;
    // One option per goal, none skipped or sorted: OnAddButtonClicked uses the dropdown's index
    // directly on goalTable_->goals, so a change of order here must be made there too.
    for (const GoalScriptableObject& goal : goalTable_->goals) {
        std::string text = goal.ID() + " - " + goal.GoalText();
        // Two or more conditions are shown as a goal tied to a location; a goal with one condition
        // keeps its plain text.
        if (goal.conditions.size() >= 2) {
            text += " in location";
        }
        options.push_back(std::move(text));
    }
    goalsDropdown_->AddOptions(options);
}

void DebugGoalsStateView::OnEnter() {
    UIView::OnEnter();
    // The pending list and the lines that show it are emptied together, so that they agree when
    // the first goal is added.
    goalsToGenerate_.clear();
    for (platform::Text* line : toCreateGoalList_) {
        SetText(line, "");
    }
    // The slider's handler writes this text only when the value changes, so the starting size is
    // written here.
    SetText(goalSizeText_, std::to_string(SizeNumber()));
    // Dropped before connecting again, so that a second entry does not make one click run its
    // handler twice.
    bindings_.Clear();
    OnClick(bindings_, addButton_, [this]() { OnAddButtonClicked(); });
    OnClick(bindings_, generateButton_, [this]() { OnGenerateButtonClicked(); });
    OnSlide(bindings_, goalSizeSlider_, [this](float value) { OnSliderValueChanged(value); });
    OnClick(bindings_, completeGoalButton_, [this]() { OnCompleteGoalButtonClicked(); });
    OnClick(bindings_, getRandomGoalsButton_, [this]() { OnGetRandomGoalsButtonClicked(); });
    OnClick(bindings_, resetGrandPrizeGoalButton_,
            [this]() { OnResetGrandPrizeGoalButtonClicked(); });
}

void DebugGoalsStateView::OnExit() {
    // The handlers capture this view, so they are disconnected before the rest of the exit runs.
    bindings_.Clear();
    UIView::OnExit();
}

int DebugGoalsStateView::SizeNumber() const {
    // The fraction is cut off, not rounded: 2.9 gives 2. A missing slider gives 0.
    return goalSizeSlider_ != nullptr ? static_cast<int>(std::trunc(goalSizeSlider_->Value())) : 0;
}

void DebugGoalsStateView::Log(const std::string& message) {
    SetText(logMsgText_, message);
}

void DebugGoalsStateView::OnSliderValueChanged(float newValue) {
    // Cut off in the same way as SizeNumber, so the size shown is the one Add will use: at 4.7
    // both are 4.
    SetText(goalSizeText_, std::to_string(static_cast<int>(std::trunc(newValue))));
}

// Checks the pick in steps and changes the pending list only after the last check has passed, so a
// refused goal leaves no trace but its message.
void DebugGoalsStateView::OnAddButtonClicked() {
    // With three goals pending the size equals the limit, so the fourth is refused here.
    if (goalsToGenerate_.size() >= static_cast<std::size_t>(maxGoalsToGenerate)) {
        Log(tooManyGoalsMessage);
        return;
    }
    if (goalTable_ == nullptr || goalsDropdown_ == nullptr) {
        return;
    }
    const int index = goalsDropdown_->Value();
    // Guards the table lookup below against a dropdown value that matches no goal.
    if (index < 0 || index >= static_cast<int>(goalTable_->goals.size())) {
        return;
    }
    const GoalScriptableObject& goal = goalTable_->goals[static_cast<std::size_t>(index)];
    // Ids are compared without their sizes: a goal pending at size 2 cannot be added again at size
    // 5.
    for (const auto& [id, size] : goalsToGenerate_) {
        if (id == goal.ID()) {
            Log(repeatedGoalMessage);
            return;
        }
    }
    const int size = SizeNumber();
    // Starting from the invalid value lets a missing backend or missing daily goals data end in
    // the same refusal as a goal without a target.
    int target = DailyGoalsData::invalidTarget;
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->TitleData().DailyGoalsData) {
        target = backend->TitleData().DailyGoalsData->Debug_GetGoalTargetForSize(goal.ID(), size);
    }
    // A goal without a target would be kept in the goals file as one that
    // can never be reached.
    if (target == DailyGoalsData::invalidTarget) {
        Log(noTargetMessage);
        return;
    }
    // Only the id and the size are kept. The target served the check above and is used once more
    // in the text of the line.
    goalsToGenerate_.emplace_back(goal.ID(), size);
    // The first empty line takes the goal. Each filled line has text, so the second goal added
    // lands on the second line; null entries are passed over.
    for (platform::Text* line : toCreateGoalList_) {
        if (line != nullptr && line->GetText().empty()) {
            line->SetText(goal.ID() + ": " + goal.GoalText() +
                          "/target: " + std::to_string(target));
            break;
        }
    }
    Log(goalAddedMessage);
}

// Sends the pending goals as they stand, even when there are none. The screen stays open, and
// OnEnter is where the list is emptied.
void DebugGoalsStateView::OnGenerateButtonClicked() {
    if (auto* goals = GoalManager::Instance()) {
        goals->Debug_GenerateNewGoals(goalsToGenerate_);
    }
}

// Reads the dropdown as the daily goals in order, followed by the grand-prize goal. With three
// daily goals, 0 to 2 pick a daily goal and 3 picks the grand prize; other values pick nothing.
void DebugGoalsStateView::OnCompleteGoalButtonClicked() {
    auto* goals = GoalManager::Instance();
    if (goals == nullptr || currentGoalsDropdown_ == nullptr) {
        return;
    }
    const int index = currentGoalsDropdown_->Value();
    GoalsData& data = goals->GetGoalsData();
    // A shared pointer of its own keeps the goal alive for the message below, even if completing
    // it makes the manager drop it.
    std::shared_ptr<Goal> chosen;
    if (index == static_cast<int>(data.DailyGoals.size())) {
        chosen = data.GrandPrizeGoal;
        if (chosen) {
            chosen->Debug_QuickComplete();
        }
    } else if (index >= 0 && index < static_cast<int>(data.DailyGoals.size())) {
        chosen = data.DailyGoals[static_cast<std::size_t>(index)];
        if (chosen) {
            // A daily goal is completed through the manager by its index, whereas the grand-prize
            // goal is completed on the object itself.
            goals->Debug_QuickCompleteDailyGoal(index);
        }
    }
    // Still null when the index was out of range or the slot held no goal, and then no message is
    // shown.
    if (chosen) {
        Log(chosen->Description() + " is completed, enjoy");
    }
}

void DebugGoalsStateView::OnGetRandomGoalsButtonClicked() {
    if (auto* goals = GoalManager::Instance()) {
        goals->Debug_GetRandomNewGoals();
    }
    // Raised whether or not there was a manager to draw the goals.
    Raise(OnClosure);
}

void DebugGoalsStateView::OnResetGrandPrizeGoalButtonClicked() {
    if (auto* goals = GoalManager::Instance()) {
        goals->Debug_ResetGrandPrizeGoal();
    }
    Raise(OnClosure);
}

void DebugGoalsState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<DebugGoalsStateView>(debugGoalsStateView_, [this](DebugGoalsStateView& view) {
        // The state keeps one subscription, so linking a newly loaded view replaces the link to
        // the one before.
        closure_ = view.OnClosure.Add([this]() { Raise(OnClosure); });
    });
}

}  // namespace hearts
