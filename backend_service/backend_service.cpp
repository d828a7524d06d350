/*
 * Answers a client's back-end calls from loaded title content and a database of player state. The
 * public request methods wrap their work in a lambda and hand it to Serve, which posts it, counts
 * it, applies injected failures and turns exceptions into the error callback. Purchases,
 * consumption, unlocks, data updates, events and scripts also go through Once, which stores the
 * answer under the request id so that a repeat is answered without a second change. DoLogin sets
 * the session the other calls need. Granter does the granting for purchases, containers and
 * scripts, inside the caller's transaction.
 */
#include "backend_service/backend_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/core/random.h"
#include "platform/io/application.h"
#include "platform/io/guid.h"
#include "platform/io/log.h"

namespace platform::backend {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::string_view kLogPrefix = "[BackendService] ";
// Bundles inside bundles and tables inside tables end here, so content that
// loops cannot hang the service.
constexpr int kMaxNesting = 8;

// A refusal of the request, answered through the error callback.
struct ServiceError {
    // It does not derive from std::exception, so Serve catches it by its own type and passes the
    // error on as it is, without the log entry that unexpected exceptions get.
    PlayFabError error;
};

// Because this is marked noreturn, callers can test a pointer or an optional, call Refuse, and use
// the value afterwards without an else branch. Throwing also leaves any open transaction
// uncommitted.
[[noreturn]] void Refuse(PlayFabErrorCode code, std::string message) {
    throw ServiceError{PlayFabError::Make(code, std::move(message))};
}

// A server script's own refusal, answered inside a successful call.
struct ScriptFailure {
    // DoScript is the one place that catches this. Serve handles ServiceError and std::exception,
    // and this is neither, so throw it only from code that runs under DoScript's try block.
    ScriptExecutionError error;
};

[[noreturn]] void ScriptRefuses(std::string name, std::string message) {
    throw ScriptFailure{ScriptExecutionError{std::move(name), std::move(message), {}}};
}

// The first 8 bytes of a new GUID become 16 upper-case hex digits, two per byte, so a byte of 10
// is written as 0A and the length stays fixed. Callers that want a longer id join two of these.
std::string NewId() {
    const auto bytes = Guid::NewGuid().GetBytes();
    std::string id;
    for (std::size_t i = 0; i < 8; ++i) {
        id += fmt::format("{:02X}", bytes[i]);
    }
    return id;
}

// Content holds amounts as unsigned 32-bit numbers while balances are int. Without this check an
// amount of 3,000,000,000 would turn negative in the cast and take currency away instead of adding
// it.
int CheckedAmount(std::uint32_t amount) {
    if (amount > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        throw std::runtime_error(fmt::format("the amount {} is too large", amount));
    }
    return static_cast<int>(amount);
}

// The empty name needs its own test, since all_of is true for an empty range. The characters are
// compared as ASCII ranges, so the result does not depend on the locale and accented letters fail.
bool ValidEventName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

// The grants of one request, applied to the database inside its transaction.
// Each instance is reported once, in its state after the request, in the
// order it was first touched.
class Granter {
public:
    // Holds references to the database, the content and the catalog, so it must not outlive them.
    // Use a new one for each request: granted_ and currencies_ accumulate and become that
    // request's answer.
    Granter(BackendDatabase& db, const BackendContent& content, const CatalogContent& catalog,
            std::string player)
        : db_(db), content_(content), catalog_(catalog), player_(std::move(player)) {}

    // Grants one item and, for a bundle, everything inside it by calling itself. unitCurrency and
    // unitPrice are recorded on the instance and charge nothing; the caller has already taken the
    // payment. parent is the instance id of the enclosing bundle, and depth is how many bundles
    // enclose this item.
    void Grant(const CatalogItem& item, const std::string& unitCurrency, std::uint32_t unitPrice,
               const std::optional<std::string>& parent = std::nullopt, int depth = 0) {
        // The outermost item has depth 0, so items down to depth 8 are granted and depth 9 throws.
        // The exception leaves the caller's transaction uncommitted, which undoes the levels
        // already granted.
        if (depth > kMaxNesting) {
            throw std::runtime_error("bundles of '" + item.ItemId + "' nest too deep");
        }
        // An item with a usage count is stacked by GrantUses and the method ends here; the code
        // below creates a separate instance for each grant.
        if (item.Consumable && item.Consumable->UsageCount) {
            GrantUses(item, static_cast<int>(*item.Consumable->UsageCount), unitCurrency, unitPrice,
                      parent);
            return;
        }
        ItemInstance instance = NewInstance(item, unitCurrency, unitPrice, parent);
        // The contents are settled before anything is written: fixed items are looked up and each
        // table is rolled once. The same list then fills BundleContents and drives the grants
        // below, so the recorded contents match what the player receives. A second roll could give
        // a different item.
        std::vector<const CatalogItem*> contents;
        if (item.Bundle) {
            std::vector<std::string> ids;
            for (const auto& id : item.Bundle->BundledItems) {
                contents.push_back(&Lookup(id));
            }
            for (const auto& table : item.Bundle->BundledResultTables) {
                contents.push_back(&Lookup(Roll(table)));
            }
            for (const CatalogItem* child : contents) {
                ids.push_back(child->ItemId);
            }
            instance.BundleContents = std::move(ids);
        }
        // The bundle is inserted after BundleContents is set, so the stored row carries it, and
        // before its children, which refer to its instance id. This also puts the bundle ahead of
        // its contents in the answer.
        db_.InsertInstance(player_, instance);
        Report(instance);
        // Children carry no price of their own, since the bundle's instance already records what
        // was paid.
        for (const CatalogItem* child : contents) {
            Grant(*child, "", 0, instance.ItemInstanceId, depth + 1);
        }
        if (item.Bundle) {
            for (const auto& [code, amount] : item.Bundle->BundledVirtualCurrencies) {
                AddCurrency(code, CheckedAmount(amount));
            }
        }
    }

    // One roll of a drop table, through the global generator.
    std::string Roll(const std::string& tableId, int depth = 0) {
        // Nesting is counted from 0 for each roll, apart from the bundle depth in Grant. A table
        // that leads back to itself ends with this exception once depth passes kMaxNesting.
        auto it = catalog_.DropTables.find(tableId);
        if (it == catalog_.DropTables.end() || depth > kMaxNesting) {
            throw std::runtime_error("drop table '" + tableId + "' is missing or nests too deep");
        }
        int total = 0;
        for (const auto& node : it->second.Nodes) {
            total += node.Weight;
        }
        // The pick walks through the weights. With weights 1, 3 and 6 and a pick of 4, the first
        // node leaves 3, the second leaves 0, and 0 is below 6, so the third node wins. A node's
        // chance is therefore its share of the total.
        int pick = Random::Range(0, total);
        for (const auto& node : it->second.Nodes) {
            if (pick < node.Weight) {
                // A node may name another table instead of an item. That table is rolled in turn,
                // so the caller receives an item id.
                return node.ResultItemType == "TableId" ? Roll(node.ResultItem, depth + 1)
                                                        : node.ResultItem;
            }
            pick -= node.Weight;
        }
        // Reached when no weight covers the pick, as a pick equal to the total would do. The last
        // node then answers.
        return it->second.Nodes.back().ResultItem;
    }

