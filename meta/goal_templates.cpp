/*
 * Turns authored goal templates into live goals and loads the template table from its JSON
 * resource. A goal gets its own condition copies, so goals made from one template don't share
 * condition objects.
 */
#include "meta/goal_templates.h"

#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "platform/io/resources.h"
#include "table/colored_text.h"

namespace hearts {

std::shared_ptr<Goal> GoalScriptableObject::GenerateGoal(int target, const std::string& sizeName,
                                                         ePrizeBoxType prizeBox,
                                                         const glm::vec4& targetTextColor) const {
    const ColoredText coloured(std::to_string(target), targetTextColor);
    const std::string description = FormatComposite(goalText, coloured.Text());
    std::vector<std::shared_ptr<GoalCondition>> copies;
    // Null entries are skipped: conditions [A, null, B] give the goal two copies.
    for (const auto& condition : conditions) {
        if (condition) {
            copies.push_back(condition->Copy());
        }
    }
    auto goal = std::make_shared<Goal>();
    goal->OnCreation(id, target, sizeName, description, prizeBox, std::move(copies));
    return goal;
}

std::shared_ptr<GoalTableScriptableObject> GoalTableScriptableObject::Load(
    const std::string& path) {
    // Must come before FromJson, which builds each condition from its "$type" name and needs the
    // kinds registered by then.
    RegisterGoalConditionTypes();
    auto node = platform::Resources::LoadJson(path);
    if (!node) {
        DebugLogger::LogError("Goal table not found: " + path);
        return nullptr;
    }
    // A parse failure ends as a logged null, the same result as a missing asset.
    try {
        auto table = std::make_shared<GoalTableScriptableObject>();
        platform::json::FromJson(*node, *table, platform::json::Options{true, false});
        return table;
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
        return nullptr;
    }
}

}  // namespace hearts
