#pragma once
// A thin RAII layer over SQLite for the local back-end service. Statements are
// prepared from fixed SQL texts; every value from outside is bound as a
// parameter, never spliced into the text.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::backend {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);
    SqliteStatement(SqliteStatement&&) noexcept = default;
    SqliteStatement& operator=(SqliteStatement&&) noexcept = default;

    // Parameters count from 1, as in the SQL text's "?" order.
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& Bind(int index, const std::string& text) {
        return Bind(index, std::string_view(text));
    }
    SqliteStatement& Bind(int index, const char* text) {
        return Bind(index, std::string_view(text));
    }
    SqliteStatement& Bind(int index, std::int64_t value);
    SqliteStatement& Bind(int index, int value) { return Bind(index, std::int64_t{value}); }
    SqliteStatement& Bind(int index, const std::optional<std::string>& text);
    SqliteStatement& Bind(int index, const std::optional<int>& value);

    // True when a row is ready; false when the statement has finished.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Ready to bind and run again, with no values bound.
    void Reset();

    std::string Text(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    void Check(int rc, const char* what) const;

    sqlite3* db_ = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

class SqliteDatabase {
public:
    // Creates the file and its folder when missing. Throws SqliteError.
    explicit SqliteDatabase(const std::filesystem::path& path);
    // The write-ahead-log hook points at this object.
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // For fixed schema texts only; several statements may follow each other.
    void ExecuteScript(const char* sql);
    SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_.get(), sql); }
    // The same statement, prepared once and reset at every use, for the
    // statements every call runs. Not for use while another use of it runs.
    SqliteStatement& Cached(std::string_view sql);
    bool InTransaction() const;

    // Runs after every commit with the number of frames in the write-ahead
    // log, in place of SQLite's own checkpoint after a commit; an empty hook
    // gives that back.
    void SetWalHook(std::function<void(int frames)> hook);
    // Copies the write-ahead log into the database file, waiting for no
    // reader or writer: what it can, all when nothing else runs, and then
    // the next writer starts the log from its beginning. Returns the log's
    // length in frames. Throws SqliteError.
    int CheckpointPassive();

private:
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int frames);

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    // Declared after the connection, so finalized before it closes.
    std::unique_ptr<sqlite3, Closer> db_;
    std::map<std::string, SqliteStatement, std::less<>> cached_;
    std::function<void(int)> walHook_;
};

// Everything between construction and Commit() is applied together or not at
// all: leaving the scope without Commit() rolls it back. Transactions nest.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteDatabase& db_;
    bool nested_ = false;
    bool done_ = false;
};

}  // namespace platform::backend