    // Adds to the stored balance and to this request's total for the currency. It reads the
    // balance from the database on each call, so earlier writes in the same transaction, such as
    // the debit of a purchase, are included.
    void AddCurrency(const std::string& code, int amount) {
        if (content_.FindCurrency(code) == nullptr) {
            throw std::runtime_error("unknown currency '" + code + "'");
        }
        // The sum is made in 64 bits so that it can be compared before it is narrowed. A balance
        // of 2,147,483,600 plus 100 exceeds the int limit and throws, where int arithmetic would
        // already have overflowed.
        const std::int64_t balance = std::int64_t{db_.Balance(player_, code).value_or(0)} + amount;
        if (balance > std::numeric_limits<int>::max()) {
            throw std::runtime_error("the balance of '" + code + "' would overflow");
        }
        db_.SetBalance(player_, code, static_cast<int>(balance));
        // A currency that arrives from several bundles is reported as one total: 10 and then 5 of
        // the same code become a single entry of 15, in the place where the code first appeared.
        for (auto& [c, total] : currencies_) {
            if (c == code) {
                total += amount;
                return;
            }
        }
        currencies_.emplace_back(code, amount);
    }

    // An unknown id here means that the title's content refers to an item its catalog lacks. It
    // throws a plain runtime_error, so the client gets an internal error and the transaction is
    // not committed.
    const CatalogItem& Lookup(const std::string& id) const {
        const CatalogItem* item = catalog_.Find(id);
        if (item == nullptr) {
            throw std::runtime_error("unknown catalog item '" + id + "'");
        }
        return *item;
    }

    const std::vector<ItemInstance>& Granted() const { return granted_; }
    const std::vector<std::pair<std::string, int>>& Currencies() const { return currencies_; }

private:
    // Fills what all new instances share. Uses and bundle contents stay unset, and each caller
    // adds its own before inserting the instance.
    ItemInstance NewInstance(const CatalogItem& item, const std::string& unitCurrency,
                             std::uint32_t unitPrice, const std::optional<std::string>& parent) {
        ItemInstance instance;
        instance.ItemId = item.ItemId;
        instance.ItemInstanceId = NewId();
        instance.ItemClass = item.ItemClass;
        instance.CatalogVersion = item.CatalogVersion;
        instance.DisplayName = item.DisplayName;
        instance.PurchaseDate = Clock::now();
        instance.BundleParent = parent;
        instance.UnitCurrency = unitCurrency;
        instance.UnitPrice = unitPrice;
        return instance;
    }

    // A consumable stacks: every grant adds its uses to the one instance held.
    void GrantUses(const CatalogItem& item, int uses, const std::string& unitCurrency,
                   std::uint32_t unitPrice, const std::optional<std::string>& parent) {
        // Price and parent are dropped on this path: the held instance keeps those of the grant
        // that created it.
        if (auto held = db_.FirstInstanceOf(player_, item.ItemId)) {
            const int total = held->RemainingUses.value_or(0) + uses;
            db_.SetRemainingUses(player_, held->ItemInstanceId, total);
            // The local copy is brought in line with the row just written, because Report stores
            // this copy as the answer. UsesIncrementedBy holds this grant alone; Report adds up
            // the grants of the whole request.
            held->RemainingUses = total;
            held->UsesIncrementedBy = uses;
            Report(*held);
            return;
        }
        // The first grant of a consumable creates its instance, and the whole count is reported as
        // the increase.
        ItemInstance instance = NewInstance(item, unitCurrency, unitPrice, parent);
        instance.RemainingUses = uses;
        instance.UsesIncrementedBy = uses;
        db_.InsertInstance(player_, instance);
        Report(instance);
    }

    // Merges by instance id. If 5 uses are held and one request grants 3 twice, the reports carry
    // 8 and then 11 remaining uses. The merged entry shows 11 remaining and an increase of 3 + 3 =
    // 6.
    void Report(const ItemInstance& instance) {
        for (auto& seen : granted_) {
            if (seen.ItemInstanceId == instance.ItemInstanceId) {
                // The earlier increase must be read before the assignment below replaces the whole
                // entry.
                const int before = seen.UsesIncrementedBy.value_or(0);
                const int added = instance.UsesIncrementedBy.value_or(0);
                seen = instance;
                if (instance.UsesIncrementedBy) {
                    seen.UsesIncrementedBy = before + added;
                }
                return;
            }
        }
        granted_.push_back(instance);
    }

    BackendDatabase& db_;
    const BackendContent& content_;
    const CatalogContent& catalog_;
    std::string player_;
    std::vector<ItemInstance> granted_;
    std::vector<std::pair<std::string, int>> currencies_;
};

// ---- stored answers of applied request ids ----------------------------------

std::vector<ItemInstance> ItemsFromJson(const Json& list) {
    // A value that is not a list gives an empty result instead of an error.
    std::vector<ItemInstance> items;
    if (list.is_array()) {
        for (const auto& item : list) {
            items.push_back(ItemInstanceFromJson(item));
        }
    }
    return items;
}

Json ItemsToJson(const std::vector<ItemInstance>& items) {
    Json list = Json::array();
    for (const auto& item : items) {
        list.push_back(ItemInstanceToJson(item));
    }
    return list;
}

// From here on, each AnswerToJson has an AnswerFromJson for the same result type, and Once relies
// on the pair. A field added to a result must be added to both, or a repeated request will be
// answered without it. The readers fall back to a default when a key is absent, so rows stored
// before the field existed can still be read.
Json AnswerToJson(const PurchaseItemResult& r) {
    return Json{{"Items", ItemsToJson(r.Items)}};
}
void AnswerFromJson(const Json& j, PurchaseItemResult& r) {
    r.Items = ItemsFromJson(j.value("Items", Json::array()));
}
Json AnswerToJson(const ConsumeItemResult& r) {
    return Json{{"ItemInstanceId", r.ItemInstanceId}, {"RemainingUses", r.RemainingUses}};
}
void AnswerFromJson(const Json& j, ConsumeItemResult& r) {
    r.ItemInstanceId = j.value("ItemInstanceId", std::string());
    r.RemainingUses = j.value("RemainingUses", 0);
}
Json AnswerToJson(const UpdateUserDataResult& r) {
    return Json{{"DataVersion", r.DataVersion}};
}
void AnswerFromJson(const Json& j, UpdateUserDataResult& r) {
    r.DataVersion = j.value("DataVersion", 0u);
}
// Kept small, since every applied script stores one: the function's name is
// the call's ("ExecuteCloudScript:" + name) and is put back from it, and the
// logs are stored only when there are any.
Json AnswerToJson(const ExecuteCloudScriptResult& r) {
    // Error is written as null when the script succeeded. The reader accepts only an object there,
    // so null reads back as no error.
    Json j{{"FunctionResult", r.FunctionResult}, {"Error", nullptr}};
    if (!r.Logs.empty()) {
        j["Logs"] = r.Logs;
    }
    if (r.Error) {
        j["Error"] = Json{{"Error", r.Error->Error}, {"Message", r.Error->Message}};
    }
    return j;
}
void AnswerFromJson(const Json& j, ExecuteCloudScriptResult& r) {
    r.FunctionName = j.value("FunctionName", std::string());
    r.FunctionResult = j.value("FunctionResult", Json());
    r.Logs = j.value("Logs", std::vector<std::string>{});
    if (auto e = j.find("Error"); e != j.end() && e->is_object()) {
        // Only the name and the message of a script error are stored, so the third field comes
        // back empty after a repeat.
        r.Error = ScriptExecutionError{
            e->value("Error", std::string()), e->value("Message", std::string()), {}};
    }
}
// What a stored answer leaves out because its call says it.
template <class R>
void RestoreFromCall(std::string_view, R&) {}
// For this result type overload resolution prefers this function to the empty template above. From
// the call "ExecuteCloudScript:grantItems" it restores the function name grantItems; a name that
// was read from the stored answer is kept.
void RestoreFromCall(std::string_view call, ExecuteCloudScriptResult& r) {
    constexpr std::string_view kPrefix = "ExecuteCloudScript:";
    if (r.FunctionName.empty() && call.starts_with(kPrefix)) {
        r.FunctionName = std::string(call.substr(kPrefix.size()));
    }
}
Json AnswerToJson(const UnlockContainerItemResult& r) {
    return Json{{"UnlockedItemInstanceId", r.UnlockedItemInstanceId},
                {"UnlockedWithItemInstanceId", r.UnlockedWithItemInstanceId},
                {"GrantedItems", ItemsToJson(r.GrantedItems)},
                {"VirtualCurrency", r.VirtualCurrency}};
}
void AnswerFromJson(const Json& j, UnlockContainerItemResult& r) {
    r.UnlockedItemInstanceId = j.value("UnlockedItemInstanceId", std::string());
    r.UnlockedWithItemInstanceId = j.value("UnlockedWithItemInstanceId", std::string());
    r.GrantedItems = ItemsFromJson(j.value("GrantedItems", Json::array()));
    // The amounts are stored with the answer. Rolling the container again for a repeated request
    // could give other contents.
    r.VirtualCurrency = j.value("VirtualCurrency", std::map<std::string, std::uint32_t>{});
}
Json AnswerToJson(const WriteEventResponse& r) {
    return Json{{"EventId", r.EventId}};
}
void AnswerFromJson(const Json& j, WriteEventResponse& r) {
    r.EventId = j.value("EventId", std::string());
}

// Long enough for a GUID in any spelling, short enough to keep rows small.
constexpr std::size_t kMaxRequestIdLength = 64;

}  // namespace

