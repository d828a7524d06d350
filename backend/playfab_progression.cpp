/*
 * Turns play into location experience, location levels, player levels and souvenir choices,
 * caching levels beside the balances the inventory holds. The unlock table must be set before the
 * location stores, because start-up goes on once as many location tables as unlock rows have
 * arrived. Tricks request location experience, round ends try to buy a location level, and the
 * lobby starts the player's gain. That gain runs through AfterPlayerXpAdded,
 * AfterPlayerLevelBought and FinishLevelUp, which fill one shared record; SettleOwedLevelUps
 * enters the same chain at a later step.
 */
#include "backend/playfab_progression.h"

#include <algorithm>
#include <cmath>

#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/pending_request_journal.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_store.h"
#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "foundation/scene_transition_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "meta/locations.h"
#include "meta/meta_records.h"
#include "meta/player_records.h"
#include "platform/engine/scene.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"
#include "services/variable_manager.h"

namespace hearts {

namespace {

// Dereferences the instance without a test, so use it only where the manager must exist. Methods
// that can run without one test BackendManager::Instance() themselves.
BackendManager& Backend() {
    return *BackendManager::Instance();
}

// Null when either the manager or the flags record is missing, so test the result before use.
UserFlagsData* Flags() {
    auto* backend = BackendManager::Instance();
    return backend != nullptr ? backend->UserData().UserFlagsData.get() : nullptr;
}

template <class Event, class... Args>
void Raise(Event& event, Args&&... args) {
    if (event.HasListeners()) {
        event.Invoke(std::forward<Args>(args)...);
    }
}

// Round to nearest, halves to even, as the game's arithmetic does.
long long RoundHalfEven(double value) {
    // llrint follows the current rounding mode, which by default takes halves to the even
    // neighbour: 2.5 gives 2 and 3.5 gives 4.
    return std::llrint(value);
}

// Compares the model's id with that of the first or second local game asset. A missing manager,
// asset or model counts as no match, so a false result can also mean the assets are not there.
bool HasTutorialId(const HeartsDataModel& model, bool first) {
    auto* manager = GameInstanceManager::Instance();
    if (manager == nullptr) {
        return false;
    }
    const auto& asset =
        first ? manager->HeartsLocalGameOneData() : manager->HeartsLocalGameTwoData();
    return asset && asset->Model() && model.CompareID({asset->Model().get()});
}

}  // namespace

const char* ToString(SouvenirCostType type) {
    switch (type) {
        case SouvenirCostType::Free:
            return "Free";
        case SouvenirCostType::Rewarded:
            return "Rewarded";
        case SouvenirCostType::Premium:
            return "Premium";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return "Free";
}

PlayFabProgression::PlayFabProgression() = default;
PlayFabProgression::~PlayFabProgression() = default;

// Looked up on each call rather than cached, so the result follows the back-end manager and is
// null without one. The two accessors below work the same way.
PlayFabInventory* PlayFabProgression::inventory() const {
    auto* backend = BackendManager::Instance();
    return backend != nullptr ? backend->Inventory() : nullptr;
}
PlayFabCatalog* PlayFabProgression::catalog() const {
    auto* backend = BackendManager::Instance();
    return backend != nullptr ? backend->Catalog().get() : nullptr;
}
PlayFabBridge* PlayFabProgression::playfab() const {
    auto* backend = BackendManager::Instance();
    return backend != nullptr ? &backend->PlayFab() : nullptr;
}

// ---- set-up -----------------------------------------------------------------------

void PlayFabProgression::Initialize(std::vector<int> xpGain,
                                    std::map<std::string, std::string> locationXpCodeMap) {
    placementXpGain_ = std::move(xpGain);
    locationXpCodeMap_ = std::move(locationXpCodeMap);
    // Clearing first keeps a repeated Initialize from handling each event twice.
    subscriptions_.Clear();
    if (auto* manager = GameInstanceManager::Instance()) {
        subscriptions_ += manager->GetGameEvents().OnGameInitialized.Add(
            this, &PlayFabProgression::OnGameInitialized);
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<TrickEndEventArgs>(
        &NotificationManager::TrickEndEvent(), this, &PlayFabProgression::OnTrickEnd);
    subscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &PlayFabProgression::OnRoundEnd);
    if (auto* manager = GameInstanceManager::Instance()) {
        subscriptions_ +=
            manager->GetGameEvents().OnShootTheMoon.Add(this, &PlayFabProgression::OnShootTheMoon);
    }
    // Behind the app's transitions a scene counts as loaded once its screens
    // are up, so that the lobby hears the experience report it causes.
    subscriptions_ += platform::SceneManager::SceneLoaded().Add([this](platform::SceneRef scene) {
        // The plain scene event counts only while no initialized transition manager exists.
        // Otherwise the subscription below reports the scene, and without this test one load would
        // be handled twice.
        auto* transitions = SceneTransitionManager::Instance();
        if (transitions == nullptr || !transitions->Initialized()) {
            OnSceneLoaded(scene.Name());
        }
    });
    subscriptions_ += SceneTransitionManager::OnSceneLoaded().Add(
        [this](SceneEnums::Scenes scene) { OnSceneLoaded(std::string(SceneEnums::Name(scene))); });
    // The player level is held as a currency balance, so its changes arrive through the currency
    // event. Backend() is used without a test, so the manager must exist before Initialize runs.
    subscriptions_ +=
        Backend().Events().OnCurrencyChanged.Add(this, &PlayFabProgression::OnPlayerLevelUpdated);
}

void PlayFabProgression::SetLocationUnlockTable(const std::vector<LocationInfo>& locations) {
    locationUnlockTable_.clear();
    for (const auto& row : locations) {
        // One location per level: rows (1, A), (3, B), (3, C) keep A and B, and C is logged. The
        // size of the resulting table matters, because SetLocationProgressionStore waits for that
        // many location tables.
        if (std::any_of(locationUnlockTable_.begin(), locationUnlockTable_.end(),
                        [&row](const auto& e) { return e.first == row.LevelToUnlock; })) {
            DebugLogger::LogError(
                FormatComposite("Two locations unlock at player level {0}", row.LevelToUnlock));
            continue;
        }
        locationUnlockTable_.emplace_back(row.LevelToUnlock, row.LocationID);
    }
}

void PlayFabProgression::SetPlayerProgressionStore(std::shared_ptr<PlayFabStore> store) {
    playerProgressionStore_ = std::move(store);
    // Builds the map from level to item id out of each store item's custom data. Items without a
    // catalog entry or with unreadable data are left out. The store is dereferenced here, so it
    // must not be null.
    for (const auto& item : playerProgressionStore_->GetStoreItems()) {
        const CatalogItem* entry = catalog() != nullptr ? catalog()->GetItem(item.ItemId) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        if (auto data = PlayFabCatalog::CustomData<ProgressionPlayer>(*entry)) {
            playerProgressionTable_[data->Level] = item.ItemId;
        }
    }
    // The map is sorted, so its last key is the cap. It is set before the required experience is
    // worked out below, because that step compares the current level with the cap.
    levels_.PlayerLevel.MaxLevel =
        playerProgressionTable_.empty() ? 0 : playerProgressionTable_.rbegin()->first;
    const int balance =
        inventory() != nullptr
            ? inventory()->GetCurrency(std::string(BackendConsts::Currency_PlayerLevel))
            : 0;
    if (levels_.PlayerLevel.CurrentLevel != balance) {
        levels_.PlayerLevel.CurrentLevel = balance;
        UpdateCachedRequiredXpForNextPlayerLevel();
    }
    playerProgressionTableSet_ = true;
}

void PlayFabProgression::SetLocationProgressionStore(const std::string& location,
                                                     std::shared_ptr<PlayFabStore> store) {
    if (locationProgressionStores_.contains(location)) {
        DebugLogger::LogWarning("A progression store arrived twice for " + location);
    }
    // A repeated store replaces the earlier one, while the level table is added to: entries for
    // the same level are overwritten and other levels stay.
    locationProgressionStores_[location] = store;
    auto& table = locationProgressionTables_[location];
    // This list keeps the order of arrival, which the sorted map loses, and holds each location
    // once. GetNextLocationLevelUps walks it, so a duplicate would be counted twice there.
    if (std::find(locationTableOrder_.begin(), locationTableOrder_.end(), location) ==
        locationTableOrder_.end()) {
        locationTableOrder_.push_back(location);
    }
    for (const auto& item : store->GetStoreItems()) {
        const CatalogItem* entry = catalog() != nullptr ? catalog()->GetItem(item.ItemId) : nullptr;
        if (entry == nullptr) {
            continue;
        }
        if (auto data = PlayFabCatalog::CustomData<LocationCustomData>(*entry)) {
            table[data->Level] = item.ItemId;
        }
    }
    // Only the cap is known at this point. The current level and the required experience follow in
    // GetNextLocationLevelUps.
    Level level;
    level.MaxLevel = table.empty() ? 0 : table.rbegin()->first;
    levels_.LocationsLevel[location] = level;
    // Passes once, when the last awaited table arrives: with three unlock rows, the third distinct
    // location triggers it. A player already set up only has levels worked out. Otherwise, also
    // when there is no flags record, FirstTimeSetup first unlocks the starting location.
    if (!locationProgressionTablesSet_ &&
        locationProgressionTables_.size() == locationUnlockTable_.size()) {
        locationProgressionTablesSet_ = true;
        if (Flags() != nullptr && Flags()->FirstTimeSet()) {
            GetNextLocationLevelUps();
        } else {
            FirstTimeSetup();
        }
    }
}

// A lookup that adds nothing: the number of tables counts the locations that
// have arrived, which readiness waits for.
const std::map<int, std::string>& PlayFabProgression::LocationTable(
    const std::string& location) const {
    // Static, so that the reference returned for an unknown location stays valid after the call.
    static const std::map<int, std::string> none;
    auto it = locationProgressionTables_.find(location);
    return it != locationProgressionTables_.end() ? it->second : none;
}

bool PlayFabProgression::IsInitialized() const {
    // On a first start the last condition is met by LevelUpLocation, which sets the flag once the
    // starting location's level is bought, refused or found too expensive. The other three wait
    // for the player table, the location tables and the replies counted in
    // GetNextLocationLevelUps.
    return playerProgressionTableSet_ && locationProgressionTablesSet_ && locationsNextLevelsSet_ &&
           Flags() != nullptr && Flags()->FirstTimeSet();
}

void PlayFabProgression::FirstTimeSetup() {
    const int level =
        inventory() != nullptr
            ? inventory()->GetCurrency(std::string(BackendConsts::Currency_PlayerLevel))
            : 0;
    for (const auto& [unlockLevel, location] : locationUnlockTable_) {
        // Matches the level exactly: at player level 1, with rows for 1 and 3, only the first
        // location is unlocked. Levels are unique in the table, so the search can stop at the
        // first hit.
        if (unlockLevel == level) {
            UnlockLocation(location, true, false);
            break;
        }
    }
    GetNextLocationLevelUps();
}

void PlayFabProgression::GetNextLocationLevelUps() {
    for (const auto& location : locationTableOrder_) {
        // The level comes before the required experience, which is looked up for the level above
        // it. This loop also finishes before the requests below, because PreGetNextSouvenirStore
        // chooses its store from the cached level.
        levels_.LocationsLevel[location].CurrentLevel = CalculateLocationCurrentLevel(location);
        UpdateCachedRequiredXpForNextLocationLevel(location);
    }
    // Reset before the first request because a success callback can run within the call, for
    // instance when a location is at its cap with nothing left to choose.
    nextLevelsFetched_ = 0;
    for (const auto& location : locationTableOrder_) {
        PreGetNextSouvenirStore(
            location, false,
            [this]() {
                ++nextLevelsFetched_;
                // Each location reports once, so the count reaches the number of tables only when
                // all have succeeded. With three tables, two successes and one failure leave the
                // flag unset.
                if (nextLevelsFetched_ == static_cast<int>(locationProgressionTables_.size())) {
                    locationsNextLevelsSet_ = true;
                }
            },
            []() {
                DebugLogger::LogError("failed getting location data needed for launching app");
            });
    }
}

// ---- queries ----------------------------------------------------------------------

int PlayFabProgression::GetPlayerXp() const {
    return inventory() != nullptr
               ? inventory()->GetCurrency(std::string(BackendConsts::Currency_PlayerXp))
               : 0;
}

int PlayFabProgression::GetMaxLevelOfPlayer() const {
    return playerProgressionTable_.empty() ? 0 : playerProgressionTable_.rbegin()->first;
}

int PlayFabProgression::GetLocationXp(const std::string& location) const {
    auto code = locationXpCodeMap_.find(location);
    // The inventory balance is the one source for location experience. A location without a
    // currency code reads as 0, the same as one with no experience yet.
    if (code == locationXpCodeMap_.end() || inventory() == nullptr) {
        return 0;
    }
    return inventory()->GetCurrency(code->second);
}

int PlayFabProgression::GetLocationLevel(const std::string& location) const {
    auto it = levels_.LocationsLevel.find(location);
    return it != levels_.LocationsLevel.end() ? it->second.CurrentLevel : 0;
}

int PlayFabProgression::GetRequiredXpForNextLocationLevel(const std::string& location) const {
    auto it = levels_.LocationsLevel.find(location);
    return it != levels_.LocationsLevel.end() ? it->second.RequiredXpForNextLevel : 0;
}

int PlayFabProgression::GetMaxLevelForLocation(const std::string& location) const {
    auto it = levels_.LocationsLevel.find(location);
    return it != levels_.LocationsLevel.end() ? it->second.MaxLevel : 0;
}

int PlayFabProgression::GetMaxLevelOfLocation(const std::string& location) const {
    // Reads the cap from the progression table itself, while GetMaxLevelForLocation reads the
    // cached copy. Both give 0 for an unknown location.
    auto it = locationProgressionTables_.find(location);
    return it == locationProgressionTables_.end() || it->second.empty()
               ? 0
               : it->second.rbegin()->first;
}

int PlayFabProgression::GetLocationUnlockLevel(const std::string& location) const {
    for (const auto& [level, id] : locationUnlockTable_) {
        if (id == location) {
            return level;
        }
    }
    // -1 sets a location without a row apart from one that unlocks at level 0.
    return -1;
}

bool PlayFabProgression::IsLocationUnlocked(const std::string& location) const {
    auto* backend = BackendManager::Instance();
    return backend != nullptr && backend->UserData().UnlockedLocationsData &&
           backend->UserData().UnlockedLocationsData->Contains(location);
}

bool PlayFabProgression::HasSouvenirsToUnlock(const std::string& location) const {
    const int level = GetLocationLevel(location);
    if (inventory() != nullptr && inventory()->Souvenirs.contains(location)) {
        // Each location level entitles the player to one souvenir: level 3 with two owned means
        // one is still to be chosen. LevelUpLocation buys nothing while this holds.
        return inventory()->GetSouvenirsCountForLocation(location) < level;
    }
    // With no souvenir list for the location none are owned, so any level above 0 leaves one to
    // choose.
    return level > 0;
}

bool PlayFabProgression::HasSouvenirsToUnlockForUI(const std::string& location) const {
    const int level = GetLocationLevel(location);
    if (level == GetMaxLevelForLocation(location)) {
        DebugLogger::Log("Reached maxium level for current location!");
    } else {
        auto table = locationProgressionTables_.find(location);
        auto store = locationProgressionStores_.find(location);
        if (table != locationProgressionTables_.end() &&
            store != locationProgressionStores_.end()) {
            if (auto item = table->second.find(level + 1); item != table->second.end()) {
                const auto price = store->second->GetItemPrice(item->second);
                // Also true when the next level is affordable but not yet bought: at level 2, 50
                // experience against a level 3 price of 50 returns true. Otherwise the answer
                // falls back to souvenirs already earned.
                if (GetLocationXp(location) >= static_cast<int>(price.second)) {
                    return true;
                }
            }
        }
    }
    return HasSouvenirsToUnlock(location);
}

// ---- cached levels ------------------------------------------------------------------

void PlayFabProgression::UpdateCachedLocationLevel(const std::string& location,
                                                   int potentialLevel) {
    auto* backend = BackendManager::Instance();
    // AddItem calls this for souvenirs and tokens. Until the back end is initialized the call does
    // nothing; the first levels come from GetNextLocationLevelUps, which reads the whole inventory
    // at once.
    if (backend == nullptr || !backend->Initialized()) {
        return;
    }
    auto found = levels_.LocationsLevel.find(location);
    if (found == levels_.LocationsLevel.end()) {
        return;  // not one of the title's locations
    }
    auto& level = found->second;
    // Only ever raises the level. A token may have set level 3 while two souvenirs are owned, and
    // the count of 2 must not pull it back.
    if (level.CurrentLevel < potentialLevel) {
        level.CurrentLevel = potentialLevel;
        UpdateCachedRequiredXpForNextLocationLevel(location);
    }
}

int PlayFabProgression::CalculateLocationCurrentLevel(const std::string& location) const {
    if (inventory() == nullptr) {
        return 0;
    }
    // The highest token decides, and the souvenir count stands in when there are none. Tokens for
    // 1 and 3 give level 3 even with two souvenirs owned. An emptied token map counts as no
    // tokens, which is how ForgetSouvenirUnlockTokens leaves it.
    if (auto tokens = inventory()->SouvenirUnlockTokens.find(location);
        tokens != inventory()->SouvenirUnlockTokens.end() && !tokens->second.empty()) {
        return tokens->second.rbegin()->first;
    }
    return inventory()->GetSouvenirsCountForLocation(location);
}

int PlayFabProgression::CalculateRequiredXpForLocationLevel(const std::string& location,
                                                            int level) const {
    auto it = levels_.LocationsLevel.find(location);
    // A location at its cap returns 0 whatever level is asked for. A missing table, store or level
    // gives 0 as well, so 0 alone does not mean that the level is free.
    if (it != levels_.LocationsLevel.end() && it->second.IsMaxLevel()) {
        DebugLogger::LogWarning("Reached maxium level for this location");
        return 0;
    }
    auto table = locationProgressionTables_.find(location);
    auto store = locationProgressionStores_.find(location);
    if (table == locationProgressionTables_.end() || store == locationProgressionStores_.end()) {
        return 0;
    }
    auto item = table->second.find(level);
    if (item == table->second.end()) {
        return 0;
    }
    return static_cast<int>(store->second->GetItemPrice(item->second).second);
}

void PlayFabProgression::UpdateCachedRequiredXpForNextLocationLevel(const std::string& location) {
    auto found = levels_.LocationsLevel.find(location);
    if (found == levels_.LocationsLevel.end()) {
        return;
    }
    // The cached value belongs to the level above the current one, so it goes stale when
    // CurrentLevel changes. Code that sets the level calls this directly afterwards.
    found->second.RequiredXpForNextLevel =
        CalculateRequiredXpForLocationLevel(location, found->second.CurrentLevel + 1);
}

void PlayFabProgression::UpdateCachedRequiredXpForNextPlayerLevel() {
    auto& level = levels_.PlayerLevel;
    // At the cap there is no next level, so the requirement becomes 0. Below it, the price of the
    // item for the following level is the experience needed: at level 4 the entry for level 5 is
    // read.
    if (level.CurrentLevel == level.MaxLevel) {
        DebugLogger::LogWarning("Reached maxium level for player");
        level.RequiredXpForNextLevel = 0;
        return;
    }
    auto item = playerProgressionTable_.find(level.CurrentLevel + 1);
    if (item == playerProgressionTable_.end() || !playerProgressionStore_) {
        level.RequiredXpForNextLevel = 0;
        return;
    }
    const auto price = playerProgressionStore_->GetItemPrice(item->second);
    level.RequiredXpForNextLevel = static_cast<int>(price.second);
}

void PlayFabProgression::OnPlayerLevelUpdated(const std::string& currency, int /*changedAmount*/,
                                              int currentAmount) {
    // The event fires for every currency, and only the level currency matters here. The cached
    // level thus follows the balance, without the purchase code having to set it.
    if (currency != BackendConsts::Currency_PlayerLevel) {
        return;
    }
    levels_.PlayerLevel.CurrentLevel = currentAmount;
    UpdateCachedRequiredXpForNextPlayerLevel();
}

// ---- location levels ----------------------------------------------------------------

void PlayFabProgression::SetFirstTimeSetIfNeeded() {
    // Tested first so that the flag is written once. Setting it completes the last condition of
    // IsInitialized.
    if (auto* flags = Flags(); flags != nullptr && !flags->FirstTimeSet()) {
        flags->SetFirstTimeSet(true);
    }
}

void PlayFabProgression::LevelUpLocation(const std::string& location) {
    // A souvenir still to be chosen blocks the purchase, so levels do not run ahead of choices.
    if (HasSouvenirsToUnlock(location)) {
        return;
    }
    auto levelIt = levels_.LocationsLevel.find(location);
    if (levelIt == levels_.LocationsLevel.end()) {
        DebugLogger::LogError("No progression for location " + location);
        return;
    }
    if (levelIt->second.IsMaxLevel()) {
        DebugLogger::Log("Reached maxium level for current location!");
        return;
    }
    const int next = levelIt->second.CurrentLevel + 1;
    const auto& table = LocationTable(location);
    auto item = table.find(next);
    auto store = locationProgressionStores_.find(location);
    if (item == table.end() || store == locationProgressionStores_.end()) {
        DebugLogger::LogError(FormatComposite("No level {0} for location {1}", next, location));
        return;
    }
    const int xp = GetLocationXp(location);
    // The price of a location level is an amount of that location's experience. Exactly enough is
    // enough: 50 against a price of 50 buys, while 40 only logs that it is under the cap.
    const int price = static_cast<int>(store->second->GetItemPrice(item->second).second);
    if (xp >= price) {
        store->second->PurchaseItem(
            item->second,
            [this, location]() {
                // Looked up again because the reply may arrive long after the iterator above was
                // taken.
                auto found = levels_.LocationsLevel.find(location);
                // No souvenir to choose means the cached level does not show the purchase yet, so
                // it is recomputed from the inventory. If AddItem has already raised it through
                // UpdateCachedLocationLevel, a choice is waiting and this block is passed over.
                if (!HasSouvenirsToUnlock(location) && found != levels_.LocationsLevel.end()) {
                    found->second.CurrentLevel = CalculateLocationCurrentLevel(location);
                    DebugLogger::Log(FormatComposite("location level changed from to {0}",
                                                     found->second.CurrentLevel));
                    UpdateCachedRequiredXpForNextLocationLevel(location);
                    PreGetNextSouvenirStore(location, true, nullptr, nullptr);
                }
                SetFirstTimeSetIfNeeded();
            },
            [this, location]() {
                // Refused for good: the level is bought at a later round end,
                // and a first start must not wait for it forever.
                DebugLogger::LogError("The level-up of location " + location + " failed");
                SetFirstTimeSetIfNeeded();
            });
        return;
    }
    // Too little experience must also end a first start, or a new player without any would keep
    // IsInitialized false.
    SetFirstTimeSetIfNeeded();
    DebugLogger::Log(FormatComposite("Under cap: {0} out of {1}", xp, price));
}

void PlayFabProgression::UnlockLocation(const std::string& location, bool unlock, bool localOnly) {
    auto* backend = BackendManager::Instance();
    if (backend != nullptr && backend->UserData().UnlockedLocationsData) {
        auto& unlocked = *backend->UserData().UnlockedLocationsData;
        if (unlock) {
            // Tested first so that the list holds each location once.
            if (!unlocked.Contains(location)) {
                unlocked.Add(location);
            }
        } else {
            unlocked.Remove(location);
        }
    }
    // Runs for a local change too. With localOnly true nothing is bought or fetched, so only the
    // unlock record and this cached value are touched.
    UpdateCachedRequiredXpForNextLocationLevel(location);
    if (!localOnly) {
        LevelUpLocation(location);
        // Chooses the store from the level cached now. If the purchase above is still under way,
        // its success callback may fetch again for the new level.
        PreGetNextSouvenirStore(location, true, nullptr, nullptr);
    }
}

void PlayFabProgression::PreGetNextSouvenirStore(const std::string& location, bool blocking,
                                                 std::function<void()> onSuccess,
                                                 std::function<void()> onFailure) {
    // Finds the store that offers the next souvenir by following a chain: the location's level
    // gives a level item, its bundle names an unlock token, and the token's data holds the store
    // id. A break in the chain before the token counts as nothing to fetch.
    const auto& table = LocationTable(location);
    int k = GetLocationLevel(location);
    // A waiting choice belongs to the current level; otherwise the level ahead is prepared. At
    // level 2 with one souvenir the lookup uses 2, and with two souvenirs it uses 3. At the cap
    // with nothing waiting there is no store, which is reported as success.
    if (!HasSouvenirsToUnlock(location)) {
        if (table.empty() || k == table.rbegin()->first) {
            if (onSuccess) {
                onSuccess();
            }
            return;
        }
        ++k;
    }
    auto item = table.find(k);
    const CatalogItem* level =
        item != table.end() && catalog() != nullptr ? catalog()->GetItem(item->second) : nullptr;
    const CatalogItem* tokenItem = nullptr;
    if (level != nullptr && level->Bundle) {
        for (const auto& id : level->Bundle->BundledItems) {
            // A bundle can hold other things too, so the token is picked by this fragment of its
            // item id. The first match wins.
            if (id.find("SouvenirUnlock") != std::string::npos) {
                tokenItem = catalog()->GetItem(id);
                break;
            }
        }
    }
    std::shared_ptr<SouvenirUnlockToken> token =
        tokenItem != nullptr ? PlayFabCatalog::CustomData<SouvenirUnlockToken>(*tokenItem)
                             : nullptr;
    // Reported as success because start-up counts one success for each location. A location
    // without a token would otherwise hold up readiness.
    if (!token) {
        if (onSuccess) {
            onSuccess();
        }
        return;
    }
    auto* bridge = playfab();
    if (bridge == nullptr) {
        return;
    }
    bridge->RequestGetStore(
        token->StoreId, false,
        APIActionData(FormatComposite(PreGetNextSouvenirStoreAPIAction, location), blocking,
                      ApiActionSpinnerType::Never, APIActionFailureHandlingType::AutoRetry),
        [this, location, onSuccess](std::shared_ptr<PlayFabStore> store) {
            // Stored before onSuccess so that a callback can already read the new options.
            nextSouvenirStores_[location] = std::move(store);
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure), {});
}

std::string PlayFabProgression::CurrentLocation() const {
    auto* locations = LocationsManager::Instance();
    const LocationData* data = locations != nullptr ? locations->CurrentLocationData() : nullptr;
    // An empty id stands for no current location. Callers test for it and then skip the level-up
    // or the credit.
    return data != nullptr ? data->LocationID : std::string();
}

bool PlayFabProgression::IsAutoGame() const {
    auto* manager = GameInstanceManager::Instance();
    if (manager == nullptr || !manager->LastRequestedGame() ||
        !manager->LastRequestedGame()->HeartsDataModel()) {
        // With no requested game or no model the answer is false, so the handlers do not take the
        // absence of a game for an automatic one. OnSceneLoaded therefore tests for the model
        // itself.
        return false;
    }
    return manager->LastRequestedGame()->HeartsDataModel()->GameType() == GameType::Auto;
}

void PlayFabProgression::GainLocationXPForPointsAvoided(int pointsAvoided) {
    // Tricks without points end here, before any event or request.
    if (pointsAvoided <= 0) {
        return;
    }
    const std::string location = CurrentLocation();
    if (location.empty() || !levels_.LocationsLevel.contains(location)) {
        DebugLogger::LogError("No current location to credit experience to");
        return;
    }
    const int xp = GetLocationXp(location);
    const int needed = GetRequiredXpForNextLocationLevel(location);
    // The gain is cut to what the next level still needs, so both the event and the request carry
    // the trimmed amount.
    const int gain = GetFinalSpGain(pointsAvoided, locationXpModifier_, xp, needed);
    // Raised before the request, with the expected total, so that listeners do not wait for the
    // service. At the cap this event is still raised but nothing is requested.
    Raise(Backend().Events().OnLocationXPChanged, xp + gain, gain, needed);
    if (levels_.LocationsLevel.at(location).IsMaxLevel()) {
        return;
    }
    auto code = locationXpCodeMap_.find(location);
    if (code == locationXpCodeMap_.end()) {
        DebugLogger::LogError("No experience currency for location " + location);
        return;
    }
    Backend().PlayFab().RequestAddCurrency(
        code->second, gain,
        APIActionData(FormatComposite(GainLocationXPAPIAction, location), false,
                      ApiActionSpinnerType::Never, APIActionFailureHandlingType::None),
        nullptr, nullptr);
}

int PlayFabProgression::GetFinalSpGain(int original, const Modifier& modifier, int currentSp,
                                       int spNeededForNextLevel) {
    // Applies the modifier and then limits the total to the next level's need. For 10 points and a
    // percentage value of 1.5 the result is 15; with 90 held and 100 needed, only 10 are returned.
    // A type other than the two handled leaves the original amount. The wide type keeps the sum
    // from overflowing before it is limited.
    long long modified = original;
    if (modifier.Type == ModifierType::Absolute) {
        modified = RoundHalfEven(static_cast<double>(original) + modifier.Value);
    } else if (modifier.Type == ModifierType::Percentage) {
        // Multiplied in float and widened only for rounding, so the result is that of single
        // precision: 1.5 times 3 is 4.5 and rounds to 4.
        const float product = modifier.Value * static_cast<float>(original);
        modified = RoundHalfEven(static_cast<double>(product));
    }
    const long long capped =
        std::min<long long>(currentSp + modified, static_cast<long long>(spNeededForNextLevel));
    return static_cast<int>(capped - currentSp);
}

bool PlayFabProgression::UnlockPowerup(const std::string& powerupID) {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->UserData().UnlockedPowerupsData) {
        return false;
    }
    auto& unlocked = *backend->UserData().UnlockedPowerupsData;
    // The result tells a fresh unlock from a known one. AfterPlayerLevelBought grants the starting
    // items only on true, so running it again does not grant them a second time.
    if (unlocked.Contains(powerupID)) {
        return false;
    }
    unlocked.Add(powerupID);
    return true;
}

void PlayFabProgression::ResetLocation(const std::string& location) {
    auto* inv = inventory();
    auto* bridge = playfab();
    if (inv == nullptr || bridge == nullptr) {
        return;
    }
    if (auto tokens = inv->SouvenirUnlockTokens.find(location);
        tokens != inv->SouvenirUnlockTokens.end() && !tokens->second.empty()) {
        // Revoked by their instance ids: the store ids the tokens name are not
        // items the service could revoke.
        const std::vector<std::string> ids = inv->GetSouvenirUnlockTokenInstanceIds(location);
        bridge->RequestRevokeItems(
            ids,
            APIActionData(FormatComposite(ResetLocationAPIAction, location), true,
                          ApiActionSpinnerType::Never, APIActionFailureHandlingType::None),
            nullptr, nullptr);
        // Cleared without waiting for the reply. The ids were copied out before, because this call
        // erases the list they came from.
        inv->ForgetSouvenirUnlockTokens(location);
    }
    if (auto souvenirs = inv->Souvenirs.find(location);
        souvenirs != inv->Souvenirs.end() && !souvenirs->second.empty()) {
        std::vector<std::string> ids;
        for (const auto& souvenir : souvenirs->second) {
            // Read before the erase on the next line, after which the lookup would return an empty
            // id.
            ids.push_back(inv->GetSouvenirInstanceId(souvenir));
            inv->SouvenirInstances.erase(souvenir);
        }
        bridge->RequestRevokeItems(
            ids,
            APIActionData(FormatComposite(ResetSouvenirsAPIAction, location), true,
                          ApiActionSpinnerType::Never, APIActionFailureHandlingType::None),
            nullptr, nullptr);
        souvenirs->second.clear();
    }
    const int xp = GetLocationXp(location);
    // A balance other than 0 proves that the location has a currency code, so the subscript below
    // finds an entry and does not insert an empty one.
    if (xp != 0) {
        bridge->RequestSubtractCurrency(
            locationXpCodeMap_[location], xp,
            APIActionData(FormatComposite(ResetLocationLevelAPIAction, location), true,
                          ApiActionSpinnerType::Never, APIActionFailureHandlingType::None),
            nullptr, nullptr);
    }
    LevelUpLocation(location);
}

std::string PlayFabProgression::Debug_UnlockNextLocation(bool unlock) {
    auto* backend = BackendManager::Instance();
    const std::size_t n =
        backend != nullptr && backend->UserData().UnlockedLocationsData
            ? backend->UserData().UnlockedLocationsData->UnlockedLocations().size()
            : 0;
    // The number of unlocked locations serves as an index into the unlock rows: with two unlocked,
    // index 2 picks the third row. Past the last row the result is empty and nothing is unlocked.
    const std::string location =
        n < locationUnlockTable_.size() ? locationUnlockTable_[n].second : "";
    if (!location.empty()) {
        UnlockLocation(location, unlock, false);
    }
    return location;
}

// ---- handlers -----------------------------------------------------------------------

void PlayFabProgression::OnTrickEnd(const void* /*sender*/, const TrickEndEventArgs& args) {
    // Player 0 is the one whose experience is tracked. Points count as avoided when another player
    // wins the trick, so a trick taken by player 0 credits nothing.
    if (IsAutoGame() || args.TrickWinner == 0) {
        return;
    }
    int points = 0;
    // The whole trick is credited: points of 1, 1, 0 and 13 make 15 avoided, before the modifier
    // and the cap.
    for (int p : args.TrickPoints) {
        points += p;
    }
    GainLocationXPForPointsAvoided(points);
}

void PlayFabProgression::OnShootTheMoon(int playerID, int /*round*/) {
    if (playerID != 0 || IsAutoGame()) {
        return;
    }
    auto* manager = GameInstanceManager::Instance();
    HeartsGame* game = manager != nullptr ? manager->CurrentGame() : nullptr;
    if (game == nullptr || !game->Rules()) {
        return;
    }
    const int seats = static_cast<int>(game->PlayerInfos().size());
    // The score counts once for each of the other seats: four seats and a score of 26 give 78
    // points, which then pass through the same modifier and cap as a trick.
    GainLocationXPForPointsAvoided(game->Rules()->GetShootTheMoonScore() * (seats - 1));
}

void PlayFabProgression::OnRoundEnd(const void* /*sender*/, const RoundEndEventArgs& /*args*/) {
    if (IsAutoGame()) {
        return;
    }
    const std::string location = CurrentLocation();
    // Tricks only add experience; the level is bought here, between rounds. Without a current
    // location there is nothing to buy.
    if (!location.empty()) {
        LevelUpLocation(location);
    }
}

void PlayFabProgression::RefreshUnlockedSouvenirStores() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->UserData().UnlockedLocationsData) {
        return;
    }
    for (const auto& id : backend->UserData().UnlockedLocationsData->UnlockedLocations()) {
        // Locations that already have a store are skipped, so reloading a scene does not fetch
        // them again. One without a store is asked for on each load of the lobby or game scene.
        if (!nextSouvenirStores_.contains(id)) {
            PreGetNextSouvenirStore(id, true, nullptr, nullptr);
        }
    }
}

