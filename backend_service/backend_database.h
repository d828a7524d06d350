#pragma once
// The local back-end service's accounts, kept in a SQLite file: players by
// custom id, their currency balances, item instances, user data and player
// events. Every value is bound as a statement parameter.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client/backend_client.h"
#include "backend_service/backend_checkpointer.h"
#include "backend_service/backend_sqlite.h"

namespace platform::backend {

struct AccountRecord {
    std::string PlayFabId;
    std::string CustomId;
    std::chrono::system_clock::time_point Created{};
    std::optional<std::chrono::system_clock::time_point> LastLogin;
};

// A state-changing call that was applied under a client's request id, with
// the answer it gave (as JSON text).
struct AppliedRequest {
    std::string Call;
    std::string Answer;
};

class BackendDatabase {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Opens or creates the file and its tables. Throws SqliteError.
    explicit BackendDatabase(const std::filesystem::path& path);
    ~BackendDatabase();
    BackendDatabase(const BackendDatabase&) = delete;
    BackendDatabase& operator=(const BackendDatabase&) = delete;

    SqliteTransaction Begin() { return SqliteTransaction(db_); }

    std::optional<AccountRecord> FindByCustomId(std::string_view customId);
    std::optional<AccountRecord> FindByPlayFabId(std::string_view playFabId);
    void CreateAccount(const AccountRecord& account);
    void SetLastLogin(std::string_view playFabId, TimePoint when);

    std::map<std::string, int> Balances(std::string_view playFabId);
    std::optional<int> Balance(std::string_view playFabId, std::string_view code);
    void SetBalance(std::string_view playFabId, std::string_view code, int balance);

    // In the order the items arrived.
    std::vector<ItemInstance> Inventory(std::string_view playFabId);
    std::optional<ItemInstance> FindInstance(std::string_view playFabId,
                                             std::string_view instanceId);
    // The oldest instance of the item.
    std::optional<ItemInstance> FirstInstanceOf(std::string_view playFabId,
                                                std::string_view itemId);
    void InsertInstance(std::string_view playFabId, const ItemInstance& item);
    void SetRemainingUses(std::string_view playFabId, std::string_view instanceId, int uses);
    void DeleteInstance(std::string_view playFabId, std::string_view instanceId);

    std::map<std::string, UserDataRecord> UserData(std::string_view playFabId);
    void SetUserData(std::string_view playFabId, std::string_view key, std::string_view value,
                     TimePoint when);
    void RemoveUserData(std::string_view playFabId, std::string_view key);
    std::uint32_t DataVersion(std::string_view playFabId);
    void SetDataVersion(std::string_view playFabId, std::uint32_t version);

    void AddEvent(std::string_view playFabId, std::string_view eventId, std::string_view name,
                  std::string_view body, TimePoint when);
    int EventCount(std::string_view playFabId, std::string_view name);

    std::optional<AppliedRequest> FindApplied(std::string_view playFabId,
                                              std::string_view requestId);
    void RecordApplied(std::string_view playFabId, std::string_view requestId,
                       std::string_view call, std::string_view answer, TimePoint when);
    int AppliedCount(std::string_view playFabId);
    // In the order they were applied.
    std::vector<AppliedRequest> AppliedRequests(std::string_view playFabId);
    // Keeps the account's newest `keep` request ids: a retry comes within
    // seconds, not after thousands of later calls.
    void ForgetAppliedBeyond(std::string_view playFabId, int keep);

private:
    std::optional<AccountRecord> FindAccount(const char* sql, std::string_view key);

    SqliteDatabase db_;
    // Checkpoints off the calls' thread; gone before db_ closes.
    std::unique_ptr<BackendCheckpointer> checkpointer_;
};

}  // namespace platform::backend
