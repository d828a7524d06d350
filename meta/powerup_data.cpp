/*
 * Tells whether a power-up id is unlocked by searching the list linearly.
 */
#include "meta/powerup_data.h"

#include <algorithm>

namespace hearts {

bool UnlockedPowerupsData::Contains(const std::string& powerupId) const {
    return std::find(unlocked_.begin(), unlocked_.end(), powerupId) != unlocked_.end();
}

}  // namespace hearts