// A failure while loading does not escape the constructor. The object is still created, and each
// later call is answered with the reason kept in startupError_.
LocalBackendService::LocalBackendService(LocalBackendServiceSettings settings)
    : settings_(std::move(settings)) {
    answers_.SetLatency(settings_.latencySeconds, settings_.latencyClock);
    const auto seed = settings_.seedPath.empty() ? Application::PackagedDataPath() / "backend"
                                                 : settings_.seedPath;
    databasePath_ = settings_.databasePath.empty() ? DefaultDatabasePath() : settings_.databasePath;
    try {
        content_ = std::make_unique<BackendContent>(BackendContent::Load(seed));
        const auto& titleData = content_->TitleData();
        if (auto policy = titleData.find(std::string(BackendGrantPolicy::kTitleDataKey));
            policy != titleData.end()) {
            // A policy that is present but malformed throws and stops the whole service, while an
            // absent one leaves the default policy, which refuses each script action.
            grantPolicy_ = BackendGrantPolicy::Parse(policy->second);
        } else {
            Log::Warning(
                fmt::format("{}the title has no grant policy: scripts grant nothing", kLogPrefix));
        }
        database_ = std::make_unique<BackendDatabase>(databasePath_);
    } catch (const std::exception& e) {
        // Both are dropped together, so content that loaded before the database failed to open
        // does not leave the service half started.
        content_.reset();
        database_.reset();
        startupError_ = e.what();
        Log::Error(fmt::format("{}cannot start: {}", kLogPrefix, startupError_));
    }
}

LocalBackendService::~LocalBackendService() = default;

std::filesystem::path LocalBackendService::DefaultDatabasePath() {
    std::filesystem::path persistent = Application::PersistentDataPath().lexically_normal();
    // A path that ends in a separator has an empty last component, and the folder name would be
    // lost. For /data/game/ the parent path is /data/game, whose last component is game.
    if (persistent.filename().empty()) {
        persistent = persistent.parent_path();
    }
    // The database goes into a sibling of the persistent folder, not inside it. For /data/game the
    // folder is /data/game with kFolderSuffix appended.
    return persistent.parent_path() /
           (persistent.filename().string() + std::string(kFolderSuffix)) /
           std::string(kDatabaseFileName);
}

// Meant for direct callers, who get an exception naming the startup problem. The request handlers
// use content_ and database_ directly, because Serve has checked availability before their work
// runs.
const BackendContent& LocalBackendService::Content() const {
    if (!content_) {
        throw std::logic_error("the back-end service is unavailable: " + startupError_);
    }
    return *content_;
}

BackendDatabase& LocalBackendService::Database() {
    if (!database_) {
        throw std::logic_error("the back-end service is unavailable: " + startupError_);
    }
    return *database_;
}

// Failures for one call name queue up and are used in the order they were added. A negative count
// does not run out, and a count of 0 adds nothing. With afterApplying set, the work is done first
// and the client still sees an error.
void LocalBackendService::InjectFailure(std::string call, PlayFabErrorCode code, int count,
                                        bool afterApplying) {
    if (count == 0) {
        return;
    }
    injections_[std::move(call)].push_back({code, count, afterApplying});
}

// Server scripts can be counted in two ways: under ExecuteCloudScript for all of them together, or
// under the function's name for one. A name that was not called gives 0.
int LocalBackendService::CallCount(std::string_view call) const {
    auto it = callCounts_.find(call);
    return it == callCounts_.end() ? 0 : it->second;
}

// The seed fixes the sequence of draws, so the same calls in the same order meet the same
// failures. A rate of 0 switches them off.
void LocalBackendService::InjectRandomFailures(double rate, std::uint32_t seed) {
    randomFailureRate_ = rate;
    randomFailures_.seed(seed);
}

// Planned failures come before random ones, and those of the call's own name before those of its
// alias. At most one injection is returned per call, and taking it uses it up.
std::optional<LocalBackendService::Injection> LocalBackendService::TakeInjection(
    const std::string& call, const std::string& alias, bool changesState) {
    for (const std::string* name : {&call, &alias}) {
        auto it = injections_.find(*name);
        if (name->empty() || it == injections_.end() || it->second.empty()) {
            continue;
        }
        // The entry is copied first because it may be erased just below.
        Injection injection = it->second.front();
        // An entry with a count of 2 goes to 1 on the first call and to 0 on the second, when it
        // is removed and the next in the queue takes over. A negative count fails the first test,
        // so it is not decremented.
        if (it->second.front().remaining > 0 && --it->second.front().remaining == 0) {
            it->second.erase(it->second.begin());
        }
        ++injectedFailures_;
        return injection;
    }
    // The distribution yields values from 0 up to but not including 1, so a rate of 0.25 fails
    // about one call in four and a rate of 1 fails all of them. No number is drawn while the rate
    // is 0.
    if (randomFailureRate_ > 0 &&
        std::uniform_real_distribution<double>(0, 1)(randomFailures_) < randomFailureRate_) {
        static constexpr PlayFabErrorCode kPassing[] = {PlayFabErrorCode::ConnectionError,
                                                        PlayFabErrorCode::ServiceUnavailable,
                                                        PlayFabErrorCode::InternalServerError};
        static constexpr PlayFabErrorCode kRefusals[] = {PlayFabErrorCode::InvalidParams,
                                                         PlayFabErrorCode::InsufficientFunds,
                                                         PlayFabErrorCode::ItemNotFound};
        // Calls that carry a request id draw from all six errors, others from the three passing
        // ones. A pick of 4 gives kRefusals[1], which is InsufficientFunds.
        const int kinds = changesState ? 6 : 3;
        const int pick = std::uniform_int_distribution<int>(0, kinds - 1)(randomFailures_);
        // A failure after the work is drawn only for calls that carry a request id, because the
        // client can repeat those and receive the stored answer.
        const bool after = changesState && std::bernoulli_distribution(0.5)(randomFailures_);
        ++injectedFailures_;
        return Injection{pick < 3 ? kPassing[pick] : kRefusals[pick - 3], 1, after};
    }
    return std::nullopt;
}

