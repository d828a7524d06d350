#pragma once
// The authored goal templates: each names a goal id, its text with the
// placeholder {0} for the target, and its conditions. They are read from
// "Databases/Goals/GoalTable" (a "goals" array of {"id", "goalText",
// "conditions"}, each condition an object whose "$type" is its kind).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "meta/goal.h"

namespace hearts {

class GoalScriptableObject {
public:
    std::string id;
    std::string goalText;
    std::vector<std::shared_ptr<GoalCondition>> conditions;

    const std::string& ID() const { return id; }
    const std::string& GoalText() const { return goalText; }

    // A new goal with fresh copies of the conditions.
    std::shared_ptr<Goal> GenerateGoal(int target, const std::string& sizeName,
                                       ePrizeBoxType prizeBox,
                                       const glm::vec4& targetTextColor) const;

    void Serialize(platform::json::Archive& ar) {
        ar("id", id);
        ar("goalText", goalText);
        ar("conditions", conditions);
    }
};

class GoalTableScriptableObject {
public:
    static constexpr const char* ResourcePath = "Databases/Goals/GoalTable";

    std::vector<GoalScriptableObject> goals;
    void Serialize(platform::json::Archive& ar) { ar("goals", goals); }

    // Nothing (logged) when the asset is missing or unreadable.
    static std::shared_ptr<GoalTableScriptableObject> Load(const std::string& path = ResourcePath);
};

}  // namespace hearts