void PlayFabProgression::OnSceneLoaded(const std::string& sceneName) {
    auto* manager = GameInstanceManager::Instance();
    if (manager == nullptr || !manager->LastRequestedGame() ||
        !manager->LastRequestedGame()->HeartsDataModel() || IsAutoGame()) {
        return;
    }
    if (sceneName == GameInstanceManager::LobbySceneName) {
        if (lastPlacement_ != -1) {
            const int xp = lastPlayerXpGain_;
            const int placement = lastPlacement_;
            // Cleared before the gain starts so that a second lobby load cannot credit the same
            // game again; -1 means that no result is waiting. Both values are copied first.
            lastPlacement_ = -1;
            OnLevelingUp(xp, placement);
        }
        RefreshUnlockedSouvenirStores();
    } else if (sceneName == GameInstanceManager::GameSceneName) {
        RefreshUnlockedSouvenirStores();
    }
}

void PlayFabProgression::OnGameInitialized(HeartsGame& game) {
    const HeartsDataModel* model = game.Model();
    auto* flags = Flags();
    if (model == nullptr || flags == nullptr || model->GameType() != GameType::Local) {
        return;
    }
    const bool one = HasTutorialId(*model, true);
    const bool two = HasTutorialId(*model, false);
    // The chain advances at most one step for each local game. A game matching the second asset
    // marks game two, one matching neither marks game three, and a later local game completes the
    // tutorial.
    if (!flags->GameTwoStarted() && two) {
        AnalyticsManager::LogFTUEStartGameTwo();
        flags->SetGameTwoStarted(true);
    } else if (!flags->GameThreeStarted() && !one && !two) {
        AnalyticsManager::LogFTUEStartGameThree();
        flags->SetGameThreeStarted(true);
    } else if (flags->GameThreeStarted() && !flags->TutorialComplete()) {
        flags->SetTutorialComplete(true);
    }
}

