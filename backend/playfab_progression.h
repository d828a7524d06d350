/*
 * Keeps the local picture of player and location levels and drives the steps that change it.
 * Stores and tables come in through the set-up calls, and the inline level queries then answer
 * from the cache in levels_ without a request. Inventory callbacks feed new souvenir counts into
 * that cache. A player grant passes one shared record through AfterPlayerXpAdded,
 * AfterPlayerLevelBought and FinishLevelUp, in that order. A grant cut short in an earlier run is
 * queued by OweFollowUpOf and finished by SettleOwedLevelUps.
 */
#pragma once
// Player and location progression on the back end's virtual currencies and
// stores: player experience "PX" and level "PL", each location's experience
// currency and levels bought from its progression store, the souvenir owed
// for every location level, and the experience grant after a game.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/catalog_custom_data.h"
#include "platform/core/event.h"

namespace hearts {

// Declarations suffice here because these types appear only as pointers, references or shared
// pointers. The enum can be declared without its values because a scoped enum has int beneath it
// unless told otherwise.
class BackendManager;
class HeartsGame;
class PlayFabBridge;
class PlayFabCatalog;
class PlayFabInventory;
class PlayFabStore;
struct PendingRequest;
struct RoundEndEventArgs;
struct TrickEndEventArgs;
enum class RewardedVideoLocation;

enum class ModifierType { Percentage = 0, Absolute = 1 };

// Value can only be read together with Type, so change the two as a pair.
struct Modifier {
    ModifierType Type = ModifierType::Percentage;
    float Value = 1.0f;
};

// An option does not carry its cost type, so PurchaseSouvenir and OnSouvenirRewardedVideoRewarded
// take it as a separate argument beside the option.
enum class SouvenirCostType { Free = 0, Rewarded = 1, Premium = 2 };
const char* ToString(SouvenirCostType type);

class SouvenirOption {
public:
    std::string SouvenirId;
    std::string ItemId;
    // The word struct is needed because the member has the same name as its type and would
    // otherwise hide it. The pointer does not own the data, so the location data must outlive the
    // option.
    const struct LocationData* LocationData = nullptr;
    // Shared ownership keeps the store alive for as long as the option is held, even if the
    // progression object has since replaced its own pointer.
    std::shared_ptr<PlayFabStore> Store;
    // The same pair as PlayFabStore::Price, spelled out because that class is only declared in
    // this header.
    std::pair<std::string, std::uint32_t> Price;
};

// The record of one grant. It is shared between the steps as a LevelUpRecord, so what one step
// writes is visible to the next and to whoever receives the report.
class PlayerLevelUpdatedData {
public:
    int XPBeforeGain = 0;
    int XPGained = 0;
    int XPAfterGain = 0;
    int XPCapBeforeGain = 0;
    bool LeveledUp = false;
    int LevelAfterLevelUp = 0;
    int XPAfterLevelUp = 0;
    int XPCapAfterLevelUp = 0;
    int HardCurrencyLevelUpReward = 0;
    int HardCurrencyTotal = 0;
    std::string UnlockedLocation;
    // Having no list and having an empty list are different states, so test for presence before
    // reading it.
    std::optional<std::vector<std::string>> UnlockedPowerUps;
};

class PlayFabProgression {
public:
    // Templates for the names of back-end actions. The {0} slot takes an argument, so that
    // ResetLoc:{0} with the argument abc becomes ResetLoc:abc; the names without a slot are used
    // as they stand.
    static constexpr const char* ResetLocationAPIAction = "ResetLoc:{0}";
    static constexpr const char* ResetSouvenirsAPIAction = "ResetSouv:{0}";
    static constexpr const char* ResetLocationLevelAPIAction = "ResetLocLvl:{0}";
    static constexpr const char* PreGetNextSouvenirStoreAPIAction = "PreGetNextSouvS:{0}";
    static constexpr const char* GainLocationXPAPIAction = "GainLocXP:{0}";
    static constexpr const char* GainPlayerXPAPIAction = "GainPlayXP";
    static constexpr const char* PlayerLevelUpAPIAction = "PlayerLevelUp";

    struct Level {
        int CurrentLevel = 0;
        int MaxLevel = 0;
        int RequiredXpForNextLevel = 0;
        // A Level that has not been filled in yet holds 0 and 0 and therefore answers true, so a
        // maximum of 0 must not be taken as real progress.
        bool IsMaxLevel() const { return CurrentLevel == MaxLevel; }
    };
    struct Levels {
        Level PlayerLevel;
        std::map<std::string, Level> LocationsLevel;
    };

    PlayFabProgression();
    ~PlayFabProgression();

