// The screens over the table after play: the round-end board, the game-end
// screen and the pause menu.
#include "platform/engine/object_template.h"
#include "screens/game_end_screen.h"
#include "screens/pause_menu_screen.h"
#include "screens/round_end_screen.h"
#include "screens/screens_registration.h"

namespace hearts {

void RegisterBoardScreenComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<RoundEndState>("RoundEndState");
    ComponentRegistry::Register<RoundEndStateView>("RoundEndStateView");
    ComponentRegistry::Register<EndGameScreenState>("EndGameScreenState");
    ComponentRegistry::Register<EndGameScreenStateView>("EndGameScreenStateView");
    ComponentRegistry::Register<PauseMenuState>("PauseMenuState");
    ComponentRegistry::Register<PauseMenuStateView>("PauseMenuStateView");
}

}  // namespace hearts
