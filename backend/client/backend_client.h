#pragma once
// The game back-end service as the client sees it: accounts by custom id,
// the catalog and its stores, virtual-currency purchases, the inventory, user
// and title data, server scripts, containers and player events.
//
// The types carry the service's own field names. Every call takes its request
// and two callbacks and answers through exactly one of them, later, on the
// main thread and never inside the call. The local stand-in service
// (backend_service/backend_service.h) implements this interface; a transport to a
// hosted service would implement it too, without the caller changing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/io/json.h"

namespace platform::backend {

using Json = platform::json::Json;

// Numeric codes of the service's errors. The first group is what callers
// classify (connection trouble, remote errors, insufficient funds); the rest
// are refusals the service answers with, which callers see as "any other
// code".
enum class PlayFabErrorCode : int {
    Success = 0,
    ConnectionError = 2,
    InvalidParams = 1000,
    InsufficientFunds = 1059,
    InternalServerError = 1110,
    ServiceUnavailable = 1123,
    DownstreamServiceUnavailable = 1127,
    InvalidAPIEndpoint = 1131,
    ConcurrentEditError = 1133,
    APIClientRequestRateLimitExceeded = 1199,
    OverLimit = 1214,
    DataUpdateRateExceeded = 1287,
    APIConcurrentRequestLimitExceeded = 1342,

    AccountNotFound = 1001,
    InvalidTitleId = 1004,
    ItemNotFound = 1047,
    StoreNotFound = 1071,
    NotAuthenticated = 1074,
    CatalogNotFound = 1095,
    InvalidVirtualCurrency = 1096,
    WrongPrice = 1097,
    ItemNotOwned = 1098,
    NoRemainingUses = 1099,
    NotAContainer = 1100,
    CloudScriptNotFound = 1120,
    InvalidEventName = 1130,
};

// The code's name ("ConnectionError", "InsufficientFunds"); "Unknown" for a
// number outside the list.
std::string_view PlayFabErrorCodeName(int code);

// A service error: its numeric code, its message and its full report.
struct PlayFabError {
    int HttpCode = 0;
    int Error = 0;  // a PlayFabErrorCode, as a number
    std::string ErrorName;
    std::string ErrorMessage;
    // Field-by-field reasons, when the service gives them.
    std::map<std::string, std::vector<std::string>> ErrorDetails;

    PlayFabErrorCode Code() const { return static_cast<PlayFabErrorCode>(Error); }
    // The whole report: name, code, message and details, on one text.
    std::string GenerateErrorReport() const;

