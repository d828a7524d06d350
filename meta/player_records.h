/*
 * Holds the player records that game code reads and changes while a game runs. Flags and unlocks
 * are changed through calls that store the value and then upload under a reason string. The
 * recent-games record instead listens to events, gathering one running game and moving it into the
 * history when the game ends. Each type's Serialize names the stored keys, so loading and
 * uploading share one layout.
 */
#pragma once
// The player's records on the back end: one-time flags, the last five games
// and the unlocked power-ups. Every change uploads the whole record.
#include <chrono>
#include <string>
#include <vector>

#include "backend/playfab_data.h"
#include "game/game_records.h"
#include "platform/core/event.h"

namespace hearts {

class HeartsGame;

// Independent yes-or-no marks that all start as false.
class UserFlagsData : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override;

// Generates a getter and a setter for one flag. The setter uploads even when the value is
// unchanged, so callers that run often should check the getter first. The reason goes to Upload
// and is separate from the key used in Serialize. A new flag needs a field, a line here and a line
// in Serialize, or it will not be stored.
#define HEARTS_USER_FLAG(Name, field, reason) \
    bool Name() const {                       \
        return field;                         \
    }                                         \
    void Set##Name(bool value) {              \
        field = value;                        \
        Upload(reason, false);                \
    }
    HEARTS_USER_FLAG(TutorialStarted, tutorialStarted, "TutorialStarted")
    HEARTS_USER_FLAG(GameTwoStarted, gameTwoStarted, "Game2Started")
    HEARTS_USER_FLAG(GameThreeStarted, gameThreeStarted, "Game3Started")
    HEARTS_USER_FLAG(SouvenirTutorialSeen, souvenirTutorialSeen, "SouvenirFTUESeen")
    HEARTS_USER_FLAG(LevelUpFTUEComplete, levelUpFTUEComplete, "LevelUpFTUEComplete")
    HEARTS_USER_FLAG(FirstTimeSet, firstTimeSet, "FirstTimeSet")
    HEARTS_USER_FLAG(TutorialComplete, tutorialComplete, "TutorialComplete")
    HEARTS_USER_FLAG(InitialUnlockTestingUser, initialUnlockTestingUser, "InitialUnlockTestingUser")
    HEARTS_USER_FLAG(HasHadGoldenHandLowBalance, hasHadGoldenHandLowBalance, "HasHadGHLow")
    HEARTS_USER_FLAG(HasHadPointsBlockerLowBalance, hasHadPointsBlockerLowBalance, "HasHadPBLow")
    HEARTS_USER_FLAG(HasHadUndoLowBalance, hasHadUndoLowBalance, "HasHadUndoLow")
    HEARTS_USER_FLAG(HasUsedGoldenHand, hasUsedGoldenHand, "HasUsedGH")
    HEARTS_USER_FLAG(HasUsedPointsBlocker, hasUsedPointsBlocker, "HasUsedPB")
#undef HEARTS_USER_FLAG

private:
    // Backing fields for the generated accessors. A direct write would change the value without an
    // upload.
    bool tutorialStarted = false;
    bool gameTwoStarted = false;
    bool gameThreeStarted = false;
    bool souvenirTutorialSeen = false;
    bool levelUpFTUEComplete = false;
    bool firstTimeSet = false;
    bool tutorialComplete = false;
    bool initialUnlockTestingUser = false;
    bool hasHadGoldenHandLowBalance = false;
    bool hasHadPointsBlockerLowBalance = false;
    bool hasHadUndoLowBalance = false;
    bool hasUsedGoldenHand = false;
    bool hasUsedPointsBlocker = false;
};

// History of finished games, newest first, together with the game being played. The running game
// is left out of Serialize, so it is lost if the app closes before the game ends.
class RecentGamesData : public PlayFabData {
public:
    // Applied when a finished game is added, so a longer loaded list stays long until then.
    static constexpr std::size_t maxSize = 5;

    RecentGamesData();
    // The subscriptions are bound to this object's address, so a copy would share handlers that
    // still point at the original.
    RecentGamesData(const RecentGamesData&) = delete;
    RecentGamesData& operator=(const RecentGamesData&) = delete;

    void Serialize(platform::json::Archive& ar) override { ar("recentGames", recentGames_); }
    // Subscribes to the game's moments and the bus for the rest of the run.
    void Initialize(bool newData) override;

    const std::vector<GameData>& RecentGames() const { return recentGames_; }
    // Keeps the last game's data after it ends, until the next game is initialized.
    const GameData& CurrentGame() const { return currentGame_; }

    void OnGameInitialized(HeartsGame& game);
    void OnShootTheMoon(int winner, int round);
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    // Completes the running game, stores it and uploads. OnGameInitialized must have run first, or
    // the duration is measured from the clock's epoch.
    void OnGameEnd(const void* sender, const GameEndEventArgs& args);

    // The whole time a game took, in whole minutes.
    static float WholeMinutes(std::chrono::system_clock::duration elapsed);

private:
    std::vector<GameData> recentGames_;
    GameData currentGame_;
    // Set when a game is initialized and read at its end to work out the duration.
    std::chrono::system_clock::time_point currentGameStartTime_{};
    // Holds the event connections made by Initialize, which clears and refills it.
    platform::SubscriptionSet subscriptions_;
};

// Power-up ids in the order they were unlocked. Add and Remove log a warning and upload nothing
// when the list already has the wanted state.
class UnlockedPowerupsData : public PlayFabData {
public:
    void Serialize(platform::json::Archive& ar) override { ar("unlockedPowerups", unlocked_); }

    const std::vector<std::string>& UnlockedPowerups() const { return unlocked_; }
    bool Contains(const std::string& powerupId) const;
    void Add(const std::string& powerupId);
    void Remove(const std::string& powerupId);
    // The list itself, for set-ups that bypass the upload (tests, tools).
    std::vector<std::string>& Unlocked() { return unlocked_; }

private:
    std::vector<std::string> unlocked_;
};

}  // namespace hearts
