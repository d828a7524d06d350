#include "screens/screens_registration.h"

#include "backend/backend_manager.h"
#include "debug/debug_registration.h"
#include "foundation/game_instance_manager.h"
#include "foundation/quality_manager.h"
#include "foundation/scene_transition_manager.h"
#include "meta/goal_screens_registration.h"
#include "meta/game_souvenir_points_bar_screen.h"
#include "meta/locations.h"
#include "meta/meta_screens.h"
#include "meta/souvenir_points_bar.h"
#include "meta/souvenir_unlock_screen.h"
#include "platform/engine/object_template.h"
#include "screens/in_game_tutorial_state.h"
#include "screens/intro_controller.h"
#include "screens/lobby_screens.h"
#include "screens/player_stats_view.h"
#include "screens/popup_screens.h"
#include "screens/round_state.h"
#include "screens/score_state.h"
#include "screens/screen_machines.h"
#include "screens/tutorial_finger_animation.h"
#include "screens/tutorial_intro_state.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "services/sdk_bridges.h"
#include "services/variable_manager.h"

namespace hearts {

namespace {

// The meta layer's locations, souvenir and power-up screens.
void RegisterSouvenirScreenComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<UnlockPowerUpStateView>("UnlockPowerUpStateView");
    ComponentRegistry::Register<StoreGoldenHandState>("StoreGoldenHandState");
    ComponentRegistry::Register<StorePointsBlockerState>("StorePointsBlockerState");
    ComponentRegistry::Register<StoreUndoState>("StoreUndoState");
    ComponentRegistry::Register<PowerUpStoreStateView>("PowerUpStoreStateView");
    ComponentRegistry::Register<SouvenirUnlockState>("SouvenirUnlockState");
    ComponentRegistry::Register<SouvenirUnlockStateView>("SouvenirUnlockStateView");
    ComponentRegistry::Register<SouvenirUnlockButtonView>("SouvenirUnlockButtonView");
    ComponentRegistry::Register<GameSouvenirPointsBarState>("GameSouvenirPointsBarState");
    ComponentRegistry::Register<GameSouvenirPointsBarView>("GameSouvenirPointsBarView");
    ComponentRegistry::Register<SouvenirPointsBar>("GameSouvenirPointsBarUI");
    ComponentRegistry::Register<Location>("Location");
    ComponentRegistry::Register<SouvenirSlot>("SouvenirSlot");
    ComponentRegistry::Register<Souvenir>("Souvenir");
}

}  // namespace

void RegisterScreenComponents() {
    using platform::ComponentRegistry;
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

    ComponentRegistry::Register<AppUIStateMachine>("AppUIStateMachine");
    ComponentRegistry::Register<LobbyUIStateMachine>("LobbyUIStateMachine");
    ComponentRegistry::Register<InGameStateMachine>("InGameStateMachine");
    ComponentRegistry::Register<PopupStateMachine>("PopupStateMachine");
    ComponentRegistry::Register<StoreStateMachine>("StoreStateMachine");
    ComponentRegistry::Register<PrizeBoxStateMachine>("PrizeBoxStateMachine");

    ComponentRegistry::Register<MainMenuState>("MainMenuState");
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
    RegisterGoalScreenComponents();
    RegisterDebugComponents();
    ComponentRegistry::Register<TutorialIntroState>("TutorialIntroState");
    ComponentRegistry::Register<TutorialIntroStateView>("TutorialIntroStateView");
    ComponentRegistry::Register<InGameTutorialState>("InGameTutorialState");
    ComponentRegistry::Register<InGameTutorialStateView>("InGameTutorialStateView");
    ComponentRegistry::Register<TutorialFingerAnimation>("TutorialFingerAnimation");
    ComponentRegistry::Register<ScoreState>("ScoreState");
    ComponentRegistry::Register<ScoreStateView>("ScoreStateView");
    ComponentRegistry::Register<PlayerStatsView>("PlayerStatsView");
    ComponentRegistry::Register<RoundState>("RoundState");
    ComponentRegistry::Register<RoundStateView>("RoundStateView");
    RegisterSouvenirScreenComponents();
    RegisterBoardScreenComponents();
}

}  // namespace hearts