    static PlayFabError Make(PlayFabErrorCode code, std::string message);
};

// ---- items, catalog and stores ----------------------------------------------

// Currency code to amount, in the order the service sends them (the first
// price of an item is the one callers pay).
using CurrencyAmounts = std::vector<std::pair<std::string, std::uint32_t>>;
std::optional<std::uint32_t> FindAmount(const CurrencyAmounts& amounts, std::string_view code);

// One owned item. For a consumable, RemainingUses is the total held of that
// item: the service stacks every grant of it into one instance.
struct ItemInstance {
    std::string ItemId;
    std::string ItemInstanceId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::optional<std::chrono::system_clock::time_point> PurchaseDate;
    std::optional<int> RemainingUses;
    std::optional<int> UsesIncrementedBy;
    // For a bundle or an opened container: the item ids it brought.
    std::optional<std::vector<std::string>> BundleContents;
    std::optional<std::string> BundleParent;  // instance id of the bundle that brought it
    std::string UnitCurrency;
    std::uint32_t UnitPrice = 0;
};

// The service's JSON form of an item instance (as server scripts return it
// under "ItemGrantResults"); dates are UTC ISO 8601.
Json ItemInstanceToJson(const ItemInstance& item);
// Reads what it can; missing or mistyped members stay empty.
ItemInstance ItemInstanceFromJson(const Json& json);

struct CatalogItemBundleInfo {
    std::vector<std::string> BundledItems;  // an id repeats once per unit
    std::vector<std::string> BundledResultTables;
    CurrencyAmounts BundledVirtualCurrencies;
};

struct CatalogItemContainerInfo {
    std::vector<std::string> ItemContents;
    std::vector<std::string> ResultTableContents;  // drop tables, one roll each
    CurrencyAmounts VirtualCurrencyContents;
    std::optional<std::string> KeyItemId;
};

struct CatalogItemConsumableInfo {
    std::optional<std::uint32_t> UsageCount;  // uses each grant adds
};

struct CatalogItem {
    std::string ItemId;
    std::string ItemClass;
    std::string CatalogVersion;
    std::string DisplayName;
    std::string Description;
    std::string CustomData;  // JSON text
    std::vector<std::string> Tags;
    CurrencyAmounts VirtualCurrencyPrices;
    std::optional<CatalogItemBundleInfo> Bundle;
    std::optional<CatalogItemContainerInfo> Container;
    std::optional<CatalogItemConsumableInfo> Consumable;
    bool IsStackable = false;
};

struct StoreItem {
    std::string ItemId;
    CurrencyAmounts VirtualCurrencyPrices;
};

// ---- account ------------------------------------------------------------------

struct UserDataRecord {
    std::string Value;
    std::chrono::system_clock::time_point LastUpdated{};
};

struct UserCustomIdInfo {
    std::string CustomId;
};

struct UserTitleInfo {
    std::string DisplayName;
    std::chrono::system_clock::time_point Created{};  // account created for this title
    std::optional<std::chrono::system_clock::time_point> LastLogin;
};

struct UserAccountInfo {
    std::string PlayFabId;
    std::string Username;
    std::chrono::system_clock::time_point Created{};
    std::optional<UserCustomIdInfo> CustomIdInfo;
    std::optional<UserTitleInfo> TitleInfo;
};

struct PlayerProfileModel {
    std::string PlayerId;
    std::string DisplayName;
    std::optional<std::uint32_t> TotalValueToDateInUSD;  // US cents
};

struct GetPlayerCombinedInfoRequestParams {
    bool GetUserAccountInfo = false;
    bool GetUserInventory = false;
    bool GetUserVirtualCurrency = false;
    bool GetUserData = false;
    std::vector<std::string> UserDataKeys;  // empty: every key
    bool GetTitleData = false;
    std::vector<std::string> TitleDataKeys;  // empty: every key
    bool GetPlayerProfile = false;
};

// Only the parts that were asked for are filled.
struct GetPlayerCombinedInfoResultPayload {
    std::optional<UserAccountInfo> AccountInfo;
    std::vector<ItemInstance> UserInventory;
    std::map<std::string, int> UserVirtualCurrency;
    std::map<std::string, UserDataRecord> UserData;
    std::uint32_t UserDataVersion = 0;
    std::map<std::string, std::string> TitleData;  // key to JSON text
    std::optional<PlayerProfileModel> PlayerProfile;
};

// ---- requests and answers ---------------------------------------------------

struct LoginWithCustomIDRequest {
    std::string CustomId;
    bool CreateAccount = false;
    std::optional<GetPlayerCombinedInfoRequestParams> InfoRequestParameters;
};

struct LoginResult {
    std::string PlayFabId;
    std::string SessionTicket;
    bool NewlyCreated = false;
    std::optional<std::chrono::system_clock::time_point> LastLoginTime;
    std::optional<GetPlayerCombinedInfoResultPayload> InfoResultPayload;
};

struct GetCatalogItemsRequest {
    std::string CatalogVersion;  // empty: the title's primary catalog
};
struct GetCatalogItemsResult {
    std::vector<CatalogItem> Catalog;
};

struct GetStoreItemsRequest {
    std::string CatalogVersion;  // empty: the title's primary catalog
    std::string StoreId;
};
struct GetStoreItemsResult {
    std::string StoreId;
    std::string CatalogVersion;
    std::vector<StoreItem> Store;
};

// Buys one item from a store. The price must be the store's price of the
// item in that currency; the balance must cover it (InsufficientFunds).
struct PurchaseItemRequest {
    std::string ItemId;
    std::string CatalogVersion;
    std::string StoreId;
    std::string VirtualCurrency;
    int Price = 0;
};
// The bought item first, then what its bundle brought, each instance once
// and in its state after the purchase.
struct PurchaseItemResult {
    std::vector<ItemInstance> Items;
};

struct ConsumeItemRequest {
    std::string ItemInstanceId;
    int ConsumeCount = 1;
};
struct ConsumeItemResult {
    std::string ItemInstanceId;
    int RemainingUses = 0;
};

struct GetUserInventoryRequest {};
struct GetUserInventoryResult {
    std::vector<ItemInstance> Inventory;
    std::map<std::string, int> VirtualCurrency;
};

struct GetTitleDataRequest {
    std::vector<std::string> Keys;  // empty: every key
};
struct GetTitleDataResult {
    std::map<std::string, std::string> Data;
};

struct GetUserDataRequest {
    std::vector<std::string> Keys;  // empty: every key
};
struct GetUserDataResult {
    std::map<std::string, UserDataRecord> Data;
    std::uint32_t DataVersion = 0;
};

struct UpdateUserDataRequest {
    std::map<std::string, std::string> Data;
    std::vector<std::string> KeysToRemove;
};
struct UpdateUserDataResult {
    std::uint32_t DataVersion = 0;
};

// Runs a server script by name. The title's scripts are "modifyCurrency"
// {"Currency", "Amount"}, "grantItems" {"items", "catalog"} (result
// {"ItemGrantResults": [item instances]}) and "revokeItems" {"Items": [item
// instance ids]}.
struct ExecuteCloudScriptRequest {
    std::string FunctionName;
    Json FunctionParameter;
};
// A script that refuses its arguments still answers through the success
// callback, like the hosted service: its own error is in Error, and
// FunctionResult is null. Callers must treat that as a failure.
struct ScriptExecutionError {
    std::string Error;  // a short name, e.g. "InsufficientFunds"
    std::string Message;
    std::string StackTrace;
};
struct ExecuteCloudScriptResult {
    std::string FunctionName;
    Json FunctionResult;  // null when the script returned nothing
    std::optional<ScriptExecutionError> Error;
    std::vector<std::string> Logs;
    double ExecutionTimeSeconds = 0;
};

// Opens one owned instance of the container item ContainerItemId (a catalog
// item id): the container is consumed and its contents, with one roll of
// each of its drop tables, are granted.
struct UnlockContainerItemRequest {
    std::string ContainerItemId;
    std::string CatalogVersion;  // empty: the title's primary catalog
};
struct UnlockContainerItemResult {
    std::string UnlockedItemInstanceId;
    std::string UnlockedWithItemInstanceId;
    std::vector<ItemInstance> GrantedItems;
    std::map<std::string, std::uint32_t> VirtualCurrency;
};

struct WriteClientPlayerEventRequest {
    std::string EventName;  // letters, digits and underscores
    Json Body;
    std::optional<std::chrono::system_clock::time_point> Timestamp;
};
struct WriteEventResponse {
    std::string EventId;
};

// ---- the client -------------------------------------------------------------

template <class R>
using ResultCallback = std::function<void(const R&)>;
using ErrorCallback = std::function<void(const PlayFabError&)>;

class BackendClient {
public:
    virtual ~BackendClient() = default;

