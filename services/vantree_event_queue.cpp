/*
 * Holds serialized analytics envelopes in memory and turns them into queue files on disk.
 * Envelopes come in through static calls that find or create the one queue component, and leave
 * through Flush, which is reached from the timed routine, a pause, a quit, an explicit request or
 * an add that finds the queue too full. A flush builds the JSON array, writes it, and only then
 * empties the queue and tells the listeners, so a failed write leaves the queue as it was.
 */
#include "services/vantree_event_queue.h"

#include <fmt/format.h>

#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "services/vantree_storage.h"

namespace vantree::internal {

namespace {
platform::WeakRef<AnalyticsEventQueue>& SharedQueueRef() {
    static platform::WeakRef<AnalyticsEventQueue> ref;
    return ref;
}
// Queued() returns a reference, so it needs a vector that outlives the call when there is no
// queue.
const std::vector<std::string> kEmpty;
}  // namespace

std::string AnalyticsEvent::ToJson() const {
    Json j;
    j["eventName"] = eventName;
    j["eventDate"] = eventDate;
    j["eventData"] = eventData;
    j["applicationId"] = applicationId;
    j["installationId"] = installationId;
    j["bundleId"] = bundleId;
    j["bundleVersion"] = bundleVersion;
    j["device"] = device;
    j["platform"] = platform;
    // The key is written even without a player, as null, so every envelope has the same set of
    // fields.
    j["playerId"] = playerId ? Json(*playerId) : Json(nullptr);
    return j.dump();
}

QueueFile QueueFile::FromEnvelopes(const std::vector<std::string>& envelopes) {
    // The writer's form of a list of strings: "[" literals joined by ","
    // "]", each literal what the writer makes of that one string.
    QueueFile file;
    file.literals.reserve(envelopes.size());
    // Two bytes for the brackets, then two quotes and a comma per envelope: lengths 10 and 20 give
    // 2 + 13 + 23 = 38. The extra eighth below leaves room for escapes; it is only a reservation,
    // and longer text still fits by growing.
    std::size_t size = 2;
    for (const auto& e : envelopes) {
        size += e.size() + 3;
    }
    file.text.reserve(size + size / 8);
    file.text += '[';
    for (const auto& e : envelopes) {
        if (file.text.size() > 1) {
            file.text += ',';
        }
        // Taken after the comma, so the range covers the literal alone: envelopes a and b give
        // ["a","b"] with the ranges (1, 3) and (5, 3). Offsets stay valid when the text is
        // reallocated or the struct is moved.
        const std::size_t offset = file.text.size();
        file.text += Json(e).dump();
        file.literals.emplace_back(offset, file.text.size() - offset);
    }
    file.text += ']';
    return file;
}

AnalyticsEventQueue& AnalyticsEventQueue::Shared() {
    if (auto* queue = SharedQueueRef().Get()) {
        return *queue;
    }
    auto& queue =
        platform::GameObject::Create("AnalyticsEventQueue").AddComponent<AnalyticsEventQueue>();
    SharedQueueRef() = &queue;
    return queue;
}

bool AnalyticsEventQueue::Exists() {
    return SharedQueueRef().Get() != nullptr;
}

void AnalyticsEventQueue::Add(const AnalyticsEvent& e) {
    AddText(e.ToJson());
}

void AnalyticsEventQueue::AddText(std::string envelope) {
    auto& queue = Shared();
    // Tested before the push: the queue can reach 101, and the next add flushes those and then
    // starts again with one. If that write fails, the envelope is still added and the queue grows
    // past the limit.
    if (queue.queue_.size() > MaxQueueSize) {
        platform::Log::Warning("QueueCount exceeded, flushing to disk");
        queue.Flush(false);
    }
    queue.queue_.push_back(std::move(envelope));
}

void AnalyticsEventQueue::FlushToDisk(bool force) {
    // Without this check Shared() would create a queue just to find it empty.
    if (Exists()) {
        Shared().Flush(force);
    }
}

std::size_t AnalyticsEventQueue::Count() {
    return Exists() ? Shared().queue_.size() : 0;
}

const std::vector<std::string>& AnalyticsEventQueue::Queued() {
    return Exists() ? Shared().queue_ : kEmpty;
}

platform::Event<std::size_t>& AnalyticsEventQueue::OnQueueFlushed() {
    static platform::Event<std::size_t> event;
    return event;
}

platform::Event<const std::shared_ptr<const QueueFile>&>&
AnalyticsEventQueue::OnQueueFileWritten() {
    static platform::Event<const std::shared_ptr<const QueueFile>&> event;
    return event;
}

void AnalyticsEventQueue::Flush(bool force) {
    const std::size_t n = queue_.size();
    // Without force, 5 envelopes stay and 6 are written; with force a single one is enough. An
    // empty queue never produces a file.
    if (!(n > 5 || (force && n > 0))) {
        return;
    }
    auto file = std::make_shared<QueueFile>();
    try {
        *file = QueueFile::FromEnvelopes(queue_);
        file->path = StorageManager::WriteTextToTimeStampFile(QueueStoragePath, file->text);
    } catch (const std::exception& e) {
        // The envelopes stay queued; the next flush tries again.
        platform::Log::Error(fmt::format("Analytics queue flush failed: {}", e.what()));
        return;
    }
    // Cleared before the events are raised, so an envelope added by a listener lands in the
    // emptied queue and is not wiped.
    queue_.clear();
    platform::Log::Info(
        fmt::format("Flushed queue with {} items to file {}", n, file->path.string()));
    // The pointer is given away here, so the log line above has to read the path first.
    OnQueueFileWritten().Invoke(std::shared_ptr<const QueueFile>(std::move(file)));
    OnQueueFlushed().Invoke(queue_.size());
}

void AnalyticsEventQueue::Awake() {
    if (platform::PlayerPrefs::HasKey(QueueKey)) {
        platform::PlayerPrefs::DeleteKey(QueueKey);
    }
    platform::GameObject::DontDestroyOnLoad(GetGameObject());
}

void AnalyticsEventQueue::Start() {
    StartRoutine(FlushRoutine());
}

platform::Routine AnalyticsEventQueue::FlushRoutine() {
    // Lives in the coroutine's frame, which is why the wait condition may hold it by reference
    // across suspensions.
    WaitForSeconds timer(10.0);
    for (;;) {
        Flush(false);
        timer.Reset(10.0);
        // Wakes after ten seconds, or earlier once 50 envelopes wait. If only 3 are there when the
        // time is up, Flush(false) leaves them for a later turn or for the forced flush at pause
        // or quit.
        co_await platform::WaitWhile(
            [this, &timer] { return queue_.size() < 50 && timer.KeepWaiting(); });
    }
}

void AnalyticsEventQueue::OnApplicationPause(bool paused) {
    if (paused) {
        Flush(true);
    }
}

void AnalyticsEventQueue::OnApplicationQuit() {
    Flush(true);
}

}  // namespace vantree::internal
