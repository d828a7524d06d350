/*
 * Wraps SQLite's C interface in owning C++ objects that turn its error codes into SqliteError. A
 * database object opens the file, keeps prepared statements by their SQL text and hands them out
 * reset; callers bind values, step through rows and read columns. Transactions take their begin
 * and commit statements from the same cache and roll back on destruction unless committed.
 * Write-ahead log commits can be reported to a hook, which then takes over the timing of
 * checkpoints.
 */
#include "backend_service/backend_sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "platform/io/log.h"

namespace platform::backend {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    // Owned before the check, so a throw leaks nothing. Only the first statement in the text is
    // compiled; anything after it is ignored.
    statement_.reset(raw);
    Check(rc, "prepare");
}

void SqliteStatement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) {
        throw SqliteError(fmt::format("SQLite {} failed: {}", what, sqlite3_errmsg(db_)));
    }
}

// Parameter indexes start at 1, while the column readers count from 0. SQLITE_TRANSIENT makes
// SQLite copy the text, so the caller's buffer may go away before the step.
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
    Check(sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(statement_.get(), index, value), "bind");
    return *this;
}

// No value binds SQL NULL, whereas an empty string stays empty text.
SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::string>& text) {
    if (text) {
        return Bind(index, std::string_view(*text));
    }
    Check(sqlite3_bind_null(statement_.get(), index), "bind");
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<int>& value) {
    if (value) {
        return Bind(index, std::int64_t{*value});
    }
    Check(sqlite3_bind_null(statement_.get(), index), "bind");
    return *this;
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw SqliteError(fmt::format("SQLite step failed: {}", sqlite3_errmsg(db_)));
}

void SqliteStatement::Run() {
    while (Step()) {
    }
}

// sqlite3_reset keeps the bound values, so they are cleared separately; a parameter left unbound
// in the next run is then NULL, not the previous run's value.
void SqliteStatement::Reset() {
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
}

// Equal SQL text shares one statement: asking for it again while its rows are still being read
// restarts it and drops its bindings.
SqliteStatement& SqliteDatabase::Cached(std::string_view sql) {
    auto it = cached_.find(sql);
    if (it == cached_.end()) {
        it = cached_.emplace(std::string(sql), SqliteStatement(db_.get(), sql)).first;
    }
    it->second.Reset();
    return it->second;
}

// NULL reads as an empty string. The text is fetched before its size because fetching may convert
// the value, and the size must be that of the converted text.
std::string SqliteStatement::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_.get(), column);
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

std::int64_t SqliteStatement::Int(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

// Ask before Text or Int: both hide NULL (Int gives 0), and a conversion leaves the reported type
// undefined.
bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
    // The v2 close waits for statements not yet finalized, so they may outlive this handle.
    sqlite3_close_v2(db);
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        throw SqliteError(fmt::format("cannot create the service folder {}: {}",
                                      path.parent_path().string(), error.message()));
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.string().c_str(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open can still return a handle, which has to be closed and holds the error message.
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        throw SqliteError(fmt::format("cannot open the service database {}: {}", path.string(),
                                      raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
    // Wait up to 2000 ms for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_.get(), 2000);
    // The accounts' credentials live here: only their owner may read them.
    namespace fs = std::filesystem;
    fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::replace, error);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    error);
    if (error) {
        Log::Warning(fmt::format("cannot restrict the service database {} to its owner: {}",
                                 path.string(), error.message()));
    }
}

void SqliteDatabase::ExecuteScript(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errmsg(db_.get());
        sqlite3_free(message);
        throw SqliteError("SQLite failed: " + text);
    }
}

void SqliteDatabase::SetWalHook(std::function<void(int frames)> hook) {
    // SQLite has one slot for this hook and its automatic checkpoint, so setting a hook turns the
    // latter off and CheckpointPassive must be called instead. SQLite keeps the raw this pointer,
    // so the object must stay at its address.
    walHook_ = std::move(hook);
    if (walHook_) {
        sqlite3_wal_hook(db_.get(), &SqliteDatabase::OnWalCommit, this);
    } else {
        // SQLite's default: a checkpoint after a commit that leaves 1000 frames.
        sqlite3_wal_autocheckpoint(db_.get(), 1000);
    }
}

int SqliteDatabase::OnWalCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int frames) {
    auto* database = static_cast<SqliteDatabase*>(self);
    if (database->walHook_) {
        database->walHook_(frames);
    }
    return SQLITE_OK;
}

int SqliteDatabase::CheckpointPassive() {
    int logFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                             &logFrames, nullptr);
    // Busy: another connection held what it needed; it is tried again later.
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
        throw SqliteError(fmt::format("SQLite checkpoint failed: {}", sqlite3_errmsg(db_.get())));
    }
    // This is the log's total frame count, not the number just copied back. SQLite reports -1 when
    // the database is not in WAL mode, which becomes 0.
    return std::max(logFrames, 0);
}

bool SqliteDatabase::InTransaction() const {
    return sqlite3_get_autocommit(db_.get()) == 0;
}

// Inside another transaction a savepoint stands in, so that a call that
// opens its own can run inside a caller's and still roll back on its own.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db), nested_(db.InTransaction()) {
    // Every call opens one: prepared once, not parsed each time.
    auto& begin = db_.Cached(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
    // BEGIN IMMEDIATE takes the write lock now, so contention shows up before any work is done. If
    // it throws, the destructor does not run and nothing is rolled back.
    begin.Run();
    begin.Reset();
}

SqliteTransaction::~SqliteTransaction() {
    if (!done_) {
        try {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE must
            // follow. With equal names SQLite picks the innermost.
            db_.ExecuteScript(nested_ ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
        } catch (const SqliteError& e) {
            Log::Error(e.what());
        }
    }
}

void SqliteTransaction::Commit() {
    auto& commit = db_.Cached(nested_ ? "RELEASE nested" : "COMMIT");
    commit.Run();
    commit.Reset();
    // Set last: if the commit throws, the destructor still rolls back.
    done_ = true;
}

}  // namespace platform::backend