// ---- souvenirs ----------------------------------------------------------------------

std::vector<SouvenirOption> PlayFabProgression::GetSouvenirUnlockOptions(
    const std::string& locationID) const {
    std::vector<SouvenirOption> options;
    auto it = nextSouvenirStores_.find(locationID);
    if (it == nextSouvenirStores_.end() || catalog() == nullptr) {
        return options;
    }
    // Each store item becomes an option, even one whose souvenir data cannot be read. Such an
    // option has an empty SouvenirId but still carries its item id and price.
    for (const auto& item : it->second->GetStoreItems()) {
        const CatalogItem* entry = catalog()->GetItem(item.ItemId);
        auto data =
            entry != nullptr ? PlayFabCatalog::CustomData<InventorySouvenir>(*entry) : nullptr;
        SouvenirOption option;
        option.SouvenirId = data ? data->Id : std::string();
        option.ItemId = item.ItemId;
        // The option shares ownership of the store, so a purchase still has it after
        // nextSouvenirStores_ takes a newer one.
        option.Store = it->second;
        option.Price = it->second->GetItemPrice(item.ItemId);
        options.push_back(std::move(option));
    }
    return options;
}

void PlayFabProgression::OnSouvenirSelected(const SouvenirOption& souvenirOption) {
    // The currency of the price picks the path. Diamonds buy at once, and a price of 0 is recorded
    // as free; the ad currency shows a video before the purchase. An option priced in any other
    // currency starts nothing.
    if (souvenirOption.Price.first == BackendConsts::Currency_Diamond) {
        PurchaseSouvenir(souvenirOption, souvenirOption.Price.second != 0
                                             ? SouvenirCostType::Premium
                                             : SouvenirCostType::Free);
    } else if (souvenirOption.Price.first == BackendConsts::Currency_Ad) {
        ShowSouvenirVideo(souvenirOption);
    }
}

