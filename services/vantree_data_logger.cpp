/*
 * Sends the event queue's files to the data stream, one at a time, and clears them away
 * afterwards. Create puts a single DataLogger on its own object; its routine holds back until
 * InitializationComplete, then works through listed_, loading each file from memory or disk and
 * handing it to LogRecords, which retries through the client. A sent file moves to a second folder
 * that is emptied at start, pause and quit. Meanwhile OnFileWritten feeds listed_ and the copies
 * in written_, and Update polls the client.
 */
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

// Without an address, done runs before this returns; otherwise it runs when the answer comes in.
// Callers must cope with both.
void HttpDataStreamClient::PutRecords(const std::string& streamName,
                                      const std::string& partitionKey, const QueueFile& records,
                                      Done done) {
    if (streamUrl_.empty()) {
        done(PutRecordsResult{"No data-stream address is set", 0});
        return;
    }
    // {"StreamName":..,"Records":[{"PartitionKey":..,"Data":..},..]}, put
    // together from the file's own string literals: one buffer, no parsing
    // and no escaping of the envelopes.
    const std::string key = Json(partitionKey).dump();
    const std::string stream = Json(streamName).dump();
    static constexpr std::string_view kHead = R"({"StreamName":)";
    static constexpr std::string_view kRecords = R"(,"Records":[)";
    static constexpr std::string_view kKey = R"({"PartitionKey":)";
    static constexpr std::string_view kData = R"(,"Data":)";
    std::string body;
    // Sized to avoid regrowth: records.text covers the literals, the 2 per record is the closing
    // brace and the comma, and the last 2 is the closing "]}".
    body.reserve(kHead.size() + stream.size() + kRecords.size() + records.text.size() +
                 records.Count() * (kKey.size() + key.size() + kData.size() + 2) + 2);
    body += kHead;
    body += stream;
    body += kRecords;
    for (std::size_t i = 0; i < records.Count(); ++i) {
        if (i > 0) {
            body += ',';
        }
        body += kKey;
        body += key;
        body += kData;
        body += records.Literal(i);
        body += '}';
    }
    body += "]}";
    platform::net::HttpRequest request;
    request.url = streamUrl_ + "/" + streamName;
    request.body = std::move(body);
    request.timeoutSeconds = timeoutSeconds_;
    request.headers = {{"Content-Type", "application/json"}, {"X-Region", region_}};
    if (!identityPoolId_.empty()) {
        request.headers.emplace_back("X-Identity-Pool-Id", identityPoolId_);
    }
    http_.Send(std::move(request),
               [done = std::move(done)](const platform::net::HttpResponse& response) {
                   PutRecordsResult result;
                   if (response.IsError()) {
                       result.error = response.error.empty() ? "request failed" : response.error;
                   } else {
                       try {
                           // A body that is not a JSON object becomes an error, which LogRecords
                           // treats like a failed request; an object without the count reads as 0.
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

// Takes effect from the next file: LogRecords holds its own copy of the key, so retries of a file
// under way keep the old one.
void DataLogger::SetPartitionKey(const std::string& partitionKey) {
    if (auto* logger = Shared()) {
        logger->partitionKey_ = partitionKey;
    }
}

void DataLogger::SetClientFactoryForTests(std::function<std::unique_ptr<DataStreamClient>()> f) {
    Factory() = std::move(f);
}

// Subscribes before the upload routine starts, so files written while registration is still
// pending are noted too.
void DataLogger::Awake() {
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
    fileWritten_ = AnalyticsEventQueue::OnQueueFileWritten().Add(
        [this](const std::shared_ptr<const QueueFile>& file) { OnFileWritten(file); });
    if (Factory()) {
        client_ = Factory()();
    } else {
        const auto& settings = AnalyticsSettings::Current();
        client_ = std::make_unique<HttpDataStreamClient>(
            settings.streamUrl, settings.identityPoolId, region, settings.requestTimeoutSeconds);
    }
}

// A sent file must leave the queue folder, or a later listing would find it and send it twice;
// hence the delete when the move fails.
void DataLogger::Retire(const std::filesystem::path& file) {
    if (!StorageManager::MoveFile(AnalyticsEventQueue::QueueStoragePath, file, SentStoragePath)) {
        StorageManager::DeleteFile(AnalyticsEventQueue::QueueStoragePath, file);
    }
}

void DataLogger::DeleteRetired() {
    for (const auto& file : StorageManager::ListFiles(SentStoragePath)) {
        if (!StorageManager::DeleteFile(SentStoragePath, file)) {
            platform::Log::Warning(fmt::format("Cannot delete sent file: {}", file.string()));
        }
    }
}

void DataLogger::OnApplicationPause(bool paused) {
    if (paused) {
        DeleteRetired();
    }
}

void DataLogger::OnApplicationQuit() {
    DeleteRetired();
}

void DataLogger::Start() {
    // Files a previous run sent but had no pause or quit to delete.
    DeleteRetired();
    StartRoutine(UploadRoutine());
}

void DataLogger::Update(float) {
    if (client_) {
        client_->Poll();
    }
}

void DataLogger::OnFileWritten(const std::shared_ptr<const QueueFile>& file) {
    // Enough for every file of several minutes of play offline; past that
    // the files wait on disk alone.
    constexpr std::size_t kMaxFiles = 64;
    constexpr std::size_t kMaxBytes = 4u << 20;
    // With relist_ set, the next pass replaces listed_ with what the folder holds, so adding the
    // path here would be wasted.
    if (!relist_) {
        listed_.push_back(file->path);
    }
    // The emplace comes last, so it runs only within both limits, and a path already held is not
    // counted twice. With 4,000,000 bytes held, a file of 200,000 is left out, since 4,200,000
    // exceeds 4,194,304.
    if (written_.size() < kMaxFiles && writtenBytes_ + file->text.size() <= kMaxBytes &&
        written_.emplace(file->path.string(), file).second) {
        writtenBytes_ += file->text.size();
    }
}

std::shared_ptr<const QueueFile> DataLogger::Load(const std::filesystem::path& file) {
    if (auto it = written_.find(file.string()); it != written_.end()) {
        return it->second;
    }
    const Json content = StorageManager::ReadJson(AnalyticsEventQueue::QueueStoragePath, file);
    auto loaded = std::make_shared<QueueFile>(
        QueueFile::FromEnvelopes(content.get<std::vector<std::string>>()));
    loaded->path = file;
    return loaded;
}

// Takes the file's size off the byte total, which makes room in written_ for later files.
// UploadRoutine walks a copy of listed_, because the erase here would invalidate a loop over the
// list itself.
void DataLogger::Forget(const std::filesystem::path& file) {
    if (auto it = written_.find(file.string()); it != written_.end()) {
        writtenBytes_ -= it->second->text.size();
        written_.erase(it);
    }
    if (auto it = std::find(listed_.begin(), listed_.end(), file); it != listed_.end()) {
        listed_.erase(it);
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
        if (relist_) {
            listed_ = StorageManager::ListFiles(AnalyticsEventQueue::QueueStoragePath);
            relist_ = false;
        }
        if (listed_.empty()) {
            platform::Log::Info("No files found. Waiting for queue flush");
            // Nothing suspends between the empty check and this subscription, so a flush on this
            // thread cannot slip in between. A flush that adds no file to the list just leads back
            // to this wait.
            bool flushed = false;
            auto flush = AnalyticsEventQueue::OnQueueFlushed().Add(
                [&flushed](std::size_t) { flushed = true; });
            co_await platform::WaitUntil([&flushed] { return flushed; });
            continue;
        }
        // Files the queue writes while this pass runs wait for the next.
        const std::vector<std::filesystem::path> files = listed_;
        // Stays false when nothing is sent, so a pass of missing, unreadable or empty files also
        // ends in the relist and the pause. A skipped file after a sent one leaves it true.
        bool success = false;
        for (const auto& file : files) {
            std::error_code missing;
            if (!std::filesystem::exists(file, missing)) {
                // Gone since it was listed: nothing left to send.
                Forget(file);
                continue;
            }
            platform::Log::Info(fmt::format("Found file to upload: {}", file.string()));
            std::shared_ptr<const QueueFile> records;
            try {
                records = Load(file);
            } catch (const std::exception& e) {
                // A file that is not an array of strings can never be sent;
                // it is kept aside for inspection and the pass goes on.
                platform::Log::Error(
                    fmt::format("Unreadable queue file: {}; {}", file.string(), e.what()));
                StorageManager::MoveFile(AnalyticsEventQueue::QueueStoragePath, file,
                                         CorruptStoragePath);
                Forget(file);
            }
            // The frame wait stands here because C++ does not allow co_await inside a catch
            // handler; null records mark the file that failed to load.
            if (!records) {
                co_await platform::NextFrame();
                continue;
            }
            if (records->Count() > 0) {
                // Cleared for each file, so that the success of the one before cannot stand for
                // this one.
                success = false;
                co_await LogRecords(partitionKey_, records,
                                    [&success](const LogRecordsResult* result, const std::string*) {
                                        success = result != nullptr;
                                    });
                if (!success) {
                    // The failed file and those after it stay in the queue folder and come up
                    // again in the listing after the pause.
                    break;
                }
            } else {
                platform::Log::Error(fmt::format("Unexpected empty file: {}", file.string()));
            }
            records.reset();
            Retire(file);
            Forget(file);
            co_await platform::NextFrame();
        }
        if (!success) {
            // The folder is listed afresh after the pause.
            relist_ = true;
            // A report during an earlier wait or this pass would have left the wait completed,
            // ending it at once. After the reset, a new report or 30 seconds ends it, whichever
            // comes first.
            reachability.Reset();
            pause.Reset(30.0);
            co_await platform::WaitWhile(
                [&] { return reachability.KeepWaiting() && pause.KeepWaiting(); });
        }
    }
}

// Parameters are taken by value because the routine goes on across suspensions; its share of
// records keeps the text alive through the attempts. The handler gets exactly one non-null
// pointer, valid only during the call.
platform::Routine DataLogger::LogRecords(
    std::string partitionKey, std::shared_ptr<const QueueFile> records,
    std::function<void(const LogRecordsResult*, const std::string*)> handler) {
    int f = 0;
    WaitForReachabilityChange reachability;
    WaitForSeconds timer(0.0);
    std::optional<PutRecordsResult> last;
    for (;;) {
        platform::Log::Info(fmt::format("Calling PutRecordsAsync. Attempt #{}", f + 1));
        // Fresh for each attempt, so an old answer cannot end the new wait. A client that answers
        // inside PutRecords sets it early, and the wait then passes at once.
        std::optional<PutRecordsResult> answer;
        client_->PutRecords(streamName, partitionKey, *records,
                            [&answer](const PutRecordsResult& r) { answer = r; });
        co_await platform::WaitUntil([&answer] { return answer.has_value(); });
        last = answer;
        if (!answer->error) {
            break;
        }
        platform::Log::Info(fmt::format("PutRecordsAsync failed: {}", *answer->error));
        // Doubles from 1 second up to a cap of 30: the waits are 1, 2, 4, 8, 16 and then 30, as 2
        // to the 5th is 32. A reachability report cuts a wait short.
        timer.Reset(std::min(30.0, std::pow(2.0, f)));
        ++f;
        reachability.Reset();
        co_await platform::WaitWhile(
            [&] { return timer.KeepWaiting() && reachability.KeepWaiting(); });
        // Checked after the wait, so the tenth failure waits too. Ten failures without a
        // reachability report add up to 31 + 5 * 30 = 181 seconds of waiting.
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
    // The file's text is the list as the JSON writer writes it.
    platform::Log::Info(fmt::format("Successfully put {} records after {} attempts:\n\t{}",
                                    records->Count(), f, records->text));
    if (last->failedRecordCount > 0) {
        platform::Log::Error(
            fmt::format("LogRecords: Failed to write {} records", last->failedRecordCount));
    }
}

}  // namespace vantree::internal
