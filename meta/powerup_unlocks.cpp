/*
 * Chooses the popup for a level-up and fills in its texts. Both steps compare ids from the game
 * instance manager's power-up records, with built-in names standing in when there is no manager,
 * so they agree on which power-up an id means.
 */
#include "meta/powerup_unlocks.h"

#include <algorithm>

#include "backend/playfab_progression.h"
#include "foundation/game_instance_manager.h"

namespace hearts {

namespace {

// Takes a pointer to the manager's getter, so one helper serves both power-ups.
std::string IdOf(const PowerupData& (GameInstanceManager::*which)() const, const char* fallback) {
    if (auto* manager = GameInstanceManager::Instance()) {
        return ((*manager).*which)().PowerupID;
    }
    return fallback;
}

}  // namespace

PowerUpUnlockPopup PowerUpUnlocks::PopupFor(const PlayerLevelUpdatedData& levelUp,
                                            bool popupMachineIsCurrent) {
    // The unlock list can be absent, so it is tested before being dereferenced.
    if (popupMachineIsCurrent || !levelUp.UnlockedPowerUps) {
        return PowerUpUnlockPopup::None;
    }
    const auto& ids = *levelUp.UnlockedPowerUps;
    auto has = [&ids](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // If a level unlocks both power-ups, this return wins and the Points Blocker popup is not
    // reported.
    if (has(IdOf(&GameInstanceManager::GoldenHandPowerUpData, "GoldenHand"))) {
        return PowerUpUnlockPopup::GoldenHand;
    }
    if (has(IdOf(&GameInstanceManager::PointsBlockerPowerUpData, "PointsBlocker"))) {
        return PowerUpUnlockPopup::PointsBlocker;
    }
    return PowerUpUnlockPopup::None;
}

PowerUpUnlocks::PopupTexts PowerUpUnlocks::TextsFor(const PowerUpItemData& row) {
    PopupTexts texts;
    if (row.ID == IdOf(&GameInstanceManager::GoldenHandPowerUpData, "GoldenHand")) {
        texts.header = goldenHandTitle;
        texts.body = goldenHandBody;
        texts.showGoldenHandIcon = true;
    } else if (row.ID == IdOf(&GameInstanceManager::PointsBlockerPowerUpData, "PointsBlocker")) {
        texts.header = pointsBlockerTitle;
        texts.body = pointsBlockerBody;
        texts.showPointsBlockerIcon = true;
    }
    // Set for every row, even one that matches neither power-up; an InitialCount of 3 gives "x 3".
    texts.count = countFrontString + std::to_string(row.InitialCount);
    return texts;
}

}  // namespace hearts
