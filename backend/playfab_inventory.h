#pragma once
// The local mirror of the player's items and balances: souvenirs by
// location, unlock tokens by location and level, consumables by count.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "backend/backend_client.h"
#include "platform/core/event.h"

namespace hearts {

class PlayFabInventory {
public:
    static constexpr const char* UseItemAPIAction = "UseItem:{0}";

    PlayFabInventory(std::vector<ItemInstance> inventory, std::map<std::string, int> currencies);

    platform::Event<const std::string&> OnUsedPowerUp;

    std::map<std::string, std::map<int, std::string>> SouvenirUnlockTokens;
    std::map<std::string, std::vector<std::string>> Souvenirs;
    std::map<std::string, ItemInstance> SouvenirInstances;
    std::map<std::string, int> Consumables;

    void AddItem(const ItemInstance& item);
    int GetSouvenirsCountForLocation(const std::string& location) const;
    // 0 (logged) for a code the title does not have.
    int GetCurrency(const std::string& currency) const;
    bool HasCurrency(const std::string& currency) const { return currencies_.contains(currency); }
    const std::map<std::string, int>& Currencies() const { return currencies_; }
    std::string GetSouvenirInstanceId(const std::string& souvenir) const;
    int GetConsumableAmount(const std::string& id) const;
    void OverwriteCurrencies(const std::map<std::string, int>& currencies);
    void UseItem(const std::string& itemId, int amount);
    void SetUserFlagForPowerUp(const std::string& powerupID);
    void ModifyCurrency(const std::string& currency, int amount);
    void AddCurrency(const std::string& currency, int amount) { ModifyCurrency(currency, amount); }
    void AddCurrency(const std::pair<std::string, std::uint32_t>& price) {
        ModifyCurrency(price.first, static_cast<int>(price.second));
    }
    void UseCurrency(const std::string& currency, int amount) { ModifyCurrency(currency, -amount); }
    void UseCurrency(const std::pair<std::string, std::uint32_t>& price) {
        ModifyCurrency(price.first, -static_cast<int>(price.second));
    }
    const std::vector<ItemInstance>& ItemInstances() const { return itemInstances_; }
    // The instance ids of the location's unlock tokens, so that a reset can
    // revoke the items themselves.
    std::vector<std::string> GetSouvenirUnlockTokenInstanceIds(const std::string& location) const;
    void ForgetSouvenirUnlockTokens(const std::string& location);

private:
    std::vector<ItemInstance> itemInstances_;
    std::map<std::string, int> currencies_;
    bool hasCurrencies_ = false;
    std::map<std::string, std::vector<std::string>> tokenInstances_;
};

}  // namespace hearts
