#pragma once
// A small analytics collector for development and tests. Registration
// ("POST /dev/prod") answers with the remote variables and joined A/B tests
// of an authored JSON file; a stream put ("POST /streams/<name>") keeps every
// record it receives. It listens on a loopback port on a thread of its own.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace analytics_service {

struct CollectorOptions {
    // The authored answer: {"variables": [...], "joinedABTests": [...]}.
    std::filesystem::path registrationFile;
    // SQLite file of registrations and records; created when missing.
    std::filesystem::path databasePath;
    // 0 picks a free port.
    int port = 0;
};

struct StoredRecord {
    std::string streamName;
    std::string partitionKey;
    std::string data;
};

class AnalyticsCollector {
public:
    explicit AnalyticsCollector(CollectorOptions options);
    ~AnalyticsCollector();
    AnalyticsCollector(const AnalyticsCollector&) = delete;
    AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

    // Binds 127.0.0.1 and starts serving; false (with a reason) on failure.
    bool Start(std::string* error = nullptr);
    void Stop();
    int Port() const { return port_; }
    std::string BaseUrl() const;
    std::string RegisterUrl() const { return BaseUrl() + "/dev/prod"; }
    std::string StreamUrl() const { return BaseUrl() + "/streams"; }

    // Share of requests answered with 503 before anything is stored.
    void SetFailureRate(double rate) { failureRate_ = rate; }
    // Delay before every answer.
    void SetLatencyMs(int ms) { latencyMs_ = ms; }

    std::size_t RecordCount() const;
    std::vector<StoredRecord> Records() const;
    // Every registration body received, oldest first.
    std::vector<std::string> Registrations() const;

private:
    struct Server;
    bool ShouldFail();
    std::string Register(const std::string& body, int& status);
    std::string PutRecords(const std::string& stream, const std::string& body, int& status);

    CollectorOptions options_;
    nlohmann::ordered_json answer_;
    std::unique_ptr<Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<double> failureRate_{0.0};
    std::atomic<int> latencyMs_{0};
    mutable std::mutex mutex_;  // the database and the generator
    sqlite3* db_ = nullptr;
    std::mt19937 rng_{std::random_device{}()};
};

}  // namespace analytics_service