void PlayFabProgression::ShowSouvenirVideo(const SouvenirOption& option) {
    // The option is captured by copy because the callback can run after the caller's object is
    // gone.
    AdManager::ShowRewardedVideo(RewardedVideoLocation::RV_MaC_Souvenir,
                                 [this, option](bool success, const std::string& message,
                                                RewardedVideoLocation, const std::string&, int) {
                                     OnSouvenirRewardedVideoRewarded(success, message, option,
                                                                     SouvenirCostType::Rewarded);
                                 });
}

void PlayFabProgression::OnSouvenirRewardedVideoRewarded(bool success, const std::string& message,
                                                         const SouvenirOption& souvenirOption,
                                                         SouvenirCostType costType) {
    // A watched video leads to the purchase, which still checks the balance. After a failure the
    // player is asked: a retry shows the video again, and a refusal raises the failure event so
    // that the choice can be offered anew.
    if (success) {
        PurchaseSouvenir(souvenirOption, costType);
        return;
    }
    BackendManager::OnSetConnectionPopup().Invoke(
        true, ConnectionPopupType::Failure, message, std::string(),
        [this, souvenirOption, costType, message](bool retry) {
            if (retry) {
                ShowSouvenirVideo(souvenirOption);
                return;
            }
            Raise(Backend().Events().OnSouvenirGrantingFailed, souvenirOption, costType, message);
        });
    if (!BackendManager::OnSetConnectionPopup().HasListeners()) {
        // Nobody to ask: the choice is given back at once.
        Raise(Backend().Events().OnSouvenirGrantingFailed, souvenirOption, costType, message);
    }
}

