#pragma once
// The table scene's anchor: the deck, the Golden Hand fan and the four seat
// pawns. It announces itself when the scene's objects are created, so that
// the game manager can hand it to the next game.
#include <vector>

#include "foundation/scene_info.h"
#include "platform/core/event.h"

namespace hearts {

class CardContainer;
class GoldenHandContainer;
class PlayerPawn;

class LevelInfo : public SceneInfo {
public:
    CardContainer* DeckContainer() const { return deckContainer_; }
    GoldenHandContainer* GetGoldenHandContainer() const { return goldenHandContainer_; }
    // By seat id.
    const std::vector<PlayerPawn*>& Players() const { return players_; }

    static platform::Event<LevelInfo&>& OnLevelInfoLoaded();

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;

private:
    CardContainer* deckContainer_ = nullptr;
    GoldenHandContainer* goldenHandContainer_ = nullptr;
    std::vector<PlayerPawn*> players_;
};

}  // namespace hearts
