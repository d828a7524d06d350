#pragma once
// Sends the queue files to the data stream "appAnalytics", one batch per
// file, and deletes each accepted file. Starts only after a registration has
// succeeded in this run; retries with growing pauses and wakes early when
// the reachability changes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/net/http_client.h"
#include "services/vantree_common.h"

namespace vantree::internal {

struct StreamRecord {
    std::string partitionKey;
    std::string data;  // UTF-8 bytes
};

struct PutRecordsResult {
    std::optional<std::string> error;
    int failedRecordCount = 0;
};

// A batch put of records into a named stream, answered on the main thread.
class DataStreamClient {
public:
    using Done = std::function<void(const PutRecordsResult&)>;
    virtual ~DataStreamClient() = default;
    virtual void PutRecords(const std::string& streamName, std::vector<StreamRecord> records,
                            Done done) = 0;
    // Moves requests on; called once per frame.
    virtual void Poll() {}
};

// The stream over HTTP: POST <streamUrl>/<stream> with the records as JSON.
class HttpDataStreamClient : public DataStreamClient {
public:
    HttpDataStreamClient(std::string streamUrl, std::string identityPoolId, std::string region,
                         double timeoutSeconds);
    void PutRecords(const std::string& streamName, std::vector<StreamRecord> records,
                    Done done) override;
    void Poll() override { http_.Poll(); }

private:
    std::string streamUrl_;
    std::string identityPoolId_;
    std::string region_;
    double timeoutSeconds_;
    platform::net::HttpClient http_;
};

struct LogRecordsResult {
    std::optional<std::string> Error;
    bool IsError() const { return Error.has_value(); }
};

class DataLogger : public platform::Component {
public:
    static constexpr const char* streamName = "appAnalytics";
    static constexpr const char* region = "us-west-2";
    static constexpr const char* CorruptStoragePath = "Analytics/Unreadable";

    static void Create(const std::string& partitionKey);
    static DataLogger* Shared();
    static void InitializationComplete();
    static void SetPartitionKey(const std::string& partitionKey);

    // Tests hand in their own stream; otherwise HTTP to the stream setting.
    static void SetClientFactoryForTests(std::function<std::unique_ptr<DataStreamClient>()> f);

    bool waitForInitialization() const { return waitForInitialization_; }
    const std::string& partitionKey() const { return partitionKey_; }

protected:
    void Awake() override;
    void Start() override;
    void Update(float) override;

private:
    platform::Routine UploadRoutine();
    platform::Routine LogRecords(
        std::string partitionKey, std::vector<std::string> records,
        std::function<void(const LogRecordsResult*, const std::string*)> handler);

    bool waitForInitialization_ = true;
    std::string partitionKey_ = "PartitionKey";
    std::unique_ptr<DataStreamClient> client_;
};

}  // namespace vantree::internal
