/*
 * Fills the template registry with the component types that templates may name, each under a
 * string equal to its class name. It is one straight run of registrations that keeps no state of
 * its own and ends by handing over to the debug components' registration.
 */
#include "screens/screens_registration.h"

#include "backend/backend_manager.h"
#include "debug/debug_registration.h"
#include "foundation/game_instance_manager.h"
#include "foundation/quality_manager.h"
#include "foundation/scene_transition_manager.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "platform/engine/object_template.h"
#include "screens/intro_controller.h"
#include "screens/lobby_screens.h"
#include "screens/popup_screens.h"
#include "screens/screen_machines.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "services/sdk_bridges.h"
#include "services/variable_manager.h"

namespace hearts {

// Has to run before an object is built from a template that names one of these types, because the
// registry cannot resolve a name it has not been given. The includes above supply the full class
// definitions that the Register template works with.
void RegisterScreenComponents() {
    using platform::ComponentRegistry;
    // The string is the key that templates use, and the compiler does not check it against the
    // type. Renaming a class in C++ alone is harmless, but changing the string cuts off the
    // templates that still use the old one.
    ComponentRegistry::Register<SceneTransitionManager>("SceneTransitionManager");
    ComponentRegistry::Register<QualityManager>("QualityManager");
    ComponentRegistry::Register<GameInstanceManager>("GameInstanceManager");
    ComponentRegistry::Register<BackendManager>("BackendManager");
    ComponentRegistry::Register<LocationsManager>("LocationsManager");
    ComponentRegistry::Register<VariableManager>("VariableManager");
    ComponentRegistry::Register<AnalyticsManager>("AnalyticsManager");
    ComponentRegistry::Register<AdManager>("AdManager");
    ComponentRegistry::Register<GoalManager>("GoalManager");
    ComponentRegistry::Register<PushNotificationManager>("PushNotificationManager");
    ComponentRegistry::Register<IntroController>("IntroController");

    // The root and the machines under it are separate components, so registering the root does not
    // bring in its children.
    ComponentRegistry::Register<AppUIStateMachine>("AppUIStateMachine");
    ComponentRegistry::Register<LobbyUIStateMachine>("LobbyUIStateMachine");
    ComponentRegistry::Register<InGameStateMachine>("InGameStateMachine");
    ComponentRegistry::Register<PopupStateMachine>("PopupStateMachine");
    ComponentRegistry::Register<StoreStateMachine>("StoreStateMachine");
    ComponentRegistry::Register<PrizeBoxStateMachine>("PrizeBoxStateMachine");

    ComponentRegistry::Register<MainMenuState>("MainMenuState");
    // A state and its view are two components with two entries. A new screen that has both needs
    // both lines.
    ComponentRegistry::Register<MainMenuStateView>("MainMenuStateView");
    ComponentRegistry::Register<SettingsMenuState>("SettingsMenuState");
    ComponentRegistry::Register<SettingsMenuStateView>("SettingsMenuStateView");
    ComponentRegistry::Register<LobbyInfo>("LobbyInfo");
    ComponentRegistry::Register<DailyLoginMenuState>("DailyLoginMenuState");
    ComponentRegistry::Register<DailyGoalsState>("DailyGoalsState");
    ComponentRegistry::Register<RateUsState>("RateUsState");
    ComponentRegistry::Register<RateUsStateView>("RateUsStateView");
    ComponentRegistry::Register<ConnectionState>("ConnectionState");
    ComponentRegistry::Register<ConnectionStateView>("ConnectionStateView");
    ComponentRegistry::Register<UnlockGoldenHandState>("UnlockGoldenHandState");
    ComponentRegistry::Register<UnlockPointsBlockerState>("UnlockPointsBlockerState");
    // Debug components keep their own list, so additions to it do not touch this function.
    RegisterDebugComponents();
}

}  // namespace hearts