void PlayFabProgression::PurchaseSouvenir(const SouvenirOption& option, SouvenirCostType costType) {
    auto* inv = inventory();
    // The price is widened so that it and the balance are compared as signed numbers. A missing
    // inventory or store takes the same failure path as too small a balance, so the listener gets
    // an answer in each case.
    if (inv == nullptr || !option.Store ||
        inv->GetCurrency(option.Price.first) < static_cast<long long>(option.Price.second)) {
        Raise(Backend().Events().OnSouvenirGrantingFailed, option, costType,
              std::string("Not enough diamonds!"));
        return;
    }
    option.Store->PurchaseItem(
        option.ItemId,
        [this, option, costType]() {
            const int amount = static_cast<int>(option.Price.second);
            const std::string location = CurrentLocation();
            AnalyticsManager::LogSpentCredits(option.ItemId, AnalyticsManager::ItemType::Souvenir,
                                              GetPlayerLevel(), amount);
            AnalyticsManager::LogSpentCreditsSouvenir(amount);
            auto* locations = LocationsManager::Instance();
            const SouvenirData* souvenir =
                locations != nullptr
                    ? locations->GetSouvenirDataInCurrentLocation(option.SouvenirId)
                    : nullptr;
            const LocationData* data =
                locations != nullptr ? locations->CurrentLocationData() : nullptr;
            AnalyticsManager::LogMetaChoice(static_cast<int>(costType),
                                            data != nullptr ? data->AnalyticsID : std::string(),
                                            souvenir != nullptr ? souvenir->SlotNumber : 0);
            AnalyticsManager::LogMetaChoiceOverall(ToString(costType));
            AnalyticsManager::LogSouvenirUnlocked(option.SouvenirId, static_cast<int>(costType),
                                                  amount);
            // Raised ahead of the experience report and the next fetch, so listeners learn of the
            // new souvenir first.
            Raise(Backend().Events().OnSouvenirGranted, option);
            if (!location.empty()) {
                Raise(Backend().Events().OnLocationXPChanged, GetLocationXp(location),
                      CalculateRequiredXpForLocationLevel(location, GetLocationLevel(location)),
                      GetRequiredXpForNextLocationLevel(location));
                // The choice just made uses up the stored offer, so the store for the following
                // choice is requested to take its place.
                PreGetNextSouvenirStore(location, true, nullptr, nullptr);
            }
        },
        [this, option, costType]() {
            Raise(Backend().Events().OnSouvenirGrantingFailed, option, costType,
                  std::string("PlayFab purchase item error"));
        });
}

