/*
 * Runs the registration function of each app module in turn, so that one call makes their names
 * known. A module added to the app needs its call here before scenes that name its components
 * load.
 */
#include "screens/app_registration.h"

#include "ai/ai_registration.h"
#include "foundation/animation_utils.h"
#include "foundation/audio_manager.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_registration.h"
#include "game/seat_registration.h"
#include "screens/screens_registration.h"
#include "table/table_registration.h"

namespace hearts {

void RegisterAppComponents() {
    RegisterFoundationComponents();
    RegisterGameComponents();
    RegisterTableComponents();
    RegisterSeatComponents();
    RegisterAIComponents();
    RegisterAudioComponents();
    RegisterGameCommands();
    RegisterFlowCommands();
    RegisterScreenComponents();
}

}  // namespace hearts
