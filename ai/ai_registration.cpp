/*
 * Registers the computer seat's controller under its own TypeName constant, then hands over to the
 * strategy modifiers' registration.
 */
#include "ai/ai_registration.h"

#include "ai/ai_player_controller.h"
#include "ai/modifier_registry.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterAIComponents() {
    platform::ComponentRegistry::Register<AIPlayerController>(AIPlayerController::TypeName);
    RegisterStrategyModifiers();
}

}  // namespace hearts
