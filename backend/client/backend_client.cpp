/*
 * Supplies what back-end clients share: error codes turned into names, HTTP statuses and readable
 * reports, item instances turned to JSON and back, and the choice of the client that calls go to.
 * ScopedBackendClient installs a client through one static pointer, and BackendClient::Current
 * returns it, or a built-in client that refuses every call when the pointer is null. Refusals pass
 * through a BackendAnswerQueue, so callers get them on a later frame, as an error made by
 * PlayFabError::Make.
 */
#include "backend/client/backend_client.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "backend/client/backend_answer_queue.h"

namespace platform::backend {

namespace {

struct CodeName {
    PlayFabErrorCode code;
    std::string_view name;
};

// Searched from the top by PlayFabErrorCodeName. A code without a row here is reported as
// "Unknown", so a new enum value needs a row too.
constexpr CodeName kCodeNames[] = {
    {PlayFabErrorCode::Success, "Success"},
    {PlayFabErrorCode::ConnectionError, "ConnectionError"},
    {PlayFabErrorCode::InvalidParams, "InvalidParams"},
    {PlayFabErrorCode::InsufficientFunds, "InsufficientFunds"},
    {PlayFabErrorCode::InternalServerError, "InternalServerError"},
    {PlayFabErrorCode::ServiceUnavailable, "ServiceUnavailable"},
    {PlayFabErrorCode::DownstreamServiceUnavailable, "DownstreamServiceUnavailable"},
    {PlayFabErrorCode::InvalidAPIEndpoint, "InvalidAPIEndpoint"},
    {PlayFabErrorCode::ConcurrentEditError, "ConcurrentEditError"},
    {PlayFabErrorCode::APIClientRequestRateLimitExceeded, "APIClientRequestRateLimitExceeded"},
    {PlayFabErrorCode::OverLimit, "OverLimit"},
    {PlayFabErrorCode::DataUpdateRateExceeded, "DataUpdateRateExceeded"},
    {PlayFabErrorCode::APIConcurrentRequestLimitExceeded, "APIConcurrentRequestLimitExceeded"},
    {PlayFabErrorCode::AccountNotFound, "AccountNotFound"},
    {PlayFabErrorCode::InvalidTitleId, "InvalidTitleId"},
    {PlayFabErrorCode::ItemNotFound, "ItemNotFound"},
    {PlayFabErrorCode::StoreNotFound, "StoreNotFound"},
    {PlayFabErrorCode::NotAuthenticated, "NotAuthenticated"},
    {PlayFabErrorCode::CatalogNotFound, "CatalogNotFound"},
    {PlayFabErrorCode::InvalidVirtualCurrency, "InvalidVirtualCurrency"},
    {PlayFabErrorCode::WrongPrice, "WrongPrice"},
    {PlayFabErrorCode::ItemNotOwned, "ItemNotOwned"},
    {PlayFabErrorCode::NoRemainingUses, "NoRemainingUses"},
    {PlayFabErrorCode::NotAContainer, "NotAContainer"},
    {PlayFabErrorCode::CloudScriptNotFound, "CloudScriptNotFound"},
    {PlayFabErrorCode::InvalidEventName, "InvalidEventName"},
};

// Gives a locally made error an HTTP status to go with its code. Codes without a case of their own
// fall to 400, so AccountNotFound and WrongPrice both give 400.
int HttpCodeFor(PlayFabErrorCode code) {
    switch (code) {
        case PlayFabErrorCode::Success:
            return 200;
        case PlayFabErrorCode::ConnectionError:
            // No HTTP answer arrived at all, so there is no status to give.
            return 0;
        case PlayFabErrorCode::NotAuthenticated:
            return 401;
        case PlayFabErrorCode::InternalServerError:
            return 500;
        case PlayFabErrorCode::ServiceUnavailable:
        case PlayFabErrorCode::DownstreamServiceUnavailable:
            return 503;
        case PlayFabErrorCode::APIClientRequestRateLimitExceeded:
        case PlayFabErrorCode::APIConcurrentRequestLimitExceeded:
        case PlayFabErrorCode::DataUpdateRateExceeded:
            return 429;
        default:
            return 400;
    }
}

// A missing key, a value that is not a string and text that does not parse all give nullopt, so
// one bad date does not spoil the rest of the record.
std::optional<std::chrono::system_clock::time_point> ReadDate(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
        return std::nullopt;
    }
    if (auto parsed = json::ParseUtc(it->get<std::string>())) {
        return parsed->value;
    }
    return std::nullopt;
}

// Answers every call with ServiceUnavailable, for a process that installed
// no service: callers that retry wait, callers that report see a failure.
class UnavailableBackendClient final : public BackendClient {
public:
    void SetTitleId(std::string titleId) override { titleId_ = std::move(titleId); }
    const std::string& TitleId() const override { return titleId_; }
    // Stays false because LoginWithCustomID is refused like every other call.
    bool IsClientLoggedIn() const override { return false; }

