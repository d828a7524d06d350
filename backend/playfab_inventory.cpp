/*
 * Keeps a local copy of the player's items and balances and announces changes to it. AddItem sorts
 * an instance by its catalog class into the souvenir, token or consumable maps, while
 * itemInstances_ holds the raw instances UseItem searches. A use lowers the count only after the
 * service agrees, and usesWaiting_ refuses a second use of that item until the answer. The catalog
 * must be in place first, because an item without an entry is not sorted.
 */
#include "backend/playfab_inventory.h"

#include <algorithm>

#include "backend/backend_consts.h"
#include "backend/backend_manager.h"
#include "backend/catalog_custom_data.h"
#include "backend/playfab_bridge.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_progression.h"
#include "foundation/composite_format.h"
#include "foundation/debug_logger.h"
#include "meta/player_records.h"
#include "services/analytics_manager.h"

namespace hearts {

PlayFabInventory::PlayFabInventory(std::vector<ItemInstance> inventory,
                                   std::map<std::string, int> currencies)
    : currencies_(std::move(currencies)), hasCurrencies_(true) {
    // Stored before the loop so that AddItem finds each consumable already listed and updates it
    // instead of appending it again.
    itemInstances_ = inventory;
    for (const auto& item : inventory) {
        AddItem(item);
    }
}

void PlayFabInventory::AddItem(const ItemInstance& item) {
    auto* backend = BackendManager::Instance();
    const CatalogItem* catalogItem = backend != nullptr && backend->Catalog()
                                         ? backend->Catalog()->GetItem(item.ItemId)
                                         : nullptr;
    if (catalogItem == nullptr) {
        DebugLogger::LogWarning("PlayFabInventory: no catalog item " + item.ItemId);
        return;
    }
    const std::string& itemClass = catalogItem->ItemClass;
    if (itemClass == BackendConsts::CatalogItemClass_Souvenir) {
        auto data = PlayFabCatalog::CustomData<InventorySouvenir>(*catalogItem);
        if (!data) {
            return;
        }
        // Ids are kept unique, so a souvenir granted twice counts once, while SouvenirInstances
        // takes the latest instance.
        auto& owned = Souvenirs[data->LocationID];
        if (std::find(owned.begin(), owned.end(), data->Id) == owned.end()) {
            owned.push_back(data->Id);
        }
        SouvenirInstances[data->Id] = item;
        // The number of souvenirs is offered as a level: three offer level 3. The progression
        // ignores an offer that is not higher.
        backend->Progression().UpdateCachedLocationLevel(data->LocationID,
                                                         static_cast<int>(owned.size()));
    } else if (itemClass == BackendConsts::CatalogItemClass_SouvenirUnlockToken) {
        auto data = PlayFabCatalog::CustomData<SouvenirUnlockToken>(*catalogItem);
        if (!data) {
            return;
        }
        auto& tokens = SouvenirUnlockTokens[data->LocationID];
        // A second token for the same level replaces the store id, but its instance id is still
        // recorded below for a later revoke.
        tokens[data->Level] = data->StoreId;
        auto& ids = tokenInstances_[data->LocationID];
        if (std::find(ids.begin(), ids.end(), item.ItemInstanceId) == ids.end()) {
            ids.push_back(item.ItemInstanceId);
        }
        // The map is sorted by level, so its last key is the highest token: 1, 2 and 4 offer level
        // 4.
        backend->Progression().UpdateCachedLocationLevel(data->LocationID, tokens.rbegin()->first);
    } else if (itemClass == BackendConsts::CatalogItemClass_Consumable) {
        auto found = Consumables.find(item.ItemId);
        const int old = found != Consumables.end() ? found->second : 0;
        // RemainingUses is a new total, not an addition; when absent, the old count stays. With 3
        // held and 5 reported, listeners hear +2 and 5.
        const int now = item.RemainingUses.value_or(old);
        Consumables[item.ItemId] = now;
        if (backend->Initialized()) {
            const bool listed = std::any_of(
                itemInstances_.begin(), itemInstances_.end(),
                [&item](const auto& i) { return i.ItemInstanceId == item.ItemInstanceId; });
            if (!listed) {
                itemInstances_.push_back(item);
            } else {
                // The listed instance takes the service's new total of uses.
                for (auto& listedItem : itemInstances_) {
                    if (listedItem.ItemInstanceId == item.ItemInstanceId) {
                        listedItem = item;
                    }
                }
            }
            auto& event = backend->Events().OnInventoryUpdated;
            if (event.HasListeners()) {
                event.Invoke(item.ItemId, now - old, now);
            }
        }
    }
}

std::vector<std::string> PlayFabInventory::GetSouvenirUnlockTokenInstanceIds(
    const std::string& location) const {
    auto it = tokenInstances_.find(location);
    return it != tokenInstances_.end() ? it->second : std::vector<std::string>{};
}

void PlayFabInventory::ForgetSouvenirUnlockTokens(const std::string& location) {
    // The location keeps an empty map here, so readers test for emptiness as well as presence. The
    // instance ids go completely; fetch them before this call.
    SouvenirUnlockTokens[location].clear();
    tokenInstances_.erase(location);
}

int PlayFabInventory::GetSouvenirsCountForLocation(const std::string& location) const {
    auto it = Souvenirs.find(location);
    return it != Souvenirs.end() ? static_cast<int>(it->second.size()) : 0;
}

int PlayFabInventory::GetCurrency(const std::string& currency) const {
    auto it = currencies_.find(currency);
    if (it == currencies_.end()) {
        DebugLogger::LogError("PlayFabInventory: unknown currency " + currency);
        return 0;
    }
    return it->second;
}

std::string PlayFabInventory::GetSouvenirInstanceId(const std::string& souvenir) const {
    auto it = SouvenirInstances.find(souvenir);
    return it != SouvenirInstances.end() ? it->second.ItemInstanceId : std::string();
}

int PlayFabInventory::GetConsumableAmount(const std::string& id) const {
    auto it = Consumables.find(id);
    return it != Consumables.end() ? it->second : 0;
}

void PlayFabInventory::ModifyCurrency(const std::string& currency, int amount) {
    // Returning first means a zero amount neither creates a balance nor raises an event. Otherwise
    // an unknown code starts at 0, so +5 reports 5 and 5.
    if (amount == 0) {
        return;
    }
    const int now = (currencies_[currency] += amount);
    auto* backend = BackendManager::Instance();
    if (backend != nullptr && backend->Events().OnCurrencyChanged.HasListeners()) {
        backend->Events().OnCurrencyChanged.Invoke(currency, amount, now);
    }
}

void PlayFabInventory::OverwriteCurrencies(const std::map<std::string, int>& currencies) {
    // The first balances are taken over whole and silently. Later calls merge: a code absent from
    // the argument keeps its balance.
    if (!hasCurrencies_) {
        currencies_ = currencies;
        hasCurrencies_ = true;
        return;
    }
    auto* backend = BackendManager::Instance();
    for (const auto& [code, balance] : currencies) {
        auto it = currencies_.find(code);
        const int old = it != currencies_.end() ? it->second : 0;
        // The presence test lets a new code with balance 0 be stored and reported, although it
        // equals the assumed old value.
        if (it != currencies_.end() && old == balance) {
            continue;
        }
        currencies_[code] = balance;
        if (backend != nullptr && backend->Events().OnCurrencyChanged.HasListeners()) {
            backend->Events().OnCurrencyChanged.Invoke(code, balance - old, balance);
        }
    }
}

bool PlayFabInventory::IsUseWaiting(const std::string& itemId) const {
    return std::find(usesWaiting_.begin(), usesWaiting_.end(), itemId) != usesWaiting_.end();
}

bool PlayFabInventory::CanUseItem(const std::string& itemId, int amount) const {
    // UseItem makes the same checks but also needs a listed instance, so true here is not yet a
    // promise.
    return amount > 0 && GetConsumableAmount(itemId) >= amount && !IsUseWaiting(itemId);
}

void PlayFabInventory::UseItem(const std::string& itemId, int amount) {
    if (IsUseWaiting(itemId)) {
        DebugLogger::LogWarning("PlayFabInventory: a use of " + itemId +
                                " is still waiting for the service; this one is refused");
        return;
    }
    if (amount < 1 || GetConsumableAmount(itemId) < amount) {
        DebugLogger::LogError("PlayFabInventory: not enough " + itemId + " to use");
        return;
    }
    auto it = std::find_if(itemInstances_.begin(), itemInstances_.end(),
                           [&itemId](const ItemInstance& i) { return i.ItemId == itemId; });
    if (it == itemInstances_.end()) {
        DebugLogger::LogError("PlayFabInventory: no instance of " + itemId + " to use");
        return;
    }
    // Copied because itemInstances_ may change before the reply, which would leave the iterator
    // dangling.
    const std::string instanceId = it->ItemInstanceId;
    // The flag and the event come before the request, so listeners react without waiting. A failed
    // use is told through OnUseItemRefused; the flag stays set.
    SetUserFlagForPowerUp(itemId);
    OnUsedPowerUp.Invoke(itemId);
    auto* backend = BackendManager::Instance();
    if (backend == nullptr) {
        return;
    }
    // Entered before the request so that an immediate answer finds it. Both callbacks clear it
    // through answered, or the item would stay refused.
    usesWaiting_.push_back(itemId);
    auto answered = [this, itemId]() {
        if (auto w = std::find(usesWaiting_.begin(), usesWaiting_.end(), itemId);
            w != usesWaiting_.end()) {
            usesWaiting_.erase(w);
        }
    };
    backend->PlayFab().RequestConsumeItem(
        instanceId,
        APIActionData(FormatComposite(UseItemAPIAction, itemId), true, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::ManualRetry),
        [this, itemId, instanceId, amount, answered]() {
            answered();
            // Until this point the count still includes the pending use. With 3 held, using 1
            // leaves 2 and reports -1 and 2.
            const int now = (Consumables[itemId] -= amount);
            auto* manager = BackendManager::Instance();
            if (now <= 0) {
                std::erase_if(itemInstances_, [&instanceId](const ItemInstance& i) {
                    return i.ItemInstanceId == instanceId;
                });
                const PowerUpType type =
                    itemId == BackendConsts::Consumable_GoldenHand     ? PowerUpType::GoldenHand
                    : itemId == BackendConsts::Consumable_PointBlocker ? PowerUpType::PointsBlocker
                                                                       : PowerUpType::Undo;
                AnalyticsManager::LogPowerUpLowBalance(
                    type, manager != nullptr ? manager->Progression().GetPlayerLevel() : 0);
            }
            if (manager != nullptr && manager->Events().OnInventoryUpdated.HasListeners()) {
                manager->Events().OnInventoryUpdated.Invoke(itemId, -amount, now);
            }
        },
        [this, itemId, answered]() {
            answered();
            DebugLogger::LogWarning("PlayFabInventory: the use of " + itemId +
                                    " failed; the item is still held");
            if (OnUseItemRefused.HasListeners()) {
                OnUseItemRefused.Invoke(itemId);
            }
        },
        amount);
}

void PlayFabInventory::SetUserFlagForPowerUp(const std::string& powerupID) {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->UserData().UserFlagsData) {
        return;
    }
    auto& flags = *backend->UserData().UserFlagsData;
    // The getter is tested first so that each setter runs on the first use only.
    if (powerupID == BackendConsts::Consumable_GoldenHand && !flags.HasUsedGoldenHand()) {
        flags.SetHasUsedGoldenHand(true);
    } else if (powerupID == BackendConsts::Consumable_PointBlocker &&
               !flags.HasUsedPointsBlocker()) {
        flags.SetHasUsedPointsBlocker(true);
    }
}

