#pragma once
// Analytics envelopes in memory, moved to disk in batches: each flush writes
// one new time-stamped JSON file (an array of envelope texts) under
// "Analytics/Queue", from where the uploader sends them and takes them out.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/event.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "services/vantree_common.h"

namespace vantree::internal {

// One analytics event with the installation's facts, fields in this order.
struct AnalyticsEvent {
    std::string eventName;
    std::string eventDate;
    Parameters eventData;  // null when the event has none
    std::string applicationId;
    std::string installationId;
    std::string bundleId;
    std::string bundleVersion;
    std::string device;
    std::string platform = "Android";
    std::optional<std::string> playerId;

    std::string ToJson() const;
};

// A queue file's text, a JSON array of strings exactly as written, and where
// each envelope's string literal (quotes and escapes included) lies in it:
// the uploader sends the literals as they are, without parsing the file
// or escaping the envelopes again.
struct QueueFile {
    std::filesystem::path path;
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> literals;  // offset, length

    // The text the JSON writer makes of the list; throws on invalid UTF-8.
    static QueueFile FromEnvelopes(const std::vector<std::string>& envelopes);
    std::size_t Count() const { return literals.size(); }
    std::string_view Literal(std::size_t i) const {
        return std::string_view(text).substr(literals[i].first, literals[i].second);
    }
};

class AnalyticsEventQueue : public platform::Component {
public:
    static constexpr const char* QueueStoragePath = "Analytics/Queue";
    static constexpr std::size_t MaxQueueSize = 100;
    static constexpr const char* QueueKey = "vantree.queuedEvents";

    // The one queue, created on an object "AnalyticsEventQueue" when missing.
    static AnalyticsEventQueue& Shared();
    static bool Exists();

    static void Add(const AnalyticsEvent& e);
    static void AddText(std::string envelope);
    // Writes a file when more than 5 envelopes wait, or any with `force`.
    // A failed write keeps the envelopes for the next flush.
    static void FlushToDisk(bool force);
    static std::size_t Count();
    static const std::vector<std::string>& Queued();

    static platform::Event<std::size_t>& OnQueueFlushed();
    // Each file a flush has written and closed, raised before OnQueueFlushed.
    static platform::Event<const std::shared_ptr<const QueueFile>&>& OnQueueFileWritten();

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    platform::Routine FlushRoutine();
    void Flush(bool force);

    std::vector<std::string> queue_;
};

}  // namespace vantree::internal