    // ---- set-up ----
    void Initialize(std::vector<int> xpGain, std::map<std::string, std::string> locationXpCodeMap);
    void SetLocationUnlockTable(const std::vector<LocationInfo>& locations);
    void SetPlayerProgressionStore(std::shared_ptr<PlayFabStore> store);
    // A store never changes once built, so new contents become visible here only when a newly
    // fetched store is handed over again.
    void SetLocationProgressionStore(const std::string& location,
                                     std::shared_ptr<PlayFabStore> store);
    bool IsInitialized() const;

    // ---- queries ----
    int GetPlayerLevel() const { return levels_.PlayerLevel.CurrentLevel; }
    int GetPlayerXp() const;
    int GetRequiredXpForNextPlayerLevel() const {
        return levels_.PlayerLevel.RequiredXpForNextLevel;
    }
    // Reads the cached value, which is 0 until the player's level data has been set.
    int GetMaxLevelForPlayer() const { return levels_.PlayerLevel.MaxLevel; }
    int GetMaxLevelOfPlayer() const;
    int GetLocationXp(const std::string& location) const;
    int GetLocationLevel(const std::string& location) const;
    int GetRequiredXpForNextLocationLevel(const std::string& location) const;
    int GetMaxLevelForLocation(const std::string& location) const;
    int GetMaxLevelOfLocation(const std::string& location) const;
    // Each location level owes one souvenir, so the two counts are equal: a location with 12
    // levels has 12 souvenirs.
    int GetTotalSouvenirsCountForLocation(const std::string& location) const {
        return GetMaxLevelForLocation(location);
    }
    int GetLocationUnlockLevel(const std::string& location) const;
    bool IsLocationUnlocked(const std::string& location) const;
    bool HasSouvenirsToUnlock(const std::string& location) const;
    bool HasSouvenirsToUnlockForUI(const std::string& location) const;
    const std::map<std::string, std::string>& LocationXpCodeMap() const {
        return locationXpCodeMap_;
    }
    // Returns the live map, not a copy, so later changes show through the reference. Copy a shared
    // pointer out of it to keep a store beyond such a change.
    const std::map<std::string, std::shared_ptr<PlayFabStore>>& NextSouvenirStores() const {
        return nextSouvenirStores_;
    }
    const Levels& GetLevels() const { return levels_; }

    // ---- location levels ----
    void LevelUpLocation(const std::string& location);
    void UnlockLocation(const std::string& location, bool unlock, bool localOnly);
    // Returns no result directly; the caller learns the outcome through one of the two callbacks.
    void PreGetNextSouvenirStore(const std::string& location, bool blocking,
                                 std::function<void()> onSuccess, std::function<void()> onFailure);
    void UpdateCachedLocationLevel(const std::string& location, int potentialLevel);
    int CalculateLocationCurrentLevel(const std::string& location) const;
    int CalculateRequiredXpForLocationLevel(const std::string& location, int level) const;
    void UpdateCachedRequiredXpForNextLocationLevel(const std::string& location);
    void UpdateCachedRequiredXpForNextPlayerLevel();
    void GainLocationXPForPointsAvoided(int pointsAvoided);
    // Static, so it cannot see the cached levels: the caller must pass both the current amount and
    // the amount needed for the next level.
    static int GetFinalSpGain(int original, const Modifier& modifier, int currentSp,
                              int spNeededForNextLevel);
    bool UnlockPowerup(const std::string& powerupID);
    // Uses the number of souvenirs owned as the candidate level, since there is one souvenir per
    // level: a total of 3 proposes level 3.
    void OnSouvenirAddedToInventory(const std::string& location, int totalSouvenirs) {
        UpdateCachedLocationLevel(location, totalSouvenirs);
    }
    // Takes the same path as an added souvenir, with the highest level among the tokens as the
    // candidate instead of a count.
    void OnSouvenirUnlockTokenAddedToInventory(const std::string& location, int tokenMaxLevel) {
        UpdateCachedLocationLevel(location, tokenMaxLevel);
    }
    void ResetLocation(const std::string& location);
    void Debug_UnlockLocation(const std::string& location, bool unlock, bool localOnly) {
        UnlockLocation(location, unlock, localOnly);
    }
    std::string Debug_UnlockNextLocation(bool unlock);

    // ---- handlers ----
    void OnGameInitialized(HeartsGame& game);
    void OnTrickEnd(const void* sender, const TrickEndEventArgs& args);
    void OnRoundEnd(const void* sender, const RoundEndEventArgs& args);
    void OnShootTheMoon(int playerID, int round);
    void OnSceneLoaded(const std::string& sceneName);
    void OnPlayerLevelUpdated(const std::string& currency, int changedAmount, int currentAmount);

    // ---- souvenirs ----
    std::vector<SouvenirOption> GetSouvenirUnlockOptions(const std::string& locationID) const;
    void OnSouvenirSelected(const SouvenirOption& souvenirOption);
    void OnSouvenirRewardedVideoRewarded(bool success, const std::string& message,
                                         const SouvenirOption& souvenirOption,
                                         SouvenirCostType costType);
    void PurchaseSouvenir(const SouvenirOption& option, SouvenirCostType costType);
    // Grants every souvenir the location still lacks, without experience or tokens.
    void Debug_UnlockAllSouvenirs(const std::string& location);

