#pragma once
// What the request layer asks of the hosted game back end and what it reads
// from the answers, in the service's own field names. Every call answers
// through exactly one of its two callbacks, on the main thread and never
// inside the call. A transport to a real service implements this interface;
// so does the adapter over the local stand-in.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/json.h"

namespace hearts {

// A service error: its numeric code, its message and its full report.
struct PlayFabError {
    int Error = 0;
    std::string ErrorMessage;
    std::string ErrorDetails;
    std::string GenerateErrorReport() const {
        return ErrorDetails.empty() ? ErrorMessage : ErrorMessage + "\n" + ErrorDetails;
    }
};

// One owned item. For a consumable RemainingUses is the total held.
struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::optional<int> RemainingUses;
    std::optional<std::vector<std::string>> BundleContents;
};

struct CatalogItemBundleInfo {
    // An id repeats once per unit.
    std::vector<std::string> BundledItems;
    std::map<std::string, std::uint32_t> BundledVirtualCurrencies;
};

struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string Description;
    std::string CustomData;
    std::optional<CatalogItemBundleInfo> Bundle;
};

struct StoreItem {
    std::string ItemId;
    // In the order the service sends them.
    std::vector<std::pair<std::string, std::uint32_t>> VirtualCurrencyPrices;
};

struct UserDataRecord {
    std::string Value;
};

struct UserAccountInfo {
    std::string PlayFabId;
    std::string Username;
    std::string CustomId;
    std::chrono::system_clock::time_point Created{};
};

struct PlayerProfileModel {
    // US cents.
    std::optional<std::uint32_t> TotalValueToDateInUSD;
};

struct GetPlayerCombinedInfoResultPayload {
    std::map<std::string, std::string> TitleData;
    std::map<std::string, UserDataRecord> UserData;
    std::vector<ItemInstance> UserInventory;
    std::map<std::string, int> UserVirtualCurrency;
    std::optional<UserAccountInfo> AccountInfo;
    std::optional<PlayerProfileModel> PlayerProfile;
};

struct LoginResult {
    std::string PlayFabId;
    bool NewlyCreated = false;
    std::optional<GetPlayerCombinedInfoResultPayload> InfoResultPayload;
};

struct ExecuteCloudScriptResult {
    // Null when the script returned nothing.
    platform::json::Json FunctionResult;
    // The script's own error, reported inside a successful call.
    std::optional<std::string> ErrorMessage;
};

struct GetUserInventoryResult {
    std::vector<ItemInstance> Inventory;
    std::map<std::string, int> VirtualCurrency;
};

// An item instance in the service's JSON form, as server scripts return it.
inline ItemInstance ItemInstanceFromJson(const platform::json::Json& j) {
    ItemInstance item;
    if (!j.is_object()) {
        return item;
    }
    auto text = [&j](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    item.ItemId = text("ItemId");
    item.ItemInstanceId = text("ItemInstanceId");
    item.ItemClass = text("ItemClass");
    item.CatalogVersion = text("CatalogVersion");
    item.DisplayName = text("DisplayName");
    if (auto it = j.find("RemainingUses"); it != j.end() && it->is_number_integer()) {
        item.RemainingUses = it->get<int>();
    }
    if (auto it = j.find("BundleContents"); it != j.end() && it->is_array()) {
        std::vector<std::string> contents;
        for (const auto& id : *it) {
            if (id.is_string()) {
                contents.push_back(id.get<std::string>());
            }
        }
        item.BundleContents = std::move(contents);
    }
    return item;
}

class IBackendClient {
public:
    template <class R>
    using Ok = std::function<void(const R&)>;
    using Err = std::function<void(const PlayFabError&)>;

    virtual ~IBackendClient() = default;

    virtual void SetTitleId(const std::string& titleId) = 0;
    // Creates the account when none has the id; the answer carries the
    // combined info payload (every part asked for).
    virtual void LoginWithCustomID(const std::string& customId, bool createAccount,
                                   Ok<LoginResult> ok, Err err) = 0;
    virtual void GetCatalogItems(const std::string& catalogVersion,
                                 Ok<std::vector<CatalogItem>> ok, Err err) = 0;
    virtual void GetStoreItems(const std::string& catalogVersion, const std::string& storeId,
                               Ok<std::vector<StoreItem>> ok, Err err) = 0;
    // The granted item instances.
    virtual void PurchaseItem(const std::string& itemId, const std::string& catalogVersion,
                              const std::string& storeId, const std::string& virtualCurrency,
                              int price, Ok<std::vector<ItemInstance>> ok, Err err) = 0;
    virtual void ConsumeItem(const std::string& itemInstanceId, int consumeCount,
                             Ok<int> ok, Err err) = 0;
    virtual void GetTitleData(const std::vector<std::string>& keys,
                              Ok<std::map<std::string, std::string>> ok, Err err) = 0;
    virtual void GetUserData(const std::vector<std::string>& keys,
                             Ok<std::map<std::string, UserDataRecord>> ok, Err err) = 0;
    virtual void UpdateUserData(const std::map<std::string, std::string>& data, Ok<int> ok,
                                Err err) = 0;
    virtual void GetUserInventory(Ok<GetUserInventoryResult> ok, Err err) = 0;
    virtual void ExecuteCloudScript(const std::string& functionName,
                                    const platform::json::Json& functionParameter,
                                    Ok<ExecuteCloudScriptResult> ok, Err err) = 0;
    // The granted item instances of the opened container.
    virtual void UnlockContainerItem(const std::string& containerItemId,
                                     Ok<std::vector<ItemInstance>> ok, Err err) = 0;
    virtual void WritePlayerEvent(const std::string& eventName, const platform::json::Json& body,
                                  Ok<int> ok, Err err) = 0;
};

}  // namespace hearts
