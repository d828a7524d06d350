#pragma once
// The authored power-up records, the player's power-up records and the
// Golden Hand draw.
#include <string>
#include <vector>

#include "backend/playfab_data.h"
#include "meta/player_records.h"

namespace hearts {

// Authored record of a power-up and its consumable item.
struct PowerupData {
    std::string PowerupID;
    std::string PlayfabItemID;
};

// Title data "GoldenHand". Its tables and draw are not built yet: no Golden
// Hand is drawn.
class GoldenHandData : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override {
        ar("typeProbabilityTSV", typeProbabilityTSV_);
        ar("cardProbabilityTSV", cardProbabilityTSV_);
    }
    // Card ids of a new Golden Hand; empty while the draw is not built.
    virtual std::vector<std::string> GetNewGoldenHandIDs() { return {}; }

private:
    std::string typeProbabilityTSV_;
    std::string cardProbabilityTSV_;
};

}  // namespace hearts
