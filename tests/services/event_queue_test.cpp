// The event queue: envelopes in memory, batches written as new files, and
// nothing half-written or lost when a write fails.
#include <gtest/gtest.h>

#include "platform/io/log.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Json;
using vantree::StorageManager;
using vantree::internal::AnalyticsEventQueue;

// Follows envelopes from LogEvent into the in-memory queue and from there into batch files. SetUp
// starts the service, which queues a SessionStart, so the tests' counts are one higher than the
// events they log themselves. Files are written when the queue grows large, when a timer finds
// enough envelopes, on a pause, or on a forced flush. Envelopes leave memory only once their file
// is in place.
class EventQueueTest : public test_support::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        UseCollector();
        vantree::Analytics::Create();  // service up; the SessionStart is queued
    }
    static void LogN(int n) {
        for (int i = 0; i < n; ++i) {
            vantree::Analytics::LogEvent("E", Json{{"i", i}});
        }
    }
    // A queue file is a JSON array of strings, and each string is one serialized envelope. The
    // size of the result is therefore the batch size.
    static std::vector<std::string> FileContent(const std::filesystem::path& file) {
        return StorageManager::ReadJson(AnalyticsEventQueue::QueueStoragePath, file)
            .get<std::vector<std::string>>();
    }
};

TEST_F(EventQueueTest, SmallQueuesWaitForAPauseLargeOnesFlushInBatches) {
    LogN(2);                  // with the SessionStart: 3
    engine().RunFrames(200);  // 20 s: too few to be written
    EXPECT_EQ(QueueFileCount(), 0u);
    // A pause writes whatever is queued, even a batch the timer considers too small.
    engine().SetPaused(true);
    ASSERT_EQ(QueueFileCount(), 1u);
    EXPECT_EQ(
        FileContent(StorageManager::ListFiles(AnalyticsEventQueue::QueueStoragePath)[0]).size(),
        3u);
    engine().SetPaused(false);

    // 120 in one frame: the first 101 when the 102nd arrives, 19 at the timer.
    LogN(120);
    ASSERT_EQ(QueueFileCount(), 2u);
    // The 102nd to the 120th event are left, which makes 19.
    EXPECT_EQ(AnalyticsEventQueue::Count(), 19u);
    // 101 frames are 10.1 s, enough for the timer to come round once.
    engine().RunFrames(101);
    EXPECT_EQ(QueueFileCount(), 3u);
    EXPECT_EQ(AnalyticsEventQueue::Count(), 0u);
}

TEST_F(EventQueueTest, FlushesWithinOneSecondGetCountedNames) {
    using vantree::internal::UtcClock;
    UtcClock::SetNowForTests(std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} +
                             std::chrono::hours{13} + std::chrono::minutes{45} +
                             std::chrono::seconds{6});
    // The forced flush writes the lone SessionStart, taking the counter 0000. The clock is pinned
    // before it so that both names share one second.
    AnalyticsEventQueue::FlushToDisk(true);
    LogN(1);
    AnalyticsEventQueue::FlushToDisk(true);
    auto files = StorageManager::ListFiles(AnalyticsEventQueue::QueueStoragePath);
    std::vector<std::string> names;
    for (const auto& f : files) {
        names.push_back(f.filename().string());
    }
    // Sorted so that the check does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"2024-05-01T13-45-06-0000.json",
                                               "2024-05-01T13-45-06-0001.json"}));
}

TEST_F(EventQueueTest, EnvelopeFieldsInOrderWithNullData) {
    vantree::Analytics::LogEvent("NoData");
    const Json e = Json::parse(AnalyticsEventQueue::Queued().back());
    std::vector<std::string> keys;
    for (const auto& [k, v] : e.items()) {
        keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"eventName", "eventDate", "eventData",
                                              "applicationId", "installationId", "bundleId",
                                              "bundleVersion", "device", "platform", "playerId"}));
    // Missing data and a missing player keep their keys with a null value, so the set of fields
    // stays the same for every envelope checked here.
    EXPECT_TRUE(e["eventData"].is_null());
    EXPECT_TRUE(e["playerId"].is_null());
}

TEST_F(EventQueueTest, AFailedWriteLeavesNoFileAndKeepsTheEnvelopes) {
    LogN(9);
    platform::FileStore::SetFailBeforeRenameForTests(true);
    platform::LogCapture log;
    AnalyticsEventQueue::FlushToDisk(true);
    EXPECT_TRUE(log.ContainsText("Analytics queue flush failed"));
    // The switch is static and has to be cleared before the periodic flush below, which would
    // otherwise fail as well.
    platform::FileStore::SetFailBeforeRenameForTests(false);
    // No file of any name, not even a temporary one, and all ten still queued.
    std::error_code ec;
    // The folder itself is walked, and it may not exist at all after a failed first write, hence
    // the existence check.
    const auto folder = StorageManager::ResolvePath(AnalyticsEventQueue::QueueStoragePath);
    std::size_t entries = 0;
    if (std::filesystem::exists(folder, ec)) {
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) {
            ++entries;
        }
    }
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(AnalyticsEventQueue::Count(), 10u);
    // The periodic flush still runs and writes them.
    engine().RunFrames(110);
    EXPECT_EQ(QueueFileCount(), 1u);
    EXPECT_EQ(AnalyticsEventQueue::Count(), 0u);
}

TEST_F(EventQueueTest, OldQueuePreferenceIsDeleted) {
    // SetUp has already brought up a queue. The restart lets the old preference be in place before
    // Shared() creates the next one, which deletes it.
    Restart();
    platform::PlayerPrefs::SetString(AnalyticsEventQueue::QueueKey, "[]");
    AnalyticsEventQueue::Shared();
    EXPECT_FALSE(platform::PlayerPrefs::HasKey(AnalyticsEventQueue::QueueKey));
}

}  // namespace
}  // namespace hearts