void PlayFabProgression::Debug_UnlockAllSouvenirs(const std::string& location) {
    auto* inv = inventory();
    auto* cat = catalog();
    auto* bridge = playfab();
    if (inv == nullptr || cat == nullptr || bridge == nullptr) {
        return;
    }
    const auto& table = LocationTable(location);
    const int maxLevel = table.empty() ? 0 : table.rbegin()->first;
    // The counter is raised inside the body so that each continue still moves on. With two
    // souvenirs and a cap of 5, levels 3, 4 and 5 are handled.
    for (int k = inv->GetSouvenirsCountForLocation(location); k < maxLevel;) {
        ++k;
        auto level = table.find(k);
        const CatalogItem* item = level != table.end() ? cat->GetItem(level->second) : nullptr;
        if (item == nullptr || !item->Bundle || item->Bundle->BundledItems.empty()) {
            continue;
        }
        // Takes the first bundled item as the token, where PreGetNextSouvenirStore searches by id.
        // If its data does not decode as a token, the level is skipped.
        const CatalogItem* tokenItem = cat->GetItem(item->Bundle->BundledItems.front());
        auto token = tokenItem != nullptr
                         ? PlayFabCatalog::CustomData<SouvenirUnlockToken>(*tokenItem)
                         : nullptr;
        if (!token) {
            continue;
        }
        bridge->RequestGetStore(
            token->StoreId, false,
            APIActionData("Debug Get Souvenir Store", false, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::ManualRetry),
            [bridge](std::shared_ptr<PlayFabStore> store) {
                const auto ids = store->GetStoreItemIds();
                if (ids.empty()) {
                    return;
                }
                // Grants one copy of the store's first item, so each level handled yields one
                // souvenir and nothing is paid.
                bridge->RequestGrantItems(
                    ids.front(), 1,
                    APIActionData("Debug Grant Souvenir", false, ApiActionSpinnerType::Always,
                                  APIActionFailureHandlingType::ManualRetry),
                    nullptr, nullptr);
            },
            []() { DebugLogger::LogError("Debug failed"); });
    }
}

