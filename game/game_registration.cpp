/*
 * Ties the card, its containers and the player pawn to string keys in the component registry, so
 * that a template can name them without their C++ types.
 */
#include "game/game_registration.h"

#include "game/card.h"
#include "game/card_containers.h"
#include "game/player_pawn.h"
#include "platform/engine/object_template.h"

namespace hearts {

void RegisterGameComponents() {
    using platform::ComponentRegistry;
    ComponentRegistry::Register<Card>("Card");
    ComponentRegistry::Register<Deck>("Deck");
    ComponentRegistry::Register<Hand>("Hand");
    ComponentRegistry::Register<Trick>("Trick");
    ComponentRegistry::Register<PlayerPawn>("PlayerPawn");
}

}  // namespace hearts
