#include "services/vantree_data_logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/io/log.h"
#include "services/vantree_analytics.h"
#include "services/vantree_event_queue.h"
#include "services/vantree_storage.h"

namespace vantree::internal {

namespace {
platform::WeakRef<DataLogger>& SharedRef() {
    static platform::WeakRef<DataLogger> ref;
    return ref;
}
std::function<std::unique_ptr<DataStreamClient>()>& Factory() {
    static std::function<std::unique_ptr<DataStreamClient>()> factory;
    return factory;
}
}  // namespace

HttpDataStreamClient::HttpDataStreamClient(std::string streamUrl, std::string identityPoolId,
                                           std::string region, double timeoutSeconds)
    : streamUrl_(std::move(streamUrl)),
      identityPoolId_(std::move(identityPoolId)),
      region_(std::move(region)),
      timeoutSeconds_(timeoutSeconds) {}

void HttpDataStreamClient::PutRecords(const std::string& streamName,
                                      std::vector<StreamRecord> records, Done done) {
    if (streamUrl_.empty()) {
        done(PutRecordsResult{"No data-stream address is set", 0});
        return;
    }
    Json body;
    body["StreamName"] = streamName;
    body["Records"] = Json::array();
    for (auto& r : records) {
        body["Records"].push_back({{"PartitionKey", r.partitionKey}, {"Data", r.data}});
    }
    platform::net::HttpRequest request;
    request.url = streamUrl_ + "/" + streamName;
    request.body = body.dump();
    request.timeoutSeconds = timeoutSeconds_;
    request.headers = {{"Content-Type", "application/json"}, {"X-Region", region_}};
    if (!identityPoolId_.empty()) {
        request.headers.emplace_back("X-Identity-Pool-Id", identityPoolId_);
    }
    http_.Send(std::move(request), [done](const platform::net::HttpResponse& response) {
        PutRecordsResult result;
        if (response.IsError()) {
            result.error = response.error.empty() ? "request failed" : response.error;
        } else {
            try {
                const auto answer = Json::parse(response.body);
                result.failedRecordCount = answer.value("FailedRecordCount", 0);
            } catch (const std::exception& e) {
                result.error = std::string("unreadable answer: ") + e.what();
            }
        }
        done(result);
    });
}

void DataLogger::Create(const std::string& partitionKey) {
    if (SharedRef().Get() != nullptr) {
        return;
    }
    auto& logger = platform::GameObject::Create("DataLogger").AddComponent<DataLogger>();
    logger.partitionKey_ = partitionKey;
    SharedRef() = &logger;
}

DataLogger* DataLogger::Shared() {
    return SharedRef().Get();
}

void DataLogger::InitializationComplete() {
    if (auto* logger = Shared()) {
        logger->waitForInitialization_ = false;
    }
}

void DataLogger::SetPartitionKey(const std::string& partitionKey) {
    if (auto* logger = Shared()) {
        logger->partitionKey_ = partitionKey;
    }
}

void DataLogger::SetClientFactoryForTests(std::function<std::unique_ptr<DataStreamClient>()> f) {
    Factory() = std::move(f);
}

void DataLogger::Awake() {
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    if (Factory()) {
        client_ = Factory()();
    } else {
        const auto& settings = AnalyticsSettings::Current();
        client_ = std::make_unique<HttpDataStreamClient>(
            settings.streamUrl, settings.identityPoolId, region, settings.requestTimeoutSeconds);
    }
}

void DataLogger::Start() {
    StartRoutine(UploadRoutine());
}

void DataLogger::Update(float) {
    if (client_) {
        client_->Poll();
    }
}

platform::Routine DataLogger::UploadRoutine() {
    platform::Log::Info("DataLogger Started");
    co_await platform::WaitWhile([this] { return waitForInitialization_; });
    platform::Log::Info("DataLogger wait for initialization complete");
    WaitForReachabilityChange reachability;
    WaitForSeconds pause(30.0);
    for (;;) {
        platform::Log::Info("Checking for files to upload");
        auto files = StorageManager::ListFiles(AnalyticsEventQueue::QueueStoragePath);
        if (files.empty()) {
            platform::Log::Info("No files found. Waiting for queue flush");
            bool flushed = false;
            auto flush = AnalyticsEventQueue::OnQueueFlushed().Add(
                [&flushed](std::size_t) { flushed = true; });
            co_await platform::WaitUntil([&flushed] { return flushed; });
            continue;
        }
        bool success = false;
        for (const auto& file : files) {
            platform::Log::Info(fmt::format("Found file to upload: {}", file.string()));
            std::vector<std::string> list;
            bool readable = true;
            try {
                const Json content =
                    StorageManager::ReadJson(AnalyticsEventQueue::QueueStoragePath, file);
                list = content.get<std::vector<std::string>>();
            } catch (const std::exception& e) {
                readable = false;
                // A file that is not an array of strings can never be sent;
                // it is kept aside for inspection and the pass goes on.
                platform::Log::Error(
                    fmt::format("Unreadable queue file: {}; {}", file.string(), e.what()));
                StorageManager::MoveFile(AnalyticsEventQueue::QueueStoragePath, file,
                                         CorruptStoragePath);
            }
            if (!readable) {
                co_await platform::NextFrame();
                continue;
            }
            if (!list.empty()) {
                success = false;
                co_await LogRecords(partitionKey_, std::move(list),
                                    [&success](const LogRecordsResult* result, const std::string*) {
                                        success = result != nullptr;
                                    });
                if (!success) {
                    break;
                }
            } else {
                platform::Log::Error(fmt::format("Unexpected empty file: {}", file.string()));
            }
            StorageManager::DeleteFile(AnalyticsEventQueue::QueueStoragePath, file);
            co_await platform::NextFrame();
        }
        if (!success) {
            reachability.Reset();
            pause.Reset(30.0);
            co_await platform::WaitWhile(
                [&] { return reachability.KeepWaiting() && pause.KeepWaiting(); });
        }
    }
}

platform::Routine DataLogger::LogRecords(
    std::string partitionKey, std::vector<std::string> records,
    std::function<void(const LogRecordsResult*, const std::string*)> handler) {
    std::vector<StreamRecord> stream;
    stream.reserve(records.size());
    for (const auto& r : records) {
        stream.push_back({partitionKey, r});
    }
    int f = 0;
    WaitForReachabilityChange reachability;
    WaitForSeconds timer(0.0);
    std::optional<PutRecordsResult> last;
    for (;;) {
        platform::Log::Info(fmt::format("Calling PutRecordsAsync. Attempt #{}", f + 1));
        std::optional<PutRecordsResult> answer;
        client_->PutRecords(streamName, stream,
                            [&answer](const PutRecordsResult& r) { answer = r; });
        co_await platform::WaitUntil([&answer] { return answer.has_value(); });
        last = answer;
        if (!answer->error) {
            break;
        }
        platform::Log::Info(fmt::format("PutRecordsAsync failed: {}", *answer->error));
        timer.Reset(std::min(30.0, std::pow(2.0, f)));
        ++f;
        reachability.Reset();
        co_await platform::WaitWhile(
            [&] { return timer.KeepWaiting() && reachability.KeepWaiting(); });
        if (f >= 10) {
            break;
        }
    }
    reachability.Dispose();
    if (last->error) {
        platform::Log::Error(fmt::format("LogRecords: {}", *last->error));
        handler(nullptr, &*last->error);
        co_return;
    }
    LogRecordsResult result;
    handler(&result, nullptr);
    platform::Log::Info(fmt::format("Successfully put {} records after {} attempts:\n\t{}",
                                    records.size(), f, Json(records).dump()));
    if (last->failedRecordCount > 0) {
        platform::Log::Error(
            fmt::format("LogRecords: Failed to write {} records", last->failedRecordCount));
    }
}

}  // namespace vantree::internal
