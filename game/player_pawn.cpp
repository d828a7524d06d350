/*
 * Fills the pawn's four container pointers from named references in the scene data; until
 * LoadFields runs they are null.
 */
#include "game/player_pawn.h"

#include "game/card_containers.h"
#include "platform/engine/object_template.h"

namespace hearts {

void PlayerPawn::LoadFields(platform::FieldReader& reader) {
    reader.Ref("handContainer", handContainer_);
    reader.Ref("tricksContainer", tricksContainer_);
    reader.Ref("playContainer", playContainer_);
    reader.Ref("collectContainer", collectContainer_);
}

}  // namespace hearts
