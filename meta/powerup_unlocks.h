#pragma once
// Which power-up unlock popup follows a level-up, and what it says.
#include <string>

#include "meta/meta_records.h"

namespace hearts {

class PlayerLevelUpdatedData;

enum class PowerUpUnlockPopup { None = 0, GoldenHand = 1, PointsBlocker = 2 };

class PowerUpUnlocks {
public:
    static constexpr const char* goldenHandTitle = "Golden Hand";
    static constexpr const char* goldenHandBody = "Replaces your hand\nwith ideal cards!";
    static constexpr const char* pointsBlockerTitle = "Points Blocker";
    static constexpr const char* pointsBlockerBody = "Removes all points\ntaken in a round!";
    static constexpr const char* tutorialMessage =
        "Amazing! You unlocked a new Power Up! Let's try it out!";
    static constexpr const char* countFrontString = "x ";

    // At most one popup, Golden Hand first; none while another popup is open.
    static PowerUpUnlockPopup PopupFor(const PlayerLevelUpdatedData& levelUp,
                                       bool popupMachineIsCurrent);

    struct PopupTexts {
        std::string header;
        std::string body;
        std::string count;
        bool showGoldenHandIcon = false;
        bool showPointsBlockerIcon = false;
    };
    // Empty header and body for a row of neither power-up: the authored texts stay.
    static PopupTexts TextsFor(const PowerUpItemData& row);
};

}  // namespace hearts
