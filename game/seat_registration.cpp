/*
 * Registers the seat controller under its type name, so templates can name it as text.
 */
#include "game/seat_registration.h"

#include "game/local_player_controller.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterSeatComponents() {
    platform::ComponentRegistry::Register<LocalPlayerController>(LocalPlayerController::TypeName);
}

}  // namespace hearts