// ---- player experience --------------------------------------------------------------

int PlayFabProgression::GetPlayerXpGainBeforeRV(int placement) const {
    // The placement is an index from 0 into the table of gains; one outside the table earns 0.
    if (placement < 0 || placement >= static_cast<int>(placementXpGain_.size())) {
        return 0;
    }
    const int value = placementXpGain_[static_cast<std::size_t>(placement)];
    auto* manager = GameInstanceManager::Instance();
    // The first game pays the plain table value, with no base modifier and no rounding to fives.
    if (manager != nullptr && manager->IsActiveGameFirstGame()) {
        return value;
    }
    // Read on each call so that a changed variable takes effect at once; 1.0 is the fallback
    // passed in.
    baseXPModifier_.Value = VariableManager::GetBaseXPModifier(1.0f);
    return GetFinalXpGain(value, baseXPModifier_);
}

int PlayFabProgression::GetPlayerXpGainAfterRV(int placement) const {
    // Builds on the amount already modified and rounded, so the two modifiers stack. With 50
    // before and a percentage value of 2, the result is 100.
    return GetFinalXpGain(GetPlayerXpGainBeforeRV(placement), playerXpRVModifier_);
}

int PlayFabProgression::GetFinalXpGain(int original, const Modifier& modifier) {
    switch (modifier.Type) {
        case ModifierType::Absolute:
            return static_cast<int>(RoundHalfEven(static_cast<double>(original) + modifier.Value));
        case ModifierType::Percentage: {
            // Percentage gains are rounded to a multiple of 5. For 25 and a value of 1.5 the
            // product is 37.5, a fifth of it is 7.5, which rounds to 8 and gives 40. Absolute
            // gains are rounded to whole numbers only.
            const float q = (modifier.Value * static_cast<float>(original)) / 5.0f;
            return static_cast<int>(RoundHalfEven(static_cast<double>(q)) * 5);
        }
    }
    return original;
}

void PlayFabProgression::OnLevelingUp(int xpGain, int gamePlacement) {
    // At the cap no experience is requested and neither player event is raised, so a listener must
    // not wait for one.
    if (levels_.PlayerLevel.IsMaxLevel()) {
        DebugLogger::LogWarning("Reached maxium level for player!");
        return;
    }
    // Shared by the callbacks of the whole chain, each of which fills in its part. The values from
    // before the gain must be read here, because the balance has changed once the request
    // succeeds.
    auto record = std::make_shared<PlayerLevelUpdatedData>();
    record->XPBeforeGain = GetPlayerXp();
    record->XPGained = xpGain;
    record->XPCapBeforeGain = GetRequiredXpForNextPlayerLevel();
    auto& events = Backend().Events();
    auto failed = [&events]() { Raise(events.OnPlayerLevelRequestFailed); };
    Backend().PlayFab().RequestAddCurrency(
        std::string(BackendConsts::Currency_PlayerXp), xpGain,
        APIActionData(GainPlayerXPAPIAction, true, ApiActionSpinnerType::Always,
                      APIActionFailureHandlingType::AutoRetry),
        [this, record, xpGain, gamePlacement, failed]() {
            const int tableValue =
                gamePlacement >= 0 && gamePlacement < static_cast<int>(placementXpGain_.size())
                    ? placementXpGain_[static_cast<std::size_t>(gamePlacement)]
                    : 0;
            AnalyticsManager::LogXPEarned(tableValue,
                                          tableValue != 0 ? (xpGain / tableValue) * 100 : 0);
            // Nothing waits for this chain to end, so no ended callback is passed;
            // SettleOwedLevelUps does pass one.
            AfterPlayerXpAdded(record, failed, nullptr);
        },
        failed);
}

void PlayFabProgression::AfterPlayerXpAdded(const LevelUpRecord& record,
                                            std::function<void()> failed,
                                            std::function<void()> ended) {
    // The balance read here already includes the gain. With 80 before, a gain of 30 and 100
    // needed, it is 110 and the next level is bought. Below the requirement the record is reported
    // as it is and the chain ends.
    record->XPAfterGain = GetPlayerXp();
    if (record->XPAfterGain < GetRequiredXpForNextPlayerLevel()) {
        Raise(Backend().Events().OnPlayerLevelUpdated, *record);
        if (ended) {
            ended();
        }
        return;
    }
    // Only the next level is bought, even if the balance would pay for more. Failing to find it
    // goes through failed, so that listeners and a waiting queue still hear the end.
    auto item = playerProgressionTable_.find(levels_.PlayerLevel.CurrentLevel + 1);
    if (item == playerProgressionTable_.end() || !playerProgressionStore_) {
        DebugLogger::LogError("No next player level to buy");
        failed();
        return;
    }
    const std::string itemId = item->second;
    Backend().PlayFab().RequestPurchaseItem(
        itemId, *playerProgressionStore_,
        APIActionData(PlayerLevelUpAPIAction, false, ApiActionSpinnerType::Always,
                      APIActionFailureHandlingType::AutoRetry),
        [this, record, itemId, failed, ended]() {
            AfterPlayerLevelBought(record, itemId, failed, ended);
        },
        failed);
}

