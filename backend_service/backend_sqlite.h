#pragma once
// A thin RAII layer over SQLite for the local back-end service. Statements are
// prepared from fixed SQL texts; every value from outside is bound as a
// parameter, never spliced into the text.
#include <cstdint>
#include <filesystem>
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

    // For fixed schema texts only; several statements may follow each other.
    void ExecuteScript(const char* sql);
    SqliteStatement Prepare(std::string_view sql) { return SqliteStatement(db_.get(), sql); }

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

// Everything between construction and Commit() is applied together or not at
// all: leaving the scope without Commit() rolls it back.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

private:
    SqliteDatabase& db_;
    bool done_ = false;
};

}  // namespace platform::backend