void PlayFabInventory::Resync(const std::vector<ItemInstance>& items,
                              const std::map<std::string, int>& currencies) {
    OverwriteCurrencies(currencies);
    auto* backend = BackendManager::Instance();
    const auto* catalog = backend != nullptr ? backend->Catalog().get() : nullptr;
    auto isConsumable = [catalog](const ItemInstance& item) {
        const CatalogItem* entry = catalog != nullptr ? catalog->GetItem(item.ItemId) : nullptr;
        return entry != nullptr && entry->ItemClass == BackendConsts::CatalogItemClass_Consumable;
    };
    std::map<std::string, int> held;
    for (const auto& [id, count] : Consumables) {
        // Starting each known consumable at 0 makes one the service no longer lists drop to 0
        // instead of keeping its count.
        held[id] = 0;
    }
    // Consumable instances are rebuilt from the service's list, while other instances stay even
    // when the list lacks them.
    std::erase_if(itemInstances_, isConsumable);
    for (const auto& item : items) {
        if (isConsumable(item)) {
            // Summed over instances: 2 and 3 uses give 5. AddItem is avoided here because it takes
            // one instance's uses as the whole total.
            held[item.ItemId] += item.RemainingUses.value_or(0);
            itemInstances_.push_back(item);
        } else if (std::none_of(itemInstances_.begin(), itemInstances_.end(),
                                [&item](const ItemInstance& i) {
                                    return i.ItemInstanceId == item.ItemInstanceId;
                                })) {
            // Listed here because AddItem puts neither souvenirs nor tokens into itemInstances_.
            itemInstances_.push_back(item);
            AddItem(item);
        }
    }
    for (const auto& [id, count] : held) {
        const int old = GetConsumableAmount(id);
        // Written before the event so that a listener reading the amount sees the new one.
        Consumables[id] = count;
        if (old != count && backend != nullptr &&
            backend->Events().OnInventoryUpdated.HasListeners()) {
            backend->Events().OnInventoryUpdated.Invoke(id, count - old, count);
        }
    }
}

}  // namespace hearts
