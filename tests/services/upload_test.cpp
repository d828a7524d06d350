// The uploader against the collector: files sent in batches and deleted,
// retries and resumption, unreadable files moved aside, and exactly-once
// delivery across a restart.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/io/log.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Json;
using vantree::StorageManager;
using vantree::internal::AnalyticsEventQueue;

class UploadTest : public test_support::ServicesTest {
protected:
    static void LogN(int n, const std::string& name = "E") {
        for (int i = 0; i < n; ++i) {
            vantree::Analytics::LogEvent(name, Json{{"i", i}});
        }
    }
    static std::size_t Named(const std::vector<analytics_service::StoredRecord>& records,
                             const std::string& name) {
        std::size_t n = 0;
        for (const auto& r : records) {
            n += Json::parse(r.data)["eventName"] == name ? 1 : 0;
        }
        return n;
    }
};

TEST_F(UploadTest, FilesAreSentInBatchesAndDeleted) {
    auto& collector = StartCollector();
    UseCollector();
    vantree::Analytics::Create();
    LogN(19);  // 20 with the SessionStart
    AnalyticsEventQueue::FlushToDisk(true);
    LogN(7);
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_EQ(QueueFileCount(), 2u);
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 27 && QueueFileCount() == 0; }));
    const auto records = collector.Records();
    EXPECT_EQ(records.front().streamName, "appAnalytics");
    EXPECT_EQ(records.front().partitionKey,
              vantree::internal::AnalyticsService::service()->installationId());
    EXPECT_EQ(Named(records, "SessionStart"), 1u);
    EXPECT_EQ(Named(records, "E"), 26u);
}

TEST_F(UploadTest, UploadsResumeWhenTheCollectorComesBack) {
    auto& collector = StartCollector();
    UseCollector();
    vantree::Analytics::Create();
    ASSERT_TRUE(
        Pump([] { return !vantree::internal::DataLogger::Shared()->waitForInitialization(); }));
    collector.SetFailureRate(1.0);
    platform::LogCapture log;
    LogN(9);
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_TRUE(Pump([&] { return log.ContainsText("Calling PutRecordsAsync. Attempt #3"); }));
    EXPECT_EQ(QueueFileCount(), 1u);
    collector.SetFailureRate(0.0);
    ASSERT_TRUE(Pump([&] { return QueueFileCount() == 0; }));
    EXPECT_EQ(collector.RecordCount(), 10u);
    EXPECT_TRUE(log.ContainsText("Successfully put 10 records after "));
}

TEST_F(UploadTest, UnreadableAndEmptyFilesDoNotStopThePass) {
    auto& collector = StartCollector();
    UseCollector();
    const auto folder = StorageManager::ResolvePath(AnalyticsEventQueue::QueueStoragePath);
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "2024-01-01T00-00-00-0000.json") << R"(["{\"eventName\":\"cut)";
    std::ofstream(folder / "2024-01-01T00-00-00-0001.json") << "[]";
    platform::LogCapture log;
    vantree::Analytics::Create();
    LogN(9);
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 10 && QueueFileCount() == 0; }));
    EXPECT_TRUE(log.ContainsText("Unreadable queue file: "));
    EXPECT_TRUE(log.ContainsText("Unexpected empty file: "));
    EXPECT_TRUE(std::filesystem::exists(StorageManager::ResolvePath("Analytics/Unreadable") /
                                        "2024-01-01T00-00-00-0000.json"));
}

TEST_F(UploadTest, NothingIsLostOrSentTwiceAcrossARestart) {
    auto& collector = StartCollector();
    collector.SetFailureRate(1.0);
    UseCollector();
    vantree::Analytics::Create();
    LogN(30, "Run1");
    AnalyticsEventQueue::FlushToDisk(true);
    Pump([] { return false; }, 40);
    EXPECT_EQ(collector.RecordCount(), 0u);
    Restart();  // quits; the second run finds the first run's files
    collector.SetFailureRate(0.0);
    UseCollector();
    vantree::Analytics::Create();
    LogN(12, "Run2");
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_TRUE(Pump([&] { return QueueFileCount() == 0 && collector.RecordCount() >= 44; }));
    Pump([] { return false; }, 50);
    const auto records = collector.Records();
    EXPECT_EQ(records.size(), 44u);  // 30 + 12 + two SessionStarts
    EXPECT_EQ(Named(records, "Run1"), 30u);
    EXPECT_EQ(Named(records, "Run2"), 12u);
}

}  // namespace
}  // namespace hearts
