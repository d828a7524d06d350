/*
 * Fills a finished-games history from game events and keeps the flag and unlock records that are
 * uploaded when they change. A game starting resets the running record, moon shots and round ends
 * add to it, and the game's end completes it, puts it at the front of the history and uploads. The
 * handlers depend on that order, because they all write to the same running record. The unlock
 * list refuses changes that would have no effect, so those cause no upload.
 */
#include "meta/player_records.h"

#include <algorithm>
#include <ctime>

#include "fmt/format.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"

namespace hearts {

// ---- UserFlagsData ----------------------------------------------------------------

void UserFlagsData::Serialize(platform::json::Archive& ar) {
    // Each key is the stored name of its flag and differs in places from the upload reason the
    // setter passes, such as "gameTwoStarted" against "Game2Started". Renaming a key would detach
    // the flag from values already stored.
    ar("tutorialStarted", tutorialStarted);
    ar("gameTwoStarted", gameTwoStarted);
    ar("gameThreeStarted", gameThreeStarted);
    ar("souvenirTutorialSeen", souvenirTutorialSeen);
    ar("levelUpFTUEComplete", levelUpFTUEComplete);
    ar("firstTimeSet", firstTimeSet);
    ar("tutorialComplete", tutorialComplete);
    ar("initialUnlockTestingUser", initialUnlockTestingUser);
    ar("hasHadGoldenHandLowBalance", hasHadGoldenHandLowBalance);
    ar("hasHadPointsBlockerLowBalance", hasHadPointsBlockerLowBalance);
    ar("hasHadUndoLowBalance", hasHadUndoLowBalance);
    ar("hasUsedGoldenHand", hasUsedGoldenHand);
    ar("hasUsedPointsBlocker", hasUsedPointsBlocker);
}

// ---- RecentGamesData --------------------------------------------------------------

namespace {

// The general date and time form (short date, long time) of the device's
// culture; the device here speaks en-US.
std::string GeneralDateTime(std::chrono::system_clock::time_point now) {
    // The time is broken down as UTC, not local time. For 13:05:09 on 7 March 2024 the result is
    // "3/7/2024 1:05:09 PM".
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    // Hours 0 and 12 both give remainder 0 and must read as 12, so midnight is 12 AM and noon 12
    // PM, while 13 becomes 1.
    const int hour12 = utc.tm_hour % 12 == 0 ? 12 : utc.tm_hour % 12;
    // tm_mon counts from 0 and tm_year from 1900, hence the two additions.
    return fmt::format("{}/{}/{} {}:{:02}:{:02} {}", utc.tm_mon + 1, utc.tm_mday,
                       utc.tm_year + 1900, hour12, utc.tm_min, utc.tm_sec,
                       utc.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace

RecentGamesData::RecentGamesData() = default;

void RecentGamesData::Initialize(bool newData) {
    PlayFabData::Initialize(newData);
    // Dropping the old subscriptions first keeps a repeated call from handling each event twice.
    subscriptions_.Clear();
    // Without a game instance manager the record still listens to the round-end and game-end
    // notifications below.
    if (auto* manager = GameInstanceManager::Instance()) {
        GameEvents& events = manager->GetGameEvents();
        subscriptions_ += events.OnGameInitialized.Add(this, &RecentGamesData::OnGameInitialized);
        subscriptions_ += events.OnShootTheMoon.Add(this, &RecentGamesData::OnShootTheMoon);
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &RecentGamesData::OnRoundEnd);
    subscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &RecentGamesData::OnGameEnd);
}

void RecentGamesData::OnGameInitialized(HeartsGame& game) {
    // A fresh record discards the rounds and moon shots of a game that was left before its end.
    currentGame_ = GameData{};
    currentGameStartTime_ = std::chrono::system_clock::now();
    if (game.Model()) {
        currentGame_.GameEndScore = game.Model()->GameEndScore();
    }
}

void RecentGamesData::OnShootTheMoon(int winner, int round) {
    // The event passes winner then round, but the record takes round first.
    currentGame_.MoonShootingData.push_back(hearts::MoonShootingData{round, winner});
}

void RecentGamesData::OnRoundEnd(const void* /*sender*/, const RoundEndEventArgs& args) {
    currentGame_.Rounds.push_back(RoundData{args.RoundPoints});
}

float RecentGamesData::WholeMinutes(std::chrono::system_clock::duration elapsed) {
    // The cast drops the seconds: 65 minutes 59 seconds gives 65. The clamp turns a negative
    // duration, possible when the system clock is set back during a game, into 0.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed).count();
    return static_cast<float>(std::max<long long>(minutes, 0));
}

void RecentGamesData::OnGameEnd(const void* /*sender*/, const GameEndEventArgs& args) {
    const auto now = std::chrono::system_clock::now();
    // The whole duration: the minutes part alone would read a game of an hour
    // and five minutes as five.
    currentGame_.TimeTakenInMinutes = WholeMinutes(now - currentGameStartTime_);
    // The final round arrives with the game-end arguments and must be added before RoundsTaken
    // counts the rounds. A round reported through both events would be counted twice.
    currentGame_.Rounds.push_back(RoundData{args.RoundPoints});
    currentGame_.GameScores = args.GamePoints;
    currentGame_.Placement = args.Placement;
    currentGame_.RoundsTaken = static_cast<int>(currentGame_.Rounds.size());
    currentGame_.TimeFinished = GeneralDateTime(now);
    // A history stored longer than five (by an older client) is cut back too.
    while (recentGames_.size() >= maxSize) {
        // The newest game is at the front, so the oldest goes first. Five stored games are cut to
        // four, and the insert below makes five again.
        recentGames_.pop_back();
    }
    recentGames_.insert(recentGames_.begin(), currentGame_);
    Upload("RecentGamesData", false);
}

// ---- UnlockedPowerupsData -----------------------------------------------------------

bool UnlockedPowerupsData::Contains(const std::string& powerupId) const {
    return std::find(unlocked_.begin(), unlocked_.end(), powerupId) != unlocked_.end();
}

void UnlockedPowerupsData::Add(const std::string& powerupId) {
    // Returning here keeps the list free of duplicates and saves an upload.
    if (Contains(powerupId)) {
        DebugLogger::LogWarning("Attempted to grant powerup unlock that user already had.");
        return;
    }
    unlocked_.push_back(powerupId);
    Upload(powerupId + "Unlocked", false);
}

void UnlockedPowerupsData::Remove(const std::string& powerupId) {
    if (!Contains(powerupId)) {
        DebugLogger::LogWarning(
            "Attempted to remove powerup unlock from user who didn't have that powerup unlocked "
            "to begin with.");
        return;
    }
    // Removes every copy of the id, should the list hold more than one.
    std::erase(unlocked_, powerupId);
    Upload(powerupId + "Removed", false);
}

}  // namespace hearts