    // The title the client talks to, set before the login; a login with
    // another title's id is refused.
    virtual void SetTitleId(std::string titleId) = 0;
    virtual const std::string& TitleId() const = 0;
    // True once a login has succeeded; the other calls need it.
    virtual bool IsClientLoggedIn() const = 0;

    virtual void LoginWithCustomID(const LoginWithCustomIDRequest& request,
                                   ResultCallback<LoginResult> onSuccess,
                                   ErrorCallback onError) = 0;
    virtual void GetCatalogItems(const GetCatalogItemsRequest& request,
                                 ResultCallback<GetCatalogItemsResult> onSuccess,
                                 ErrorCallback onError) = 0;
    virtual void GetStoreItems(const GetStoreItemsRequest& request,
                               ResultCallback<GetStoreItemsResult> onSuccess,
                               ErrorCallback onError) = 0;
    virtual void PurchaseItem(const PurchaseItemRequest& request,
                              ResultCallback<PurchaseItemResult> onSuccess,
                              ErrorCallback onError) = 0;
    virtual void ConsumeItem(const ConsumeItemRequest& request,
                             ResultCallback<ConsumeItemResult> onSuccess,
                             ErrorCallback onError) = 0;
    virtual void GetUserInventory(const GetUserInventoryRequest& request,
                                  ResultCallback<GetUserInventoryResult> onSuccess,
                                  ErrorCallback onError) = 0;
    virtual void GetTitleData(const GetTitleDataRequest& request,
                              ResultCallback<GetTitleDataResult> onSuccess,
                              ErrorCallback onError) = 0;
    virtual void GetUserData(const GetUserDataRequest& request,
                             ResultCallback<GetUserDataResult> onSuccess,
                             ErrorCallback onError) = 0;
    virtual void UpdateUserData(const UpdateUserDataRequest& request,
                                ResultCallback<UpdateUserDataResult> onSuccess,
                                ErrorCallback onError) = 0;
    virtual void ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                                    ResultCallback<ExecuteCloudScriptResult> onSuccess,
                                    ErrorCallback onError) = 0;
    virtual void UnlockContainerItem(const UnlockContainerItemRequest& request,
                                     ResultCallback<UnlockContainerItemResult> onSuccess,
                                     ErrorCallback onError) = 0;
    virtual void WritePlayerEvent(const WriteClientPlayerEventRequest& request,
                                  ResultCallback<WriteEventResponse> onSuccess,
                                  ErrorCallback onError) = 0;

    // The client the game talks to: the one installed last and still alive,
    // else a client that answers every call with ServiceUnavailable (so a
    // caller that retries keeps waiting, and nothing is lost).
    static BackendClient& Current();
    static bool HasInstalled();
};

// Installs a client as BackendClient::Current() for its lifetime; the one
// installed before comes back when it ends. Does not own the client.
class ScopedBackendClient {
public:
    explicit ScopedBackendClient(BackendClient& client);
    ~ScopedBackendClient();
    ScopedBackendClient(const ScopedBackendClient&) = delete;
    ScopedBackendClient& operator=(const ScopedBackendClient&) = delete;

private:
    BackendClient* previous_;
    BackendClient* client_;
};

}  // namespace platform::backend