// The common path of all requests. The steps inside the posted lambda have a fixed order: count,
// take an injection, check availability, run the work, then answer. One run calls at most one of
// the two callbacks, and either may be empty.
template <class R>
void LocalBackendService::Serve(std::string call, std::string alias, std::function<R()> work,
                                ResultCallback<R> onSuccess, ErrorCallback onError,
                                bool changesState) {
    answers_.Post([this, call = std::move(call), alias = std::move(alias), work = std::move(work),
                   onSuccess = std::move(onSuccess), onError = std::move(onError), changesState]() {
        // Counted before anything can fail, so injected failures and refusals are included in
        // CallCount.
        ++callCounts_[call];
        if (!alias.empty()) {
            ++callCounts_[alias];
        }
        auto fail = [&onError](const PlayFabError& error) {
            if (onError) {
                onError(error);
            }
        };
        // Taken once and kept for the whole call, because taking it changes the queue. The same
        // value decides both the early failure here and the late one after the work.
        const std::optional<Injection> injected = TakeInjection(call, alias, changesState);
        const auto injectedError = [&]() {
            return PlayFabError::Make(injected->code, fmt::format("Injected failure of {}", call));
        };
        if (injected && !injected->afterApplying) {
            fail(injectedError());
            return;
        }
        std::optional<R> result;
        // The work dereferences content_ and database_ without testing them, so this check must
        // stay ahead of it.
        if (!Available()) {
            fail(PlayFabError::Make(PlayFabErrorCode::InternalServerError,
                                    "The service is unavailable: " + startupError_));
            return;
        }
        // The try block covers the work alone. An exception thrown by the success callback is
        // therefore not caught here and does not turn into a second answer for a call that has
        // already succeeded.
        try {
            result = work();
        } catch (const ServiceError& refusal) {
            fail(refusal.error);
            return;
        } catch (const std::exception& e) {
            Log::Error(fmt::format("{}{} failed: {}", kLogPrefix, call, e.what()));
            fail(PlayFabError::Make(PlayFabErrorCode::InternalServerError, e.what()));
            return;
        }
        // The work has finished and its changes are committed, yet the client is told it failed,
        // as when a reply is lost on the way. If the work itself failed, that real error was sent
        // above and this one is not.
        if (injected) {
            fail(injectedError());
            return;
        }
        if (onSuccess) {
            onSuccess(*result);
        }
    });
}

// Wraps work so that a request id takes effect once per player. The answer is recorded in the same
// transaction as the change, so the two are kept or lost together. Without an id the work is
// returned unwrapped, and a repeat is then a new request.
template <class R>
std::function<R()> LocalBackendService::Once(std::string call, std::string requestId,
                                             std::function<R()> work) {
    if (requestId.empty()) {
        return work;
    }
    return [this, call = std::move(call), requestId = std::move(requestId),
            work = std::move(work)]() -> R {
        // The login check comes first because ids are stored per player, so two players may use
        // the same id without meeting each other's answers.
        const std::string player = RequireLogin();
        if (requestId.size() > kMaxRequestIdLength) {
            Refuse(PlayFabErrorCode::InvalidParams,
                   fmt::format("A request id is at most {} characters", kMaxRequestIdLength));
        }
        BackendDatabase& db = *database_;
        auto transaction = db.Begin();
        if (auto applied = db.FindApplied(player, requestId)) {
            // An id belongs to the call that used it first. For scripts the call includes the
            // function's name, so an id spent on grantItems is refused for modifyCurrency. The
            // other parameters are not compared.
            if (applied->Call != call) {
                Refuse(PlayFabErrorCode::InvalidParams,
                       fmt::format("The request id was already used by {}", applied->Call));
            }
            R stored;
            AnswerFromJson(Json::parse(applied->Answer), stored);
            RestoreFromCall(call, stored);
            // Nothing was written on this path, so the transaction ends without a commit.
            return stored;
        }
        // The work opens its own transaction while this one is still open, and nothing is final
        // until the Commit below. If the work throws, RecordApplied is not reached, so the same id
        // can be tried again after, for example, a purchase refused for lack of funds.
        R result = work();
        db.RecordApplied(player, requestId, call, AnswerToJson(result).dump(), Clock::now());
        transaction.Commit();
        return result;
    };
}

// Returns a reference to the session itself. Handlers that keep the player's id copy it into a
// string.
const std::string& LocalBackendService::RequireLogin() const {
    if (session_.empty()) {
        Refuse(PlayFabErrorCode::NotAuthenticated, "Must be logged in to call this method");
    }
    return session_;
}

// The returned catalog carries its own CatalogVersion. Later lookups use that value instead of the
// text in the request.
const CatalogContent& LocalBackendService::RequireCatalog(std::string_view version) const {
    const CatalogContent* catalog = content_->Catalog(version);
    if (catalog == nullptr) {
        Refuse(PlayFabErrorCode::CatalogNotFound,
               fmt::format("The catalog version '{}' does not exist", version));
    }
    return *catalog;
}

// ---- login ------------------------------------------------------------------

void LocalBackendService::LoginWithCustomID(const LoginWithCustomIDRequest& request,
                                            ResultCallback<LoginResult> onSuccess,
                                            ErrorCallback onError) {
    // Login does not go through Once, which itself needs a session. A repeated login finds the
    // account that the first one created.
    Serve<LoginResult>(
        "LoginWithCustomID", "", [this, request]() { return DoLogin(request); },
        std::move(onSuccess), std::move(onError));
}

