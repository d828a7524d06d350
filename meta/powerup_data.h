#pragma once
// The player's power-up records and the Golden Hand draw. Their back-end data
// is not connected yet: nothing is unlocked and no Golden Hand is drawn.
#include <string>
#include <vector>

#include "backend/playfab_data.h"

namespace hearts {

// Authored record of a power-up and its consumable item.
struct PowerupData {
    std::string PowerupID;
    std::string PlayfabItemID;
};

class UnlockedPowerupsData : public PlayFabData {
public:
    bool Contains(const std::string& powerupId) const;
    std::vector<std::string>& Unlocked() { return unlocked_; }

private:
    std::vector<std::string> unlocked_;
};

class UserFlagsData : public PlayFabData {
public:
    bool TutorialStarted = false;
    bool GameTwoStarted = false;
    bool HasUsedGoldenHand = false;
    bool HasUsedPointsBlocker = false;
    bool SouvenirTutorialSeen = false;
};

class GoldenHandData : public PlayFabData {
public:
    // Card ids of a new Golden Hand; empty while the title data is missing.
    virtual std::vector<std::string> GetNewGoldenHandIDs() { return {}; }
};

}  // namespace hearts