    // As in the calls below, the request and the success callback are left unnamed because neither
    // is used; only the error callback is passed on.
    void LoginWithCustomID(const LoginWithCustomIDRequest&, ResultCallback<LoginResult>,
                           ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void GetCatalogItems(const GetCatalogItemsRequest&, ResultCallback<GetCatalogItemsResult>,
                         ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void GetStoreItems(const GetStoreItemsRequest&, ResultCallback<GetStoreItemsResult>,
                       ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void PurchaseItem(const PurchaseItemRequest&, ResultCallback<PurchaseItemResult>,
                      ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void ConsumeItem(const ConsumeItemRequest&, ResultCallback<ConsumeItemResult>,
                     ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void GetUserInventory(const GetUserInventoryRequest&, ResultCallback<GetUserInventoryResult>,
                          ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void GetTitleData(const GetTitleDataRequest&, ResultCallback<GetTitleDataResult>,
                      ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void GetUserData(const GetUserDataRequest&, ResultCallback<GetUserDataResult>,
                     ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void UpdateUserData(const UpdateUserDataRequest&, ResultCallback<UpdateUserDataResult>,
                        ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void ExecuteCloudScript(const ExecuteCloudScriptRequest&,
                            ResultCallback<ExecuteCloudScriptResult>, ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void UnlockContainerItem(const UnlockContainerItemRequest&,
                             ResultCallback<UnlockContainerItemResult>, ErrorCallback e) override {
        Refuse(std::move(e));
    }
    void WritePlayerEvent(const WriteClientPlayerEventRequest&, ResultCallback<WriteEventResponse>,
                          ErrorCallback e) override {
        Refuse(std::move(e));
    }

private:
    // Queues the error instead of calling onError here, so a caller can finish its own setup
    // before the failure reaches it. The callback is moved into the queued lambda, which keeps it
    // alive until delivery, and an empty one is skipped.
    void Refuse(ErrorCallback onError) {
        answers_.Post([onError = std::move(onError)]() {
            if (onError) {
                onError(PlayFabError::Make(PlayFabErrorCode::ServiceUnavailable,
                                           "No back-end service is installed"));
            }
        });
    }

    std::string titleId_;
    BackendAnswerQueue answers_;
};

// Returns a reference to the pointer itself, so ScopedBackendClient can assign through it. The
// client is not owned here, and null means none is installed.
BackendClient*& Installed() {
    static BackendClient* installed = nullptr;
    return installed;
}

}  // namespace

// Takes an int because PlayFabError keeps its code as one. The names are string literals, so the
// returned view stays valid for the whole run.
std::string_view PlayFabErrorCodeName(int code) {
    for (const CodeName& entry : kCodeNames) {
        if (static_cast<int>(entry.code) == code) {
            return entry.name;
        }
    }
    return "Unknown";
}

// The first line is name, number and message; each reason then adds a line headed by its field. A
// field with two reasons gives two lines, and one with none gives nothing.
std::string PlayFabError::GenerateErrorReport() const {
    std::string report = fmt::format("{} ({}): {}", ErrorName, Error, ErrorMessage);
    for (const auto& [field, reasons] : ErrorDetails) {
        for (const auto& reason : reasons) {
            report += fmt::format("\n{}: {}", field, reason);
        }
    }
    return report;
}

// Derives the status and the name from the code, so the three cannot disagree. ServiceUnavailable,
// for example, gives 503 and "ServiceUnavailable".
PlayFabError PlayFabError::Make(PlayFabErrorCode code, std::string message) {
    PlayFabError error;
    error.Error = static_cast<int>(code);
    error.HttpCode = HttpCodeFor(code);
    error.ErrorName = std::string(PlayFabErrorCodeName(error.Error));
    error.ErrorMessage = std::move(message);
    return error;
}

// Returns the first match. Nullopt means the currency is not listed, which is different from a
// listed amount of 0.
std::optional<std::uint32_t> FindAmount(const CurrencyAmounts& amounts, std::string_view code) {
    for (const auto& [currency, amount] : amounts) {
        if (currency == code) {
            return amount;
        }
    }
    return std::nullopt;
}

// Optional fields are written only when set, so an absent key reads back as nullopt in
// ItemInstanceFromJson and not as 0 or an empty list. The key names must match in both functions.
Json ItemInstanceToJson(const ItemInstance& item) {
    Json j = Json::object();
    j["ItemId"] = item.ItemId;
    j["ItemInstanceId"] = item.ItemInstanceId;
    j["ItemClass"] = item.ItemClass;
    j["CatalogVersion"] = item.CatalogVersion;
    j["DisplayName"] = item.DisplayName;
    if (item.PurchaseDate) {
        j["PurchaseDate"] = json::FormatUtc({*item.PurchaseDate});
    }
    if (item.RemainingUses) {
        j["RemainingUses"] = *item.RemainingUses;
    }
    if (item.UsesIncrementedBy) {
        j["UsesIncrementedBy"] = *item.UsesIncrementedBy;
    }
    if (item.BundleContents) {
        j["BundleContents"] = *item.BundleContents;
    }
    if (item.BundleParent) {
        j["BundleParent"] = *item.BundleParent;
    }
    j["UnitCurrency"] = item.UnitCurrency;
    j["UnitPrice"] = item.UnitPrice;
    return j;
}

// Reads leniently: a value that is not an object gives a default item, and a key that is missing
// or of the wrong type leaves its field empty or at its default, without throwing.
ItemInstance ItemInstanceFromJson(const Json& j) {
    ItemInstance item;
    if (!j.is_object()) {
        return item;
    }
    auto text = [&j](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto integer = [&j](const char* key) -> std::optional<int> {
        auto it = j.find(key);
        // Accepts JSON integers only, so "3" in quotes or 3.0 counts as absent.
        if (it != j.end() && it->is_number_integer()) {
            return it->get<int>();
        }
        return std::nullopt;
    };
    item.ItemId = text("ItemId");
    item.ItemInstanceId = text("ItemInstanceId");
    item.ItemClass = text("ItemClass");
    item.CatalogVersion = text("CatalogVersion");
    item.DisplayName = text("DisplayName");
    item.PurchaseDate = ReadDate(j, "PurchaseDate");
    item.RemainingUses = integer("RemainingUses");
    item.UsesIncrementedBy = integer("UsesIncrementedBy");
    // An empty array still sets the field, to an empty list, while a missing key leaves it unset.
    // Elements that are not strings are skipped: ["a", 5, "b"] gives two ids.
    if (auto it = j.find("BundleContents"); it != j.end() && it->is_array()) {
        std::vector<std::string> contents;
        for (const auto& id : *it) {
            if (id.is_string()) {
                contents.push_back(id.get<std::string>());
            }
        }
        item.BundleContents = std::move(contents);
    }
    if (auto it = j.find("BundleParent"); it != j.end() && it->is_string()) {
        item.BundleParent = it->get<std::string>();
    }
    item.UnitCurrency = text("UnitCurrency");
    // The price is unsigned, so a negative or fractional number is ignored and the default stays.
    if (auto it = j.find("UnitPrice"); it != j.end() && it->is_number_unsigned()) {
        item.UnitPrice = it->get<std::uint32_t>();
    }
    return item;
}

BackendClient& BackendClient::Current() {
    if (BackendClient* client = Installed()) {
        return *client;
    }
    // Built on the first call that finds nothing installed, then shared by all later ones, so a
    // title id set on it is kept.
    static UnavailableBackendClient unavailable;
    return unavailable;
}

// Current always returns some client, so this is how to tell an installed one from the fallback.
bool BackendClient::HasInstalled() {
    return Installed() != nullptr;
}

// Remembers the client it replaces, which lets scopes nest. Only the address is kept, so the
// client must outlive the scope.
ScopedBackendClient::ScopedBackendClient(BackendClient& client)
    : previous_(Installed()), client_(&client) {
    Installed() = client_;
}

ScopedBackendClient::~ScopedBackendClient() {
    // Restores only while its own client is still the installed one. With A installed and then B,
    // ending B puts A back and ending A puts back what came before it.
    if (Installed() == client_) {
        Installed() = previous_;
    }
}

}  // namespace platform::backend
