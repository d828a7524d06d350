/*
 * Enters seven developer screens in the component registry, each as a pair of state and view. The
 * state is the part a state machine switches to, and the view holds the controls it shows. The
 * calls don't read each other's results, so a new screen needs only its own pair of lines and the
 * include that declares both classes.
 */
#include "debug/debug_service_screens_registration.h"

#include "debug/debug_ad_state.h"
#include "debug/debug_backend_state.h"
#include "debug/debug_goals_state.h"
#include "debug/debug_iap_state.h"
#include "debug/debug_popup_state.h"
#include "debug/debug_prize_box_state.h"
#include "debug/debug_souvenirs_state.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterDebugServiceScreenComponents() {
    using platform::ComponentRegistry;
    // The key is a plain string that the compiler doesn't compare with the type, so renaming a
    // class leaves its old key registered until the string is changed too.
    ComponentRegistry::Register<DebugAdState>("DebugAdState");
    ComponentRegistry::Register<DebugAdStateView>("DebugAdStateView");
    ComponentRegistry::Register<DebugBackendState>("DebugBackendState");
    ComponentRegistry::Register<DebugBackendStateView>("DebugBackendStateView");
    ComponentRegistry::Register<DebugSouvenirsState>("DebugSouvenirsState");
    ComponentRegistry::Register<DebugSouvenirsStateView>("DebugSouvenirsStateView");
    ComponentRegistry::Register<DebugGoalsState>("DebugGoalsState");
    ComponentRegistry::Register<DebugGoalsStateView>("DebugGoalsStateView");
    ComponentRegistry::Register<DebugPrizeBoxState>("DebugPrizeBoxState");
    ComponentRegistry::Register<DebugPrizeBoxStateView>("DebugPrizeBoxStateView");
    ComponentRegistry::Register<DebugIAPState>("DebugIAPState");
    ComponentRegistry::Register<DebugIAPStateView>("DebugIAPStateView");
    ComponentRegistry::Register<DebugPopupState>("DebugPopupState");
    ComponentRegistry::Register<DebugPopupStateView>("DebugPopupStateView");
}

}  // namespace hearts
