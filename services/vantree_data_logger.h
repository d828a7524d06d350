#pragma once
// Sends the queue files to the data stream "appAnalytics", one batch per
// file, and takes each accepted file out of the queue (moved aside, deleted
// at the next pause, quit or start). Starts only after a registration has
// succeeded in this run; retries with growing pauses and wakes early when
// the reachability changes.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/net/http_client.h"
#include "services/vantree_common.h"
#include "services/vantree_event_queue.h"

namespace vantree::internal {

struct PutRecordsResult {
    std::optional<std::string> error;
    int failedRecordCount = 0;
};

// A batch put of records into a named stream, answered on the main thread:
// one record per envelope of a queue file, all under one partition key.
class DataStreamClient {
public:
    using Done = std::function<void(const PutRecordsResult&)>;
    virtual ~DataStreamClient() = default;
    virtual void PutRecords(const std::string& streamName, const std::string& partitionKey,
                            const QueueFile& records, Done done) = 0;
    // Moves requests on; called once per frame.
    virtual void Poll() {}
};

// The stream over HTTP: POST <streamUrl>/<stream> with the records as JSON.
class HttpDataStreamClient : public DataStreamClient {
public:
    HttpDataStreamClient(std::string streamUrl, std::string identityPoolId, std::string region,
                         double timeoutSeconds);
    void PutRecords(const std::string& streamName, const std::string& partitionKey,
                    const QueueFile& records, Done done) override;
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
    // Accepted files leave the queue at once but are deleted only when the
    // app pauses, quits or starts: removing a file whose blocks are on disk
    // can wait on the disk for milliseconds, renaming it does not.
    static constexpr const char* SentStoragePath = "Analytics/Sent";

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
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    platform::Routine UploadRoutine();
    platform::Routine LogRecords(
        std::string partitionKey, std::shared_ptr<const QueueFile> records,
        std::function<void(const LogRecordsResult*, const std::string*)> handler);
    void OnFileWritten(const std::shared_ptr<const QueueFile>& file);
    // The file's envelopes: as the queue wrote them in this run, else read
    // from disk. Throws when the file is not a JSON array of strings.
    std::shared_ptr<const QueueFile> Load(const std::filesystem::path& file);
    void Forget(const std::filesystem::path& file);
    // Takes a sent or empty file out of the queue folder.
    static void Retire(const std::filesystem::path& file);
    static void DeleteRetired();

    bool waitForInitialization_ = true;
    std::string partitionKey_ = "PartitionKey";
    std::unique_ptr<DataStreamClient> client_;
    // The folder's files as last listed, followed by those the queue wrote
    // since; the folder is listed again only when this may be stale (first
    // pass, after a pass that failed or sent nothing), so passes that follow
    // a flush touch no directory.
    std::vector<std::filesystem::path> listed_;
    bool relist_ = true;
    // Texts of files written in this run and not yet sent, kept up to a
    // bound; beyond it a file is read back from disk when its turn comes.
    std::unordered_map<std::string, std::shared_ptr<const QueueFile>> written_;
    std::size_t writtenBytes_ = 0;
    platform::Subscription fileWritten_;
};

}  // namespace vantree::internal