// Finds or creates the account, completes its currencies and then gathers the extra information
// asked for. All writes share one transaction, so a failure cannot leave a new account without its
// starting balances.
LoginResult LocalBackendService::DoLogin(const LoginWithCustomIDRequest& request) {
    if (titleId_ != content_->TitleId()) {
        Refuse(PlayFabErrorCode::InvalidTitleId,
               fmt::format("The title id '{}' is not this service's title", titleId_));
    }
    // The custom id is the account's only credential: it is checked, never
    // echoed into messages or logs.
    if (request.CustomId.empty() || request.CustomId.size() > settings_.maxCustomIdLength) {
        Refuse(PlayFabErrorCode::InvalidParams, "CustomId is empty or too long");
    }
    BackendDatabase& db = *database_;
    const auto now = Clock::now();
    LoginResult result;
    auto transaction = db.Begin();
    std::optional<AccountRecord> account = db.FindByCustomId(request.CustomId);
    if (!account) {
        if (!request.CreateAccount) {
            Refuse(PlayFabErrorCode::AccountNotFound, "No account has this custom id");
        }
        // The last login stays empty for a new account, and the result reports it so.
        account = AccountRecord{NewId(), request.CustomId, now, std::nullopt};
        db.CreateAccount(*account);
        result.NewlyCreated = true;
    }
    // Every title currency is held, at its initial balance when new to the
    // account (also a currency the title added after the account was made).
    const auto balances = db.Balances(account->PlayFabId);
    for (const auto& currency : content_->Currencies()) {
        if (!balances.contains(currency.CurrencyCode)) {
            db.SetBalance(account->PlayFabId, currency.CurrencyCode, currency.InitialDeposit);
        }
    }
    db.SetLastLogin(account->PlayFabId, now);
    // Request ids are trimmed at login, with keptRequestIds as the limit, so that stored answers
    // do not pile up. A repeat is recognised only while its id is still stored.
    db.ForgetAppliedBeyond(account->PlayFabId, settings_.keptRequestIds);
    transaction.Commit();

    // Set after the commit, so a login that fails leaves the previous session in place.
    session_ = account->PlayFabId;
    result.PlayFabId = account->PlayFabId;
    result.SessionTicket = NewId() + NewId();
    // The account was read before SetLastLogin ran, so this is the time of the previous login, not
    // of this one.
    result.LastLoginTime = account->LastLogin;
    if (request.InfoRequestParameters) {
        const auto& ask = *request.InfoRequestParameters;
        GetPlayerCombinedInfoResultPayload payload;
        if (ask.GetUserAccountInfo) {
            UserAccountInfo info;
            info.PlayFabId = account->PlayFabId;
            info.Created = account->Created;
            info.CustomIdInfo = UserCustomIdInfo{account->CustomId};
            info.TitleInfo = UserTitleInfo{"", account->Created, now};
            payload.AccountInfo = std::move(info);
        }
        if (ask.GetUserInventory) {
            payload.UserInventory = db.Inventory(account->PlayFabId);
        }
        if (ask.GetUserVirtualCurrency) {
            payload.UserVirtualCurrency = db.Balances(account->PlayFabId);
        }
        if (ask.GetUserData) {
            auto data = db.UserData(account->PlayFabId);
            for (auto& [key, record] : data) {
                // An empty key list asks for all entries. The version reported below covers the
                // player's data as a whole, whether or not the list narrows the entries.
                if (ask.UserDataKeys.empty() ||
                    std::find(ask.UserDataKeys.begin(), ask.UserDataKeys.end(), key) !=
                        ask.UserDataKeys.end()) {
                    payload.UserData.emplace(key, std::move(record));
                }
            }
            payload.UserDataVersion = db.DataVersion(account->PlayFabId);
        }
        if (ask.GetTitleData) {
            for (const auto& [key, value] : content_->TitleData()) {
                if (ask.TitleDataKeys.empty() ||
                    std::find(ask.TitleDataKeys.begin(), ask.TitleDataKeys.end(), key) !=
                        ask.TitleDataKeys.end()) {
                    payload.TitleData.emplace(key, value);
                }
            }
        }
        if (ask.GetPlayerProfile) {
            // Nothing is sold for real money here, so the spend stays 0.
            payload.PlayerProfile = PlayerProfileModel{account->PlayFabId, "", 0u};
        }
        result.InfoResultPayload = std::move(payload);
    }
    return result;
}

// ---- catalog, stores and purchases -------------------------------------------