void PlayFabProgression::AfterPlayerLevelBought(const LevelUpRecord& record,
                                                const std::string& itemId,
                                                std::function<void()> failed,
                                                std::function<void()> ended) {
    const int level = GetPlayerLevel();
    auto* backend = BackendManager::Instance();
    for (const auto& [unlockLevel, location] : locationUnlockTable_) {
        // The test for an unlocked location makes this step repeatable: running it again for the
        // same level neither unlocks it twice nor names it in the record.
        if (unlockLevel == level && !location.empty() && !IsLocationUnlocked(location)) {
            UnlockLocation(location, true, false);
            record->UnlockedLocation = location;
        }
        if (unlockLevel == level) {
            break;
        }
    }
    const CatalogItem* bought = catalog() != nullptr ? catalog()->GetItem(itemId) : nullptr;
    if (bought != nullptr && bought->Bundle) {
        // The reward field is set only when the bundle holds diamonds; otherwise it keeps its
        // initial value.
        if (auto hc = FindAmount(bought->Bundle->BundledVirtualCurrencies,
                                 BackendConsts::Currency_Diamond)) {
            record->HardCurrencyLevelUpReward = static_cast<int>(*hc);
        }
    }
    record->HardCurrencyTotal =
        inventory()->GetCurrency(std::string(BackendConsts::Currency_Diamond));
    record->LeveledUp = true;
    record->LevelAfterLevelUp = level;
    record->XPAfterLevelUp = GetPlayerXp();
    record->XPCapAfterLevelUp = GetRequiredXpForNextPlayerLevel();

    std::vector<std::string> unlockedNow;
    std::vector<std::string> grants;
    auto* manager = GameInstanceManager::Instance();
    if (backend != nullptr && backend->TitleData().PowerUpUnlockData) {
        // An error in the unlock rows is logged and the level-up still gets reported. Grants
        // collected before the error are still requested.
        try {
            for (const auto& row :
                 backend->TitleData().PowerUpUnlockData->GetAllPowerUpItemDatas()) {
                // Compares with at least, not equal, so a power-up missed at an earlier level is
                // caught up: at level 5 the rows for 3 and 5 are both tried. UnlockPowerup sorts
                // out those already held.
                if (record->LevelAfterLevelUp >= row.UnlockLevel && UnlockPowerup(row.ID)) {
                    unlockedNow.push_back(row.ID);
                    const PowerupData* data =
                        manager != nullptr ? manager->GetPowerupData(row.ID) : nullptr;
                    // The id is entered once for each copy, so an InitialCount of 3 adds three
                    // entries. Without item data the loop does not run and nothing is granted.
                    for (int i = 0; data != nullptr && i < row.InitialCount; ++i) {
                        grants.push_back(data->PlayfabItemID);
                    }
                }
            }
        } catch (const std::exception& e) {
            DebugLogger::LogException(e);
        }
    }
    // With nothing to grant there is no reply to wait for, so the level-up finishes at once.
    // Otherwise FinishLevelUp runs only after the grant succeeds.
    if (grants.empty()) {
        FinishLevelUp(record, ended);
        return;
    }
    Backend().PlayFab().RequestGrantItems(
        APIActionData(PlayerLevelUpAPIAction, false, ApiActionSpinnerType::Always,
                      APIActionFailureHandlingType::AutoRetry),
        grants,
        [this, record, unlockedNow, ended]() {
            record->UnlockedPowerUps = unlockedNow;
            FinishLevelUp(record, ended);
        },
        failed);
}

void PlayFabProgression::FinishLevelUp(const LevelUpRecord& record,
                                       const std::function<void()>& ended) {
    // The completed record goes out before the flags and the report of the level. The ended
    // callback comes last, because it may start the next owed level-up, whose events must follow
    // this one's.
    Raise(Backend().Events().OnPlayerLevelUpdated, *record);
    if (auto* flags = Flags(); flags != nullptr && !flags->LevelUpFTUEComplete()) {
        AnalyticsManager::LogFTUELevelUpComplete();
        flags->SetLevelUpFTUEComplete(true);
    }
    AnalyticsManager::LogLevelAchieved(record->LevelAfterLevelUp);
    if (ended) {
        ended();
    }
}

void PlayFabProgression::OweFollowUpOf(const PendingRequest& request) {
    // Queues the steps that would have followed a pending request, without running them. An
    // experience gain owes the level check, a level purchase owes the steps after buying, and
    // other requests owe nothing.
    if (request.Name == GainPlayerXPAPIAction && request.Call == "ExecuteCloudScript") {
        // The amount only fills the report; the check reads the balance.
        int amount = 0;
        const platform::json::Json& body = request.Body;
        if (body.is_object() && body.contains("FunctionParameter") &&
            body["FunctionParameter"].is_object()) {
            const platform::json::Json& args = body["FunctionParameter"];
            // A gain in another currency, or with none named, owes no player level. A body without
            // parameters is still queued, with amount 0.
            if (args.value("Currency", std::string()) != BackendConsts::Currency_PlayerXp) {
                return;
            }
            if (auto it = args.find("Amount"); it != args.end() && it->is_number_integer()) {
                amount = it->get<int>();
            }
        }
        owedLevelUps_.push_back({amount, {}});
    } else if (request.Name == PlayerLevelUpAPIAction && request.Call == "PurchaseItem") {
        const std::string itemId =
            request.Body.is_object() ? request.Body.value("ItemId", std::string()) : std::string();
        if (!itemId.empty()) {
            // A filled item id marks an entry whose level is already bought, and
            // SettleOwedLevelUps branches on it. The amount is not used in that case.
            owedLevelUps_.push_back({0, itemId});
        }
    }
}

void PlayFabProgression::SettleOwedLevelUps() {
    // Iterates rather than recurses when a step ends at once (a gain that
    // pays for no level): an earlier run may have left many gains.
    if (inSettleLoop_) {
        return;
    }
    inSettleLoop_ = true;
    // Works on one entry at a time. While a step waits for the service settlingOwed_ stays true
    // and the loop stops; ended later clears it and starts the loop again. Two gains that pay for
    // no level are both settled in one pass.
    while (!settlingOwed_ && !owedLevelUps_.empty()) {
        const OwedLevelUp owed = owedLevelUps_.front();
        owedLevelUps_.pop_front();
        // Set before the step because ended may clear it during the call. Set afterwards, it would
        // stay true and block the queue.
        settlingOwed_ = true;
        auto ended = [this]() {
            settlingOwed_ = false;
            SettleOwedLevelUps();
        };
        // A failure also ends the entry, after telling the listeners, so the rest of the queue
        // still gets its turn.
        auto failed = [this, ended]() {
            Raise(Backend().Events().OnPlayerLevelRequestFailed);
            ended();
        };
        auto record = std::make_shared<PlayerLevelUpdatedData>();
        // The level is paid for already, so the chain is entered behind the purchase; going
        // through AfterPlayerXpAdded could buy another one.
        if (!owed.boughtItemId.empty()) {
            AfterPlayerLevelBought(record, owed.boughtItemId, failed, ended);
            continue;
        }
        if (levels_.PlayerLevel.IsMaxLevel()) {
            // No step runs for this entry, so no callback would clear the flag. It is cleared here
            // to let the loop move on.
            settlingOwed_ = false;
            continue;
        }
        record->XPGained = owed.xpGained;
        // The gain is already part of the balance, so the earlier value is worked out backwards:
        // 110 now with 30 gained gives 80 before.
        record->XPBeforeGain = GetPlayerXp() - owed.xpGained;
        record->XPCapBeforeGain = GetRequiredXpForNextPlayerLevel();
        AfterPlayerXpAdded(record, failed, ended);
    }
    inSettleLoop_ = false;
}

void PlayFabProgression::Debug_LevelUpPlayer() {
    // Requests just the missing experience: with 100 needed and 70 held it adds 30, which
    // AfterPlayerXpAdded accepts as enough. The placement of 1 only feeds the analytics report.
    OnLevelingUp(GetRequiredXpForNextPlayerLevel() - GetPlayerXp(), 1);
}

}  // namespace hearts