    // ---- player experience ----
    int GetPlayerXpGainBeforeRV(int placement) const;
    int GetPlayerXpGainAfterRV(int placement) const;
    static int GetFinalXpGain(int original, const Modifier& modifier);
    // Only remembers the choice and grants nothing; the grant itself starts with OnLevelingUp.
    void OnGameEndRewardSelected(int xp, int placement) {
        lastPlayerXpGain_ = xp;
        lastPlacement_ = placement;
    }
    void OnLevelingUp(int xpGain, int gamePlacement);
    void Debug_LevelUpPlayer();
    // An experience gain or level purchase of an earlier run, answered with
    // success only at this start: the steps that follow it in a grant never
    // ran. Other requests are ignored.
    void OweFollowUpOf(const PendingRequest& request);
    // Runs the owed steps, one grant after another: a gain buys the level it
    // pays for (one at most), a bought level makes its unlocks and grants.
    void SettleOwedLevelUps();
    // A grant being settled is counted on top of the queued ones, so two waiting and one under way
    // give 3. The count reaches 0 only when the queue is empty and nothing is running.
    std::size_t OwedLevelUps() const { return owedLevelUps_.size() + (settlingOwed_ ? 1 : 0); }
    int LastPlacement() const { return lastPlacement_; }

private:
    bool IsAutoGame() const;
    std::string CurrentLocation() const;
    void GetNextLocationLevelUps();
    void FirstTimeSetup();
    void SetFirstTimeSetIfNeeded();
    void RefreshUnlockedSouvenirStores();
    void ShowSouvenirVideo(const SouvenirOption& option);
    // The steps of a grant after its experience was added (from the check
    // for the next level on) and after its level was bought. `failed` runs
    // when a request of theirs is reported failed, `ended` (may be empty)
    // after the report was raised.
    using LevelUpRecord = std::shared_ptr<PlayerLevelUpdatedData>;
    void AfterPlayerXpAdded(const LevelUpRecord& record, std::function<void()> failed,
                            std::function<void()> ended);
    void AfterPlayerLevelBought(const LevelUpRecord& record, const std::string& itemId,
                                std::function<void()> failed, std::function<void()> ended);
    // Takes the callback by reference, unlike the two steps before it, so anything that must run
    // it later needs a copy.
    void FinishLevelUp(const LevelUpRecord& record, const std::function<void()>& ended);

    PlayFabInventory* inventory() const;
    PlayFabCatalog* catalog() const;
    PlayFabBridge* playfab() const;

    // The cache behind the inline level getters; the UpdateCached methods exist to bring it up to
    // date.
    Levels levels_;
    std::map<std::string, std::string> locationXpCodeMap_;
    std::shared_ptr<PlayFabStore> playerProgressionStore_;
    std::map<int, std::string> playerProgressionTable_;
    // A map iterates by location name, so the order of arrival is lost here and is kept separately
    // in locationTableOrder_.
    std::map<std::string, std::map<int, std::string>> locationProgressionTables_;
    const std::map<int, std::string>& LocationTable(const std::string& location) const;
    // The order in which the location tables arrived.
    std::vector<std::string> locationTableOrder_;
    std::map<std::string, std::shared_ptr<PlayFabStore>> locationProgressionStores_;
    std::map<std::string, std::shared_ptr<PlayFabStore>> nextSouvenirStores_;
    std::vector<std::pair<int, std::string>> locationUnlockTable_;
    std::vector<int> placementXpGain_;
    Modifier playerXpRVModifier_{ModifierType::Percentage, 2.0f};
    Modifier locationXpModifier_{ModifierType::Percentage, 1.0f};
    // Mutable so that const queries can adjust it, which means a const call on this class may
    // still change state.
    mutable Modifier baseXPModifier_{ModifierType::Percentage, 1.0f};
    // This and the last gain start at -1, which no real selection has replaced until
    // OnGameEndRewardSelected runs.
    int lastPlacement_ = -1;
    int lastPlayerXpGain_ = -1;
    bool playerProgressionTableSet_ = false;
    bool locationProgressionTablesSet_ = false;
    bool locationsNextLevelsSet_ = false;
    int nextLevelsFetched_ = 0;
    // One unfinished grant, in either of two stages: experience added but no level bought yet, or
    // a level bought whose unlocks are still due.
    struct OwedLevelUp {
        int xpGained = 0;
        // Set when the level was bought: only its unlocks are owed.
        std::string boughtItemId;
    };
    std::deque<OwedLevelUp> owedLevelUps_;
    bool settlingOwed_ = false;
    bool inSettleLoop_ = false;
    // Declared last and so destroyed first: the subscriptions go while the state their handlers
    // use still exists.
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