void LocalBackendService::GetCatalogItems(const GetCatalogItemsRequest& request,
                                          ResultCallback<GetCatalogItemsResult> onSuccess,
                                          ErrorCallback onError) {
    Serve<GetCatalogItemsResult>(
        "GetCatalogItems", "",
        [this, request]() {
            RequireLogin();
            return GetCatalogItemsResult{RequireCatalog(request.CatalogVersion).Items};
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackendService::GetStoreItems(const GetStoreItemsRequest& request,
                                        ResultCallback<GetStoreItemsResult> onSuccess,
                                        ErrorCallback onError) {
    Serve<GetStoreItemsResult>(
        "GetStoreItems", "",
        [this, request]() {
            RequireLogin();
            const CatalogContent& catalog = RequireCatalog(request.CatalogVersion);
            // The store is looked up by the catalog's own version, so it is sought in the catalog
            // that was actually resolved.
            const StoreContent* store = content_->Store(catalog.CatalogVersion, request.StoreId);
            if (store == nullptr) {
                Refuse(PlayFabErrorCode::StoreNotFound,
                       fmt::format("The store '{}' does not exist in catalog '{}'", request.StoreId,
                                   catalog.CatalogVersion));
            }
            return GetStoreItemsResult{store->StoreId, store->CatalogVersion, store->Items};
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackendService::PurchaseItem(const PurchaseItemRequest& request,
                                       ResultCallback<PurchaseItemResult> onSuccess,
                                       ErrorCallback onError) {
    // The last argument tells Serve whether an injected failure may strike after the work. It is
    // true only with a request id, since without one a client that repeats the call would buy
    // twice.
    Serve<PurchaseItemResult>(
        "PurchaseItem", "",
        Once<PurchaseItemResult>("PurchaseItem", request.RequestId,
                                 [this, request]() { return DoPurchase(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// Checks everything that can be decided from content before the transaction opens, then takes the
// price and grants the item inside it. The player is charged and receives the item, or neither
// happens.
PurchaseItemResult LocalBackendService::DoPurchase(const PurchaseItemRequest& request) {
    const std::string player = RequireLogin();
    const CatalogContent& catalog = RequireCatalog(request.CatalogVersion);
    const StoreContent* store = content_->Store(catalog.CatalogVersion, request.StoreId);
    if (store == nullptr) {
        Refuse(PlayFabErrorCode::StoreNotFound,
               fmt::format("The store '{}' does not exist", request.StoreId));
    }
    const StoreItem* offer = store->Find(request.ItemId);
    const CatalogItem* item = catalog.Find(request.ItemId);
    // The item must be both offered by the store and defined in the catalog: the store gives the
    // price, the catalog the definition to grant.
    if (offer == nullptr || item == nullptr) {
        Refuse(PlayFabErrorCode::ItemNotFound,
               fmt::format("The store '{}' does not sell '{}'", request.StoreId, request.ItemId));
    }
    if (content_->FindCurrency(request.VirtualCurrency) == nullptr) {
        Refuse(PlayFabErrorCode::InvalidVirtualCurrency,
               fmt::format("The currency '{}' does not exist", request.VirtualCurrency));
    }
    const auto price = FindAmount(offer->VirtualCurrencyPrices, request.VirtualCurrency);
    // The client states the price it saw, and a mismatch refuses the purchase instead of charging
    // a different sum. Negative values are tested first, because -1 cast to unsigned would become
    // 4,294,967,295.
    if (!price || request.Price < 0 || static_cast<std::uint32_t>(request.Price) != *price) {
        Refuse(PlayFabErrorCode::WrongPrice,
               fmt::format("'{}' does not cost {} {} in store '{}'", request.ItemId, request.Price,
                           request.VirtualCurrency, request.StoreId));
    }
    BackendDatabase& db = *database_;
    auto transaction = db.Begin();
    // Read inside the transaction that also writes the new balance. A currency the player has no
    // row for counts as 0.
    const std::int64_t balance = db.Balance(player, request.VirtualCurrency).value_or(0);
    if (balance < std::int64_t{*price}) {
        Refuse(
            PlayFabErrorCode::InsufficientFunds,
            fmt::format("{} {} is needed, {} is held", *price, request.VirtualCurrency, balance));
    }
    // The debit is written before the grant because a bundle may pay out the same currency. With
    // 100 held, a price of 30 and 10 inside the bundle, the balance goes to 70 and then 80.
    // Writing the debit afterwards from the old balance would leave 70 and lose the 10.
    db.SetBalance(player, request.VirtualCurrency, static_cast<int>(balance - *price));
    Granter granter(db, *content_, catalog, player);
    granter.Grant(*item, request.VirtualCurrency, *price);
    transaction.Commit();
    return PurchaseItemResult{granter.Granted()};
}

// ---- inventory ------------------------------------------------------------------

void LocalBackendService::ConsumeItem(const ConsumeItemRequest& request,
                                      ResultCallback<ConsumeItemResult> onSuccess,
                                      ErrorCallback onError) {
    Serve<ConsumeItemResult>(
        "ConsumeItem", "",
        Once<ConsumeItemResult>("ConsumeItem", request.RequestId,
                                [this, request]() { return DoConsume(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// Takes uses from one instance and removes the instance with its last use. The request is refused
// as a whole when too few uses are left; no partial amount is taken.
ConsumeItemResult LocalBackendService::DoConsume(const ConsumeItemRequest& request) {
    const std::string player = RequireLogin();
    if (request.ConsumeCount < 1) {
        Refuse(PlayFabErrorCode::InvalidParams, "ConsumeCount must be at least 1");
    }
    BackendDatabase& db = *database_;
    auto transaction = db.Begin();
    const auto held = db.FindInstance(player, request.ItemInstanceId);
    if (!held) {
        Refuse(PlayFabErrorCode::ItemNotOwned,
               fmt::format("No item instance '{}' is owned", request.ItemInstanceId));
    }
    // An instance without a use count is not consumable and is refused like one that has run out,
    // with 0 in the message.
    if (!held->RemainingUses || *held->RemainingUses < request.ConsumeCount) {
        Refuse(PlayFabErrorCode::NoRemainingUses,
               fmt::format("'{}' has {} uses left", held->ItemId, held->RemainingUses.value_or(0)));
    }
    const int left = *held->RemainingUses - request.ConsumeCount;
    // With 3 uses held, consuming 3 leaves 0 and deletes the instance, while consuming 2 keeps it
    // with 1. The answer reports the remainder in both cases.
    if (left == 0) {
        db.DeleteInstance(player, request.ItemInstanceId);
    } else {
        db.SetRemainingUses(player, request.ItemInstanceId, left);
    }
    transaction.Commit();
    return ConsumeItemResult{request.ItemInstanceId, left};
}

void LocalBackendService::GetUserInventory(const GetUserInventoryRequest&,
                                           ResultCallback<GetUserInventoryResult> onSuccess,
                                           ErrorCallback onError) {
    Serve<GetUserInventoryResult>(
        "GetUserInventory", "",
        [this]() {
            const std::string player = RequireLogin();
            return GetUserInventoryResult{database_->Inventory(player),
                                          database_->Balances(player)};
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackendService::UnlockContainerItem(const UnlockContainerItemRequest& request,
                                              ResultCallback<UnlockContainerItemResult> onSuccess,
                                              ErrorCallback onError) {
    Serve<UnlockContainerItemResult>(
        "UnlockContainerItem", "",
        Once<UnlockContainerItemResult>("UnlockContainerItem", request.RequestId,
                                        [this, request]() { return DoUnlock(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// Opens the container found by its catalog id, not by an instance id from the client. Container
// and key are used up and the contents granted in one transaction, so a content error costs the
// player nothing.
UnlockContainerItemResult LocalBackendService::DoUnlock(const UnlockContainerItemRequest& request) {
    const std::string player = RequireLogin();
    const CatalogContent& catalog = RequireCatalog(request.CatalogVersion);
    const CatalogItem* item = catalog.Find(request.ContainerItemId);
    if (item == nullptr) {
        Refuse(PlayFabErrorCode::ItemNotFound,
               fmt::format("The item '{}' does not exist", request.ContainerItemId));
    }
    if (!item->Container) {
        Refuse(PlayFabErrorCode::NotAContainer,
               fmt::format("'{}' is not a container", request.ContainerItemId));
    }
    BackendDatabase& db = *database_;
    auto transaction = db.Begin();
    const auto container = db.FirstInstanceOf(player, request.ContainerItemId);
    if (!container) {
        Refuse(PlayFabErrorCode::ItemNotOwned,
               fmt::format("No '{}' is owned", request.ContainerItemId));
    }
    // An instance without a use count, or with its last use, is deleted; one with more loses a
    // single use. The new count comes from the instance passed in, so it must have been read after
    // any earlier change to the same row.
    auto consume = [&db, &player](const ItemInstance& instance) {
        if (instance.RemainingUses && *instance.RemainingUses > 1) {
            db.SetRemainingUses(player, instance.ItemInstanceId, *instance.RemainingUses - 1);
        } else {
            db.DeleteInstance(player, instance.ItemInstanceId);
        }
    };
    UnlockContainerItemResult result;
    result.UnlockedItemInstanceId = container->ItemInstanceId;
    // A container without a key id opens freely, and the answer then leaves the key's instance id
    // unset.
    if (item->Container->KeyItemId) {
        const auto key = db.FirstInstanceOf(player, *item->Container->KeyItemId);
        if (!key) {
            Refuse(PlayFabErrorCode::ItemNotOwned,
                   fmt::format("'{}' needs its key '{}'", request.ContainerItemId,
                               *item->Container->KeyItemId));
        }
        result.UnlockedWithItemInstanceId = key->ItemInstanceId;
        consume(*key);
    }
    // Used up before the contents are granted, because the contents may add to the same stack. If
    // 2 keys are held and the container holds another, the count goes to 1 and then 2. Using the
    // key up afterwards, from the count read earlier, would write 1.
    consume(*container);
    Granter granter(db, *content_, catalog, player);
    for (const auto& id : item->Container->ItemContents) {
        granter.Grant(granter.Lookup(id), "", 0);
    }
    for (const auto& table : item->Container->ResultTableContents) {
        // Each table is rolled once per opening, and the rolled item passes through Grant like a
        // fixed one, so it may itself be a bundle.
        granter.Grant(granter.Lookup(granter.Roll(table)), "", 0);
    }
    for (const auto& [code, amount] : item->Container->VirtualCurrencyContents) {
        granter.AddCurrency(code, CheckedAmount(amount));
    }
    transaction.Commit();
    result.GrantedItems = granter.Granted();
    // The totals come from the granter, so they include currencies paid out by bundles inside the
    // container as well as the container's own. The lower limit of 0 keeps a negative total from
    // becoming a huge unsigned number.
    for (const auto& [code, amount] : granter.Currencies()) {
        result.VirtualCurrency[code] = static_cast<std::uint32_t>(std::max(amount, 0));
    }
    return result;
}

// ---- data -------------------------------------------------------------------------

void LocalBackendService::GetTitleData(const GetTitleDataRequest& request,
                                       ResultCallback<GetTitleDataResult> onSuccess,
                                       ErrorCallback onError) {
    Serve<GetTitleDataResult>(
        "GetTitleData", "",
        [this, request]() {
            // Title data is the same for all players, yet a login is still required before it can
            // be read.
            RequireLogin();
            GetTitleDataResult result;
            for (const auto& [key, value] : content_->TitleData()) {
                if (request.Keys.empty() || std::find(request.Keys.begin(), request.Keys.end(),
                                                      key) != request.Keys.end()) {
                    result.Data.emplace(key, value);
                }
            }
            return result;
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackendService::GetUserData(const GetUserDataRequest& request,
                                      ResultCallback<GetUserDataResult> onSuccess,
                                      ErrorCallback onError) {
    Serve<GetUserDataResult>(
        "GetUserData", "",
        [this, request]() {
            const std::string player = RequireLogin();
            GetUserDataResult result;
            for (auto& [key, record] : database_->UserData(player)) {
                if (request.Keys.empty() || std::find(request.Keys.begin(), request.Keys.end(),
                                                      key) != request.Keys.end()) {
                    result.Data.emplace(key, std::move(record));
                }
            }
            // The version counts updates to the player's data as a whole, so it is returned even
            // when none of the requested keys exist.
            result.DataVersion = database_->DataVersion(player);
            return result;
        },
        std::move(onSuccess), std::move(onError));
}

void LocalBackendService::UpdateUserData(const UpdateUserDataRequest& request,
                                         ResultCallback<UpdateUserDataResult> onSuccess,
                                         ErrorCallback onError) {
    Serve<UpdateUserDataResult>(
        "UpdateUserData", "",
        Once<UpdateUserDataResult>("UpdateUserData", request.RequestId,
                                   [this, request]() { return DoUpdateUserData(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// All keys and values are checked before the transaction opens, so one bad key refuses the whole
// update and the other keys stay as they were.
UpdateUserDataResult LocalBackendService::DoUpdateUserData(const UpdateUserDataRequest& request) {
    const std::string player = RequireLogin();
    // Writes and removals share one limit: two values and one removal count as 3 keys. A key named
    // in both lists counts twice.
    const std::size_t keys = request.Data.size() + request.KeysToRemove.size();
    if (keys == 0 || keys > static_cast<std::size_t>(settings_.maxUserDataKeys)) {
        Refuse(PlayFabErrorCode::InvalidParams,
               fmt::format("An update writes or removes 1 to {} keys, not {}",
                           settings_.maxUserDataKeys, keys));
    }
    auto checkKey = [this](const std::string& key) {
        if (key.empty() || key.size() > settings_.maxUserDataKeyLength) {
            Refuse(PlayFabErrorCode::InvalidParams, "A user-data key is empty or too long");
        }
    };
    for (const auto& [key, value] : request.Data) {
        checkKey(key);
        if (value.size() > settings_.maxUserDataValueBytes) {
            Refuse(PlayFabErrorCode::InvalidParams,
                   fmt::format("The value of '{}' is longer than {} bytes", key,
                               settings_.maxUserDataValueBytes));
        }
    }
    for (const auto& key : request.KeysToRemove) {
        checkKey(key);
    }
    BackendDatabase& db = *database_;
    auto transaction = db.Begin();
    const auto now = Clock::now();
    for (const auto& [key, value] : request.Data) {
        db.SetUserData(player, key, value, now);
    }
    // Removals run after the writes, so a key that appears in both lists ends up removed.
    for (const auto& key : request.KeysToRemove) {
        db.RemoveUserData(player, key);
    }
    // The version rises by one per update, not per key: writing three keys at version 4 gives 5.
    // It is read inside the transaction so that it belongs to the data written with it.
    const std::uint32_t version = db.DataVersion(player) + 1;
    db.SetDataVersion(player, version);
    transaction.Commit();
    return UpdateUserDataResult{version};
}

void LocalBackendService::WritePlayerEvent(const WriteClientPlayerEventRequest& request,
                                           ResultCallback<WriteEventResponse> onSuccess,
                                           ErrorCallback onError) {
    Serve<WriteEventResponse>(
        "WritePlayerEvent", "",
        Once<WriteEventResponse>("WritePlayerEvent", request.RequestId,
                                 [this, request]() { return DoWriteEvent(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// A single insert needs no transaction of its own here. With a request id, Once still places it in
// the same transaction as the stored answer.
WriteEventResponse LocalBackendService::DoWriteEvent(const WriteClientPlayerEventRequest& request) {
    const std::string player = RequireLogin();
    if (!ValidEventName(request.EventName)) {
        Refuse(PlayFabErrorCode::InvalidEventName,
               "An event name is 1 to 64 letters, digits and underscores");
    }
    if (!request.Body.is_null() && !request.Body.is_object()) {
        Refuse(PlayFabErrorCode::InvalidParams, "An event body is an object");
    }
    // A missing body is stored as an empty object. The size limit applies to the serialised text,
    // which is also what gets stored, not to the form in which the client sent it.
    const std::string body = request.Body.is_null() ? "{}" : request.Body.dump();
    if (body.size() > settings_.maxEventBodyBytes) {
        Refuse(PlayFabErrorCode::InvalidParams,
               fmt::format("An event body is at most {} bytes", settings_.maxEventBodyBytes));
    }
    // Two ids joined give 32 hex digits. Once stores this id, so a repeated event returns the id
    // of the first one.
    WriteEventResponse response{NewId() + NewId()};
    database_->AddEvent(player, response.EventId, request.EventName, body,
                        request.Timestamp.value_or(Clock::now()));
    return response;
}

// ---- server scripts -----------------------------------------------------------

void LocalBackendService::ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                                             ResultCallback<ExecuteCloudScriptResult> onSuccess,
                                             ErrorCallback onError) {
    // The function's name serves as the alias, so failures can be injected and calls counted for
    // one script. Once receives the name as part of the call, from which RestoreFromCall puts it
    // back into a stored answer.
    Serve<ExecuteCloudScriptResult>(
        "ExecuteCloudScript", request.FunctionName,
        Once<ExecuteCloudScriptResult>("ExecuteCloudScript:" + request.FunctionName,
                                       request.RequestId,
                                       [this, request]() { return DoScript(request); }),
        std::move(onSuccess), std::move(onError), !request.RequestId.empty());
}

// Runs one of the known scripts. A script that refuses still produces a successful call whose
// result carries the error, while an unknown function name fails the call itself.
ExecuteCloudScriptResult LocalBackendService::DoScript(const ExecuteCloudScriptRequest& request) {
    RequireLogin();
    using Script = Json (LocalBackendService::*)(const Json&);
    // The names tested here are matched exactly, case included. Each script passes the same
    // spelling to the grant policy, so a renamed script also needs its entry in the policy
    // renamed.
    Script script = nullptr;
    if (request.FunctionName == "modifyCurrency") {
        script = &LocalBackendService::ModifyCurrency;
    } else if (request.FunctionName == "grantItems") {
        script = &LocalBackendService::GrantItems;
    } else if (request.FunctionName == "revokeItems") {
        script = &LocalBackendService::RevokeItems;
    } else {
        Refuse(PlayFabErrorCode::CloudScriptNotFound,
               fmt::format("No server script is named '{}'", request.FunctionName));
    }
    ExecuteCloudScriptResult result;
    result.FunctionName = request.FunctionName;
    // Declared outside the try block, so it is still open when a refusal is caught and ends when
    // this method returns. Other exceptions pass through uncommitted and reach Serve as failures.
    auto transaction = database_->Begin();
    try {
        result.FunctionResult = (this->*script)(request.FunctionParameter);
        transaction.Commit();
    } catch (const ScriptFailure& failure) {
        // The transaction rolls back: a refused script changes nothing.
        result.FunctionResult = nullptr;
        result.Error = failure.error;
        // The log line travels in the answer. Once stores the whole result, so repeating a refused
        // script under the same request id returns the same refusal and does not run it again.
        result.Logs.push_back(failure.error.Error + ": " + failure.error.Message);
        Log::Warning(fmt::format("{}script {} refused ({}): {}", kLogPrefix, request.FunctionName,
                                 failure.error.Error, failure.error.Message));
    }
    return result;
}

// Adds an amount to the session's player, or takes it when negative. The amount has to pass the
// service's own limit as well as the policy's bounds, so the narrower of the two decides.
Json LocalBackendService::ModifyCurrency(const Json& args) {
    // The order of these tests matters: args is const, and reading a key with [] is valid only
    // when the key exists, so contains comes before each read. An amount such as 5.0 is refused
    // because it is not stored as an integer.
    if (!args.is_object() || !args.contains("Currency") || !args["Currency"].is_string() ||
        !args.contains("Amount") || !args["Amount"].is_number_integer()) {
        ScriptRefuses("InvalidArguments", "modifyCurrency takes a Currency code and an Amount");
    }
    const std::string code = args["Currency"].get<std::string>();
    const std::int64_t amount = args["Amount"].get<std::int64_t>();
    if (content_->FindCurrency(code) == nullptr) {
        ScriptRefuses("InvalidVirtualCurrency", fmt::format("No currency is named '{}'", code));
    }
    if (amount > settings_.maxScriptAmount || amount < -settings_.maxScriptAmount) {
        ScriptRefuses("AmountOutOfBounds", fmt::format("An amount is at most {} either way, not {}",
                                                       settings_.maxScriptAmount, amount));
    }
    if (auto refusal = grantPolicy_.CheckCurrency("modifyCurrency", code, amount)) {
        ScriptRefuses("GrantNotAllowed", *refusal);
    }
    const std::int64_t balance = database_->Balance(session_, code).value_or(0);
    // Both sums are made in 64 bits. With 40 held, an amount of -50 gives -10 and is refused, and
    // the message turns the sign round to say that 50 cannot be taken from 40.
    if (balance + amount < 0) {
        ScriptRefuses("InsufficientFunds",
                      fmt::format("{} {} cannot be taken from {}", -amount, code, balance));
    }
    if (balance + amount > std::numeric_limits<int>::max()) {
        ScriptRefuses("AmountOutOfBounds", fmt::format("The balance of {} would overflow", code));
    }
    const int now = static_cast<int>(balance + amount);
    database_->SetBalance(session_, code, now);
    return Json{{"Currency", code}, {"Amount", amount}, {"Balance", now}};
}

// Grants the listed catalog items to the session's player at no price. The checks on arguments,
// items and policy come before the first write, so most refusals have nothing to undo.
Json LocalBackendService::GrantItems(const Json& args) {
    if (!args.is_object() || !args.contains("items") || !args["items"].is_array()) {
        ScriptRefuses("InvalidArguments", "grantItems takes a list of item ids");
    }
    // An absent or null catalog leaves the version empty, and the lookup below decides whether
    // that names a catalog.
    std::string version;
    if (auto it = args.find("catalog"); it != args.end() && !it->is_null()) {
        if (!it->is_string()) {
            ScriptRefuses("InvalidArguments", "catalog is a catalog version");
        }
        version = it->get<std::string>();
    }
    const CatalogContent* catalog = content_->Catalog(version);
    if (catalog == nullptr) {
        ScriptRefuses("CatalogNotFound", fmt::format("No catalog is named '{}'", version));
    }
    const Json& ids = args["items"];
    // Bounds the list before any lookup is made, so an oversized request costs little. The policy
    // may set a lower limit for the same list further down.
    if (ids.size() > static_cast<std::size_t>(settings_.maxScriptItems)) {
        ScriptRefuses("AmountOutOfBounds", fmt::format("At most {} items are granted at once",
                                                       settings_.maxScriptItems));
    }
    std::vector<const CatalogItem*> items;
    for (const auto& id : ids) {
        // An entry that is not text is treated like an unknown id. The message uses dump, which
        // can print any JSON value, so it works for both cases.
        const CatalogItem* item = id.is_string() ? catalog->Find(id.get<std::string>()) : nullptr;
        if (item == nullptr) {
            ScriptRefuses("ItemNotFound", fmt::format("The catalog has no item {}", id.dump()));
        }
        items.push_back(item);
    }
    std::vector<std::string> itemIds;
    for (const CatalogItem* item : items) {
        itemIds.push_back(item->ItemId);
    }
    if (auto refusal = grantPolicy_.CheckItems("grantItems", itemIds)) {
        ScriptRefuses("GrantNotAllowed", *refusal);
    }
    Granter granter(*database_, *content_, *catalog, session_);
    // One granter serves the whole list, so repeated consumables are merged into one reported
    // instance.
    for (const CatalogItem* item : items) {
        granter.Grant(*item, "", 0);
    }
    // The result can be shorter than the request: three entries of the same consumable give one
    // instance with the summed increase. It can also be longer, since the contents of bundles are
    // listed too.
    Json granted = Json::array();
    for (const auto& instance : granter.Granted()) {
        granted.push_back(ItemInstanceToJson(instance));
    }
    return Json{{"ItemGrantResults", std::move(granted)}};
}

// Takes items away by instance id. It works in two passes, first checking ownership and collecting
// the classes, then deleting, so a refusal is raised before the first deletion.
Json LocalBackendService::RevokeItems(const Json& args) {
    if (!args.is_object() || !args.contains("Items") || !args["Items"].is_array()) {
        ScriptRefuses("InvalidArguments", "revokeItems takes a list of item instance ids");
    }
    const Json& ids = args["Items"];
    if (ids.size() > static_cast<std::size_t>(settings_.maxScriptItems)) {
        ScriptRefuses("AmountOutOfBounds", fmt::format("At most {} items are revoked at once",
                                                       settings_.maxScriptItems));
    }
    std::vector<std::string> classes;
    for (const auto& id : ids) {
        // The lookup is made for the session's player, so an instance held by someone else is
        // reported as not owned.
        const auto held = id.is_string() ? database_->FindInstance(session_, id.get<std::string>())
                                         : std::nullopt;
        if (!held) {
            ScriptRefuses("ItemNotOwned", fmt::format("No item instance {} is owned", id.dump()));
        }
        classes.push_back(held->ItemClass);
    }
    // The policy judges classes, not ids, and the class is read from the stored instance instead
    // of being accepted from the client.
    if (auto refusal = grantPolicy_.CheckRevoke("revokeItems", classes)) {
        ScriptRefuses("GrantNotAllowed", *refusal);
    }
    Json revoked = Json::array();
    for (const auto& id : ids) {
        // The conversion cannot fail here, because the first pass refused each id that was not
        // text.
        database_->DeleteInstance(session_, id.get<std::string>());
        revoked.push_back(id);
    }
    return Json{{"RevokedItems", std::move(revoked)}};
}

}  // namespace platform::backend
