#include "backend_service/backend_sqlite.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <system_error>

#include "platform/io/log.h"

namespace platform::backend {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    statement_.reset(raw);
    Check(rc, "prepare");
}

void SqliteStatement::Check(int rc, const char* what) const {
    if (rc != SQLITE_OK) {
        throw SqliteError(fmt::format("SQLite {} failed: {}", what, sqlite3_errmsg(db_)));
    }
}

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

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

void SqliteDatabase::Closer::operator()(sqlite3* db) const {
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
    db_.reset(raw);
    if (rc != SQLITE_OK) {
        throw SqliteError(fmt::format("cannot open the service database {}: {}", path.string(),
                                      raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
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

SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) {
    db_.ExecuteScript("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!done_) {
        try {
            db_.ExecuteScript("ROLLBACK");
        } catch (const SqliteError& e) {
            Log::Error(e.what());
        }
    }
}

void SqliteTransaction::Commit() {
    db_.ExecuteScript("COMMIT");
    done_ = true;
}

}  // namespace platform::backend
