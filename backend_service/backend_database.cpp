/*
 * Maps the service's account state onto SQLite tables through one connection, turning rows into
 * records and records into bound statements. Lookups by player and key give an empty optional when
 * no row matches, while the writers take ready-made values and do no game arithmetic of their own.
 * Methods here open no transaction, so a caller that needs several of them to succeed or fail
 * together wraps them in Begin(). Times travel as UTC text, except for applied requests, whose
 * time is a sortable integer. Commits feed a write-ahead log that a separate checkpointer normally
 * folds back into the main file.
 */
#include "backend_service/backend_database.h"

#include "platform/io/json.h"
#include "platform/io/log.h"

namespace platform::backend {

namespace {

// Runs on every open: foreign_keys and synchronous belong to the connection, not the file, so they
// must be set again each time. IF NOT EXISTS leaves existing tables untouched, which means that a
// column added here does not reach a file created earlier. With WAL and synchronous NORMAL a
// commit normally waits for no disk sync; a power cut may lose the latest commits but leaves the
// file consistent. The seq columns record arrival order. Applied_requests has no rowid, so a row
// lives directly in its primary-key tree and an insert touches one tree instead of two.
constexpr const char* kSchema = R"sql(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA foreign_keys = ON;
CREATE TABLE IF NOT EXISTS accounts (
    playfab_id TEXT PRIMARY KEY,
    custom_id TEXT NOT NULL UNIQUE,
    created TEXT NOT NULL,
    last_login TEXT,
    data_version INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS currencies (
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    code TEXT NOT NULL,
    balance INTEGER NOT NULL,
    PRIMARY KEY (playfab_id, code)
);
CREATE TABLE IF NOT EXISTS items (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    instance_id TEXT NOT NULL UNIQUE,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    item_id TEXT NOT NULL,
    item_class TEXT NOT NULL,
    catalog_version TEXT NOT NULL,
    display_name TEXT NOT NULL,
    purchase_date TEXT,
    remaining_uses INTEGER,
    bundle_contents TEXT,
    bundle_parent TEXT,
    unit_currency TEXT NOT NULL,
    unit_price INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS items_by_player ON items (playfab_id, item_id);
CREATE TABLE IF NOT EXISTS user_data (
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    last_updated TEXT NOT NULL,
    PRIMARY KEY (playfab_id, key)
);
CREATE TABLE IF NOT EXISTS events (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    event_id TEXT NOT NULL,
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    timestamp TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS applied_requests (
    playfab_id TEXT NOT NULL REFERENCES accounts(playfab_id),
    request_id TEXT NOT NULL,
    call TEXT NOT NULL,
    answer TEXT NOT NULL,
    applied INTEGER NOT NULL,
    PRIMARY KEY (playfab_id, request_id)
) WITHOUT ROWID;
)sql";

std::string FormatTime(BackendDatabase::TimePoint t) {
    return json::FormatUtc({t});
}

// Text that does not parse gives the clock's epoch instead of an error, so one bad timestamp does
// not stop a whole row from loading.
BackendDatabase::TimePoint ParseTime(const std::string& text) {
    if (auto parsed = json::ParseUtc(text)) {
        return parsed->value;
    }
    return {};
}

// The order is a contract with ReadItem, which reads by position: instance_id is 0 and unit_price
// is 10. A new column belongs at the end, or the positions there must shift too.
constexpr const char* kItemColumns =
    "instance_id, item_id, item_class, catalog_version, display_name, purchase_date, "
    "remaining_uses, bundle_contents, bundle_parent, unit_currency, unit_price";

// Expects a row selected with kItemColumns and already stepped onto. SQL NULL becomes an unset
// optional, which keeps "no limit on uses recorded" apart from a stored 0.
ItemInstance ReadItem(const SqliteStatement& row) {
    ItemInstance item;
    item.ItemInstanceId = row.Text(0);
    item.ItemId = row.Text(1);
    item.ItemClass = row.Text(2);
    item.CatalogVersion = row.Text(3);
    item.DisplayName = row.Text(4);
    if (!row.IsNull(5)) {
        item.PurchaseDate = ParseTime(row.Text(5));
    }
    if (!row.IsNull(6)) {
        item.RemainingUses = static_cast<int>(row.Int(6));
    }
    if (!row.IsNull(7)) {
        std::vector<std::string> contents;
        // The false argument turns off parse exceptions: malformed text yields a discarded value,
        // which is not an array, so the item loads with an empty list. Non-string elements are
        // skipped, so ["a",1,"b"] gives a and b.
        const Json parsed = Json::parse(row.Text(7), nullptr, false);
        if (parsed.is_array()) {
            for (const auto& id : parsed) {
                if (id.is_string()) {
                    contents.push_back(id.get<std::string>());
                }
            }
        }
        // Set even when the list is empty, so an empty bundle stays distinct from an item whose
        // column is NULL.
        item.BundleContents = std::move(contents);
    }
    if (!row.IsNull(8)) {
        item.BundleParent = row.Text(8);
    }
    item.UnitCurrency = row.Text(9);
    item.UnitPrice = static_cast<std::uint32_t>(row.Int(10));
    return item;
}

}  // namespace

// The order matters: the script first creates the tables and switches the file to WAL, then the
// checkpointer starts on the same path, and the hook that uses it is installed last.
BackendDatabase::BackendDatabase(const std::filesystem::path& path) : db_(path) {
    db_.ExecuteScript(kSchema);
    // Each commit that records a request id writes a page of its own to the
    // log besides the call's: a checkpoint on the calls' thread would make
    // every few hundredth call wait for two disk syncs.
    checkpointer_ = std::make_unique<BackendCheckpointer>(path);
    // Called after a commit with the number of frames now in the log. When Committed returns false
    // there is nothing to do here; when it returns true this connection runs the checkpoint
    // itself. Passive mode copies what it can without waiting for other readers or writers.
    db_.SetWalHook([this](int frames) {
        if (!checkpointer_->Committed(frames)) {
            return;
        }
        // Inside SQLite's callback: nothing may be thrown through it.
        try {
            db_.CheckpointPassive();
        } catch (const SqliteError& e) {
            // A failed checkpoint loses nothing: the commit already stands in the log, and a later
            // checkpoint can pick it up.
            Log::Warning(std::string("[BackendService] ") + e.what());
        }
    });
}

BackendDatabase::~BackendDatabase() {
    // The hook dereferences checkpointer_, so it has to be gone before the checkpointer is.
    db_.SetWalHook(nullptr);
    checkpointer_.reset();
    // The calls' connection closes last and checkpoints the rest of the log.
}

// Shared by both lookups. The statement must have a single placeholder and select playfab_id,
// custom_id, created and last_login in that order, since the columns are read by position.
std::optional<AccountRecord> BackendDatabase::FindAccount(const char* sql, std::string_view key) {
    auto q = db_.Prepare(sql);
    q.Bind(1, key);
    if (!q.Step()) {
        return std::nullopt;
    }
    AccountRecord account;
    account.PlayFabId = q.Text(0);
    account.CustomId = q.Text(1);
    account.Created = ParseTime(q.Text(2));
    // NULL until SetLastLogin first runs, which marks an account that was created but has not
    // logged in.
    if (!q.IsNull(3)) {
        account.LastLogin = ParseTime(q.Text(3));
    }
    return account;
}

std::optional<AccountRecord> BackendDatabase::FindByCustomId(std::string_view customId) {
    return FindAccount(
        "SELECT playfab_id, custom_id, created, last_login FROM accounts WHERE custom_id = ?",
        customId);
}

std::optional<AccountRecord> BackendDatabase::FindByPlayFabId(std::string_view playFabId) {
    return FindAccount(
        "SELECT playfab_id, custom_id, created, last_login FROM accounts WHERE playfab_id = ?",
        playFabId);
}

// LastLogin is not written even if the record carries one, and data_version starts at its default
// of 0. A second account with the same playfab_id or custom_id violates a table constraint.
void BackendDatabase::CreateAccount(const AccountRecord& account) {
    db_.Prepare("INSERT INTO accounts (playfab_id, custom_id, created) VALUES (?, ?, ?)")
        .Bind(1, account.PlayFabId)
        .Bind(2, account.CustomId)
        .Bind(3, FormatTime(account.Created))
        .Run();
}

void BackendDatabase::SetLastLogin(std::string_view playFabId, TimePoint when) {
    db_.Prepare("UPDATE accounts SET last_login = ? WHERE playfab_id = ?")
        .Bind(1, FormatTime(when))
        .Bind(2, playFabId)
        .Run();
}

std::map<std::string, int> BackendDatabase::Balances(std::string_view playFabId) {
    std::map<std::string, int> out;
    auto q = db_.Prepare("SELECT code, balance FROM currencies WHERE playfab_id = ?");
    q.Bind(1, playFabId);
    while (q.Step()) {
        out[q.Text(0)] = static_cast<int>(q.Int(1));
    }
    return out;
}

// An empty result means that no row exists for this currency, which differs from a balance of 0.
std::optional<int> BackendDatabase::Balance(std::string_view playFabId, std::string_view code) {
    auto q = db_.Prepare("SELECT balance FROM currencies WHERE playfab_id = ? AND code = ?");
    q.Bind(1, playFabId).Bind(2, code);
    if (!q.Step()) {
        return std::nullopt;
    }
    return static_cast<int>(q.Int(0));
}

// Stores an absolute amount, not a change: setting 50 twice leaves 50. A caller that adds or
// subtracts reads the balance first, and both steps belong in one transaction.
void BackendDatabase::SetBalance(std::string_view playFabId, std::string_view code, int balance) {
    db_.Prepare(
           "INSERT INTO currencies (playfab_id, code, balance) VALUES (?, ?, ?) "
           "ON CONFLICT (playfab_id, code) DO UPDATE SET balance = excluded.balance")
        .Bind(1, playFabId)
        .Bind(2, code)
        .Bind(3, balance)
        .Run();
}

std::vector<ItemInstance> BackendDatabase::Inventory(std::string_view playFabId) {
    std::vector<ItemInstance> out;
    auto q = db_.Prepare(std::string("SELECT ") + kItemColumns +
                         " FROM items WHERE playfab_id = ? ORDER BY seq");
    q.Bind(1, playFabId);
    while (q.Step()) {
        out.push_back(ReadItem(q));
    }
    return out;
}

std::optional<ItemInstance> BackendDatabase::FindInstance(std::string_view playFabId,
                                                          std::string_view instanceId) {
    auto q = db_.Prepare(std::string("SELECT ") + kItemColumns +
                         " FROM items WHERE playfab_id = ? AND instance_id = ?");
    q.Bind(1, playFabId).Bind(2, instanceId);
    if (!q.Step()) {
        return std::nullopt;
    }
    return ReadItem(q);
}

// With instances at seq 4 and 9 this returns the one at 4. The items_by_player index covers both
// conditions, and its entries for one item are already in seq order.
std::optional<ItemInstance> BackendDatabase::FirstInstanceOf(std::string_view playFabId,
                                                             std::string_view itemId) {
    auto q = db_.Prepare(std::string("SELECT ") + kItemColumns +
                         " FROM items WHERE playfab_id = ? AND item_id = ? ORDER BY seq LIMIT 1");
    q.Bind(1, playFabId).Bind(2, itemId);
    if (!q.Step()) {
        return std::nullopt;
    }
    return ReadItem(q);
}

// Mirrors ReadItem: unset optionals are bound as NULL, and bundle contents become a JSON array of
// strings. The row takes the next seq, so it goes to the end of the player's inventory.
void BackendDatabase::InsertInstance(std::string_view playFabId, const ItemInstance& item) {
    std::optional<std::string> contents;
    if (item.BundleContents) {
        contents = Json(*item.BundleContents).dump();
    }
    std::optional<std::string> purchased;
    if (item.PurchaseDate) {
        purchased = FormatTime(*item.PurchaseDate);
    }
    db_.Prepare(
           "INSERT INTO items (instance_id, playfab_id, item_id, item_class, catalog_version, "
           "display_name, purchase_date, remaining_uses, bundle_contents, bundle_parent, "
           "unit_currency, unit_price) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, item.ItemInstanceId)
        .Bind(2, playFabId)
        .Bind(3, item.ItemId)
        .Bind(4, item.ItemClass)
        .Bind(5, item.CatalogVersion)
        .Bind(6, item.DisplayName)
        .Bind(7, purchased)
        .Bind(8, item.RemainingUses)
        .Bind(9, contents)
        .Bind(10, item.BundleParent)
        .Bind(11, item.UnitCurrency)
        .Bind(12, std::int64_t{item.UnitPrice})
        .Run();
}

// A count of 0 keeps the row; removing a used-up item takes a separate DeleteInstance. Matching on
// the player as well means that another player's instance id changes nothing.
void BackendDatabase::SetRemainingUses(std::string_view playFabId, std::string_view instanceId,
                                       int uses) {
    db_.Prepare("UPDATE items SET remaining_uses = ? WHERE playfab_id = ? AND instance_id = ?")
        .Bind(1, uses)
        .Bind(2, playFabId)
        .Bind(3, instanceId)
        .Run();
}

void BackendDatabase::DeleteInstance(std::string_view playFabId, std::string_view instanceId) {
    db_.Prepare("DELETE FROM items WHERE playfab_id = ? AND instance_id = ?")
        .Bind(1, playFabId)
        .Bind(2, instanceId)
        .Run();
}

std::map<std::string, UserDataRecord> BackendDatabase::UserData(std::string_view playFabId) {
    std::map<std::string, UserDataRecord> out;
    auto q = db_.Prepare("SELECT key, value, last_updated FROM user_data WHERE playfab_id = ?");
    q.Bind(1, playFabId);
    while (q.Step()) {
        out[q.Text(0)] = UserDataRecord{q.Text(1), ParseTime(q.Text(2))};
    }
    return out;
}

// Replaces the value and time of an existing key. It leaves the account's data_version alone,
// which the caller advances through SetDataVersion.
void BackendDatabase::SetUserData(std::string_view playFabId, std::string_view key,
                                  std::string_view value, TimePoint when) {
    db_.Prepare(
           "INSERT INTO user_data (playfab_id, key, value, last_updated) VALUES (?, ?, ?, ?) "
           "ON CONFLICT (playfab_id, key) DO UPDATE SET value = excluded.value, "
           "last_updated = excluded.last_updated")
        .Bind(1, playFabId)
        .Bind(2, key)
        .Bind(3, value)
        .Bind(4, FormatTime(when))
        .Run();
}

void BackendDatabase::RemoveUserData(std::string_view playFabId, std::string_view key) {
    db_.Prepare("DELETE FROM user_data WHERE playfab_id = ? AND key = ?")
        .Bind(1, playFabId)
        .Bind(2, key)
        .Run();
}

// An unknown account gives 0, the same as a new one.
std::uint32_t BackendDatabase::DataVersion(std::string_view playFabId) {
    auto q = db_.Prepare("SELECT data_version FROM accounts WHERE playfab_id = ?");
    q.Bind(1, playFabId);
    return q.Step() ? static_cast<std::uint32_t>(q.Int(0)) : 0;
}

void BackendDatabase::SetDataVersion(std::string_view playFabId, std::uint32_t version) {
    db_.Prepare("UPDATE accounts SET data_version = ? WHERE playfab_id = ?")
        .Bind(1, std::int64_t{version})
        .Bind(2, playFabId)
        .Run();
}

void BackendDatabase::AddEvent(std::string_view playFabId, std::string_view eventId,
                               std::string_view name, std::string_view body, TimePoint when) {
    db_.Prepare(
           "INSERT INTO events (event_id, playfab_id, name, body, timestamp) "
           "VALUES (?, ?, ?, ?, ?)")
        .Bind(1, eventId)
        .Bind(2, playFabId)
        .Bind(3, name)
        .Bind(4, body)
        .Bind(5, FormatTime(when))
        .Run();
}

int BackendDatabase::EventCount(std::string_view playFabId, std::string_view name) {
    auto q = db_.Prepare("SELECT COUNT(*) FROM events WHERE playfab_id = ? AND name = ?");
    q.Bind(1, playFabId).Bind(2, name);
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

std::optional<AppliedRequest> BackendDatabase::FindApplied(std::string_view playFabId,
                                                           std::string_view requestId) {
    // The cached statement is shared between calls, so this is a reference, and the statement
    // outlives the method.
    auto& q = db_.Cached(
        "SELECT call, answer FROM applied_requests WHERE playfab_id = ? AND request_id = ?");
    q.Bind(1, playFabId).Bind(2, requestId);
    std::optional<AppliedRequest> found;
    if (q.Step()) {
        found = AppliedRequest{q.Text(0), q.Text(1)};
    }
    // The strings are copied into found by now. Without the reset the statement would stay open on
    // its row, holding a read snapshot that keeps checkpoints from finishing.
    q.Reset();
    return found;
}

// A plain INSERT: repeating a request id for the same player violates the primary key instead of
// replacing the first answer, so FindApplied comes first. Recording in the same transaction as the
// call's own changes keeps the two from diverging.
void BackendDatabase::RecordApplied(std::string_view playFabId, std::string_view requestId,
                                    std::string_view call, std::string_view answer,
                                    TimePoint when) {
    auto& q = db_.Cached(
        "INSERT INTO applied_requests (playfab_id, request_id, call, answer, applied) "
        "VALUES (?, ?, ?, ?, ?)");
    // The time is stored as whole microseconds since the epoch, so 1.5 seconds becomes 1500000.
    // AppliedRequests and ForgetAppliedBeyond sort by this number.
    q.Bind(1, playFabId)
        .Bind(2, requestId)
        .Bind(3, call)
        .Bind(4, answer)
        .Bind(5, static_cast<std::int64_t>(
                     std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch())
                         .count()))
        .Run();
    q.Reset();
}

std::vector<AppliedRequest> BackendDatabase::AppliedRequests(std::string_view playFabId) {
    auto q = db_.Prepare(
        "SELECT call, answer FROM applied_requests WHERE playfab_id = ? ORDER BY applied");
    q.Bind(1, playFabId);
    std::vector<AppliedRequest> out;
    while (q.Step()) {
        out.push_back({q.Text(0), q.Text(1)});
    }
    return out;
}

int BackendDatabase::AppliedCount(std::string_view playFabId) {
    auto q = db_.Prepare("SELECT COUNT(*) FROM applied_requests WHERE playfab_id = ?");
    q.Bind(1, playFabId);
    return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

// The inner query picks the newest ids and the outer one deletes the player's others. With times
// 10, 20 and 30 and keep 2, it retains 30 and 20 and deletes 10. The player is bound twice because
// request ids are unique only within one player. A keep of 0 deletes all of the player's rows,
// while SQLite reads a negative limit as no limit, so nothing is deleted.
void BackendDatabase::ForgetAppliedBeyond(std::string_view playFabId, int keep) {
    db_.Prepare(
           "DELETE FROM applied_requests WHERE playfab_id = ? AND request_id NOT IN "
           "(SELECT request_id FROM applied_requests WHERE playfab_id = ? "
           "ORDER BY applied DESC LIMIT ?)")
        .Bind(1, playFabId)
        .Bind(2, playFabId)
        .Bind(3, keep)
        .Run();
}

}  // namespace platform::backend
