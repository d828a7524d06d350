/*
 * Serves registrations and stream puts over HTTP and writes both to one SQLite database, which the
 * read methods query back. Start loads the authored answer, opens the database and creates its
 * tables before it binds the port and starts the listening thread, so a handler finds them in
 * place. Handlers run on the server's worker threads, so database access and the random generator
 * are guarded by one mutex once serving has begun. Stop ends serving but leaves the database open,
 * so stored rows can still be read until the destructor closes it.
 */
#include "analytics_service/analytics_collector.h"

#include <httplib.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace analytics_service {

namespace {

using Json = nlohmann::ordered_json;

// Runs one prepared statement with text parameters; nothing from a request
// is ever pasted into SQL text.
bool Exec(sqlite3* db, const char* sql, const std::vector<std::string>& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite take its
        // own copy of the text.
        sqlite3_bind_text(stmt, static_cast<int>(i + 1), params[i].data(),
                          static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

// Has the same four keys as a successful registration answer, so a client can read both alike; a
// non-null "error" marks the failure. The code in the body is separate from the HTTP status, which
// the caller sets.
Json ErrorAnswer(long code, const std::string& text) {
    Json answer;
    answer["userId"] = nullptr;
    answer["variables"] = Json::array();
    answer["joinedABTests"] = Json::array();
    answer["error"] = {{"code", code}, {"error", text}, {"innerError", nullptr}};
    return answer;
}

}  // namespace

// Defined here so that the header needs only a forward declaration and its users do not include
// httplib.
struct AnalyticsCollector::Server {
    httplib::Server http;
};

AnalyticsCollector::AnalyticsCollector(CollectorOptions options) : options_(std::move(options)) {}

AnalyticsCollector::~AnalyticsCollector() {
    // The handlers use db_, so serving must have ended before the connection is closed.
    Stop();
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
}

std::string AnalyticsCollector::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

bool AnalyticsCollector::Start(std::string* error) {
    // Lets each failing step leave with one return statement; the reason is dropped when the
    // caller passed no string.
    auto fail = [error](std::string text) {
        if (error != nullptr) {
            *error = std::move(text);
        }
        return false;
    };
    std::ifstream in(options_.registrationFile);
    if (!in) {
        return fail("cannot read " + options_.registrationFile.string());
    }
    try {
        // Parsed once and only read afterwards, which is why Register uses it without the lock.
        // Editing the file takes effect at the next Start.
        answer_ = Json::parse(in);
    } catch (const std::exception& e) {
        return fail(options_.registrationFile.string() + ": " + e.what());
    }
    if (!options_.databasePath.parent_path().empty()) {
        // The error is not looked at here: if the directory cannot be made, opening the database
        // below fails and reports it.
        std::error_code ignored;
        std::filesystem::create_directories(options_.databasePath.parent_path(), ignored);
    }
    // SQLite usually sets the handle even when opening fails, and the destructor then closes it.
    if (sqlite3_open(options_.databasePath.string().c_str(), &db_) != SQLITE_OK) {
        return fail("cannot open " + options_.databasePath.string());
    }
    Exec(db_, "PRAGMA journal_mode=WAL", {});
    Exec(db_,
         "CREATE TABLE IF NOT EXISTS registrations (id INTEGER PRIMARY KEY, installation_id TEXT, "
         "body TEXT)",
         {});
    Exec(db_,
         "CREATE TABLE IF NOT EXISTS records (id INTEGER PRIMARY KEY, stream TEXT, "
         "partition_key TEXT, data TEXT)",
         {});

    server_ = std::make_unique<Server>();
    // A kept-alive connection holds its worker, so each client (the game's
    // registration, uploads and reachability checks) gets one of its own.
    server_->http.new_task_queue = [] { return new httplib::ThreadPool(4); };
    // An idle kept-alive connection gives its worker back after one second.
    server_->http.set_keep_alive_timeout(1);
    server_->http.Post("/dev/prod", [this](const httplib::Request& req, httplib::Response& res) {
        int status = 200;
        // Register may change status, so it has to run before status is copied into the response.
        auto body = Register(req.body, status);
        res.status = status;
        res.set_content(body, "application/json");
    });
    // The captured group is the stream name: letters, digits, dot, underscore and hyphen. A path
    // with any other character does not match this route.
    server_->http.Post(R"(/streams/([A-Za-z0-9_.-]+))",
                       [this](const httplib::Request& req, httplib::Response& res) {
                           int status = 200;
                           auto body = PutRecords(req.matches[1], req.body, status);
                           res.status = status;
                           res.set_content(body, "application/json");
                       });
    server_->http.Get("/health", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    if (options_.port == 0) {
        // Binding happens on the calling thread, so the port is known and a failure can be
        // returned before the listening thread exists.
        port_ = server_->http.bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->http.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        // Without a server and a thread, a later Stop has nothing to do.
        server_.reset();
        return fail("cannot bind a loopback port");
    }
    // listen_after_bind blocks until the server is stopped, so it needs a thread of its own.
    thread_ = std::thread([this] { server_->http.listen_after_bind(); });
    return true;
}

// The order matters: stop makes the listening call return, join waits for it, and only then may
// the server that the thread uses be destroyed. Calling it again, or after a failed Start, does
// nothing.
void AnalyticsCollector::Stop() {
    if (server_) {
        server_->http.stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    server_.reset();
}

// Sleeps first, so the delay also applies to requests that are then failed. The lock is not held
// during the sleep, so a slow answer does not hold up other workers.
bool AnalyticsCollector::ShouldFail() {
    if (const int ms = latencyMs_.load(); ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    const double rate = failureRate_.load();
    if (rate <= 0.0) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // The draw lies between 0 and 1, so a rate of 0.25 fails about one request in four.
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < rate;
}

// Malformed requests keep HTTP status 200 and carry code 400 in the body; only a simulated failure
// changes the status, to 503. Neither kind is stored.
std::string AnalyticsCollector::Register(const std::string& body, int& status) {
    if (ShouldFail()) {
        status = 503;
        return ErrorAnswer(503, "Service Unavailable").dump();
    }
    Json request;
    try {
        request = Json::parse(body);
    } catch (const std::exception&) {
        status = 200;
        return ErrorAnswer(400, "The request is not JSON").dump();
    }
    if (!request.is_object() || !request.contains("applicationId") ||
        !request["applicationId"].is_string() ||
        request["applicationId"].get<std::string>().empty() ||
        !request.contains("installationId") || !request["installationId"].is_string()) {
        return ErrorAnswer(400, "applicationId and installationId are required").dump();
    }
    const auto installation = request["installationId"].get<std::string>();
    // Stays true if the lookup cannot be run.
    bool isNew = true;
    {
        // Held over both the count and the insert, so two simultaneous first registrations of one
        // installation cannot both count zero rows.
        std::lock_guard lock(mutex_);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM registrations WHERE installation_id = ?",
                               -1, &stmt, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, installation.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                isNew = sqlite3_column_int(stmt, 0) == 0;
            }
            sqlite3_finalize(stmt);
        }
        // Repeats are stored too. The first registration of an id counts 0 rows and is new; the
        // second counts 1 and is not.
        Exec(db_, "INSERT INTO registrations (installation_id, body) VALUES (?, ?)",
             {installation, body});
    }
    Json answer;
    answer["userId"] = installation;
    answer["variables"] = answer_.value("variables", Json::array());
    Json tests = Json::array();
    for (const auto& test : answer_.value("joinedABTests", Json::array())) {
        // Works on a copy, because the authored test is shared by every request and isNewUser
        // differs between them.
        Json t = test;
        t["isNewUser"] = isNew;
        tests.push_back(std::move(t));
    }
    answer["joinedABTests"] = std::move(tests);
    answer["error"] = nullptr;
    status = 200;
    return answer.dump();
}

std::string AnalyticsCollector::PutRecords(const std::string& stream, const std::string& body,
                                           int& status) {
    if (ShouldFail()) {
        status = 503;
        return R"({"error":"Service Unavailable"})";
    }
    Json request;
    try {
        request = Json::parse(body);
    } catch (const std::exception&) {
        status = 400;
        return R"({"error":"The request is not JSON"})";
    }
    if (!request.contains("Records") || !request["Records"].is_array()) {
        status = 400;
        return R"({"error":"Records are required"})";
    }
    int failed = 0;
    // Held for the whole batch: the connection is shared, so another thread's insert would
    // otherwise join this transaction.
    std::lock_guard lock(mutex_);
    Exec(db_, "BEGIN", {});
    for (const auto& record : request["Records"]) {
        if (!record.is_object() || !record.contains("Data") || !record["Data"].is_string()) {
            // A bad record is counted and skipped while the rest are kept. Three records with one
            // lacking Data store two rows and answer FailedRecordCount 1 with status 200.
            ++failed;
            continue;
        }
        const std::string key = record.value("PartitionKey", std::string());
        if (!Exec(db_, "INSERT INTO records (stream, partition_key, data) VALUES (?, ?, ?)",
                  {stream, key, record["Data"].get<std::string>()})) {
            ++failed;
        }
    }
    Exec(db_, "COMMIT", {});
    status = 200;
    return Json{{"FailedRecordCount", failed}}.dump();
}

// Counts the records of all streams together, and gives 0 if the query cannot be prepared.
std::size_t AnalyticsCollector::RecordCount() const {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* stmt = nullptr;
    std::size_t count = 0;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM records", -1, &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            count = static_cast<std::size_t>(sqlite3_column_int64(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    return count;
}

std::vector<StoredRecord> AnalyticsCollector::Records() const {
    std::lock_guard lock(mutex_);
    std::vector<StoredRecord> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT stream, partition_key, data FROM records ORDER BY id", -1,
                           &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [stmt](int i) {
                // The pointer is valid only until the next step or finalize, so the text is copied
                // at once; a NULL column becomes an empty string.
                auto* p = sqlite3_column_text(stmt, i);
                return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
            };
            out.push_back({text(0), text(1), text(2)});
        }
        sqlite3_finalize(stmt);
    }
    return out;
}

std::vector<std::string> AnalyticsCollector::Registrations() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    // Ids grow with each insert, so ordering by id gives the order of arrival.
    if (sqlite3_prepare_v2(db_, "SELECT body FROM registrations ORDER BY id", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto* p = sqlite3_column_text(stmt, 0);
            out.emplace_back(p ? reinterpret_cast<const char*>(p) : "");
        }
        sqlite3_finalize(stmt);
    }
    return out;
}

}  // namespace analytics_service
