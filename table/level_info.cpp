/*
 * Fills the table scene's references from its fields and, on waking, announces the object through
 * one event shared by all instances.
 */
#include "table/level_info.h"

#include "game/player_pawn.h"
#include "platform/engine/object_template.h"
#include "table/card_container.h"
#include "table/golden_hand_container.h"

namespace hearts {

platform::Event<LevelInfo&>& LevelInfo::OnLevelInfoLoaded() {
    // Built on the first call, so subscribers may come before any level.
    static platform::Event<LevelInfo&> event;
    return event;
}

void LevelInfo::LoadFields(platform::FieldReader& reader) {
    SceneInfo::LoadFields(reader);
    reader.Ref("deckContainer", deckContainer_);
    reader.Ref("goldenHandContainer", goldenHandContainer_);
    reader.Refs("players", players_);
}

void LevelInfo::Awake() {
    SceneInfo::Awake();
    OnLevelInfoLoaded().Invoke(*this);
}

}  // namespace hearts
