#pragma once
// The picture of each prize-box type, as the calendar tiles and the goal
// widgets show it.
#include <string>
#include <vector>

#include "meta/meta_records.h"
#include "platform/io/json.h"

namespace hearts {

struct PrizeBoxIconData {
    // A box type's member name ("Rarity_01" ...).
    std::string prizeBoxType;
    std::string sprite;

    void Serialize(platform::json::Archive& ar) {
        ar("prizeBoxType", prizeBoxType);
        ar("sprite", sprite);
    }
};

class PrizeBoxIconDatabase {
public:
    std::vector<PrizeBoxIconData> iconAssets;

    // The picture's resource path; empty (warned) when no row has the type.
    // Throws for a row whose type is not a box type name.
    std::string GetPrizeBoxIcon(ePrizeBoxType type) const;
};

}  // namespace hearts
