/*
 * Enters the developer menu's component types in the component registry, each under its class name
 * as a string. This has to happen before anything asks the registry for one of these names.
 */
#include "debug/debug_registration.h"

#include "debug/debug_card_animations_state_view.h"
#include "debug/debug_commands_state.h"
#include "debug/debug_load_game_state.h"
#include "debug/debug_menu_opener.h"
#include "debug/debug_player_controller_logs_state.h"
#include "debug/debug_service_screens_registration.h"
#include "debug/debug_slider_value.h"
#include "debug/debug_state_machine.h"
#include "debug/debug_state_machine_view.h"
#include "debug/debug_tree_node.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterDebugComponents() {
    using platform::ComponentRegistry;
    // The names are plain strings that the compiler cannot match against the types, so renaming a
    // class leaves its registered name unchanged.
    ComponentRegistry::Register<DebugStateMachine>("DebugStateMachine");
    ComponentRegistry::Register<DebugStateMachineView>("DebugStateMachineView");
    ComponentRegistry::Register<DebugMenuOpener>("DebugMenuOpener");
    ComponentRegistry::Register<DebugSliderValue>("DebugSliderValue");
    // One line per screen: its state and its view.
    ComponentRegistry::Register<DebugLoadGameState>("DebugLoadGameState");
    ComponentRegistry::Register<DebugLoadGameStateView>("DebugLoadGameStateView");
    ComponentRegistry::Register<DebugCommandsState>("DebugCommandsState");
    ComponentRegistry::Register<DebugCommandsStateView>("DebugCommandsStateView");
    ComponentRegistry::Register<DebugCardAnimationsState>("DebugCardAnimationsState");
    ComponentRegistry::Register<DebugCardAnimationsStateView>("DebugCardAnimationsStateView");
    ComponentRegistry::Register<DebugPlayerControllerLogsState>("DebugPlayerControllerLogsState");
    ComponentRegistry::Register<DebugPlayerControllerLogsStateView>(
        "DebugPlayerControllerLogsStateView");
    // Neither a state nor a view: the AI screen looks for this component on each node it creates
    // from its template.
    ComponentRegistry::Register<DebugTreeNode>("DebugTreeNode");
    // Screens absent from the list above, such as the popup and prize-box ones, are not registered
    // in this function itself.
    RegisterDebugServiceScreenComponents();
}

}  // namespace hearts
