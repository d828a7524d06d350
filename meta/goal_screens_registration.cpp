/*
 * Registers the components of the daily goals, daily login and prize box screens with the
 * platform's component registry, each under a string equal to its class name.
 */
#include "meta/goal_screens_registration.h"

#include "meta/daily_goals_screen.h"
#include "meta/daily_login_screen.h"
#include "meta/prize_box_screens.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterGoalScreenComponents() {
    using platform::ComponentRegistry;
    // The string is a key apart from the C++ type: renaming a class leaves the key intact, while
    // editing the text changes it.
    ComponentRegistry::Register<DailyGoalsStateView>("DailyGoalsStateView");
    ComponentRegistry::Register<UIGoal>("UIGoal");
    ComponentRegistry::Register<UIGrandPrizeGoal>("UIGrandPrizeGoal");
    ComponentRegistry::Register<DailyLoginMenuStateView>("DailyLoginMenuStateView");
    ComponentRegistry::Register<DailyLoginDayView>("DailyLoginDayView");
    ComponentRegistry::Register<PrizeBoxState>("PrizeBoxState");
    ComponentRegistry::Register<PrizeBoxStateView>("PrizeBoxStateView");
    ComponentRegistry::Register<PrizeBoxStateMachineView>("PrizeBoxStateMachineView");
}

}  // namespace hearts
