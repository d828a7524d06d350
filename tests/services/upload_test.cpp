// The uploader against the collector: files sent in batches and deleted,
// envelopes arriving byte for byte, retries and resumption, unreadable files
// moved aside, and exactly-once delivery across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/io/log.h"
#include "tests/services/services_fixture.h"

namespace hearts {
namespace {

using vantree::Json;
using vantree::StorageManager;
using vantree::internal::AnalyticsEventQueue;

// Events travel from LogEvent into the memory queue, from there into a file at FlushToDisk, and
// from the file to the collector while Pump steps frames. The tests follow that path by comparing
// the files left in the queue folder with the records the collector holds. Creating Analytics
// queues a SessionStart of its own, so each expected total is one higher per run than the events
// logged. Waiting for both the record count and an empty folder matters, since either one alone
// can be reached before the upload is finished.
class UploadTest : public test_support::ServicesTest {
protected:
    static void LogN(int n, const std::string& name = "E") {
        for (int i = 0; i < n; ++i) {
            vantree::Analytics::LogEvent(name, Json{{"i", i}});
        }
    }
    // Each record's data is a complete JSON envelope, so it is parsed to read the event name; a
    // record that is not valid JSON throws and fails the test.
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
    // No frame has been stepped yet, so both files are still waiting: 20 events in the first and 7
    // in the second, 27 in all.
    ASSERT_EQ(QueueFileCount(), 2u);
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 27 && QueueFileCount() == 0; }));
    const auto records = collector.Records();
    EXPECT_EQ(records.front().streamName, "appAnalytics");
    EXPECT_EQ(records.front().partitionKey,
              vantree::internal::AnalyticsService::service()->installationId());
    EXPECT_EQ(Named(records, "SessionStart"), 1u);
    EXPECT_EQ(Named(records, "E"), 26u);
}

// Texts that JSON must escape, or may write either way, arrive exactly as
// queued, from a file this run wrote and from one an earlier run left.
TEST_F(UploadTest, EnvelopesArriveExactlyAsQueued) {
    const std::vector<std::string> awkward = {"quote \" and backslash \\",
                                              "line\nbreak\ttab\x01\x1f",
                                              "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x82\xa1",
                                              "</script>",
                                              "\\u0041 is not A",
                                              ""};
    const auto folder = StorageManager::ResolvePath(AnalyticsEventQueue::QueueStoragePath);
    std::filesystem::create_directories(folder);
    std::vector<std::string> earlier;
    for (const auto& text : awkward) {
        // The file is JSON inside JSON: an array of strings, each of them a dumped envelope.
        // Writing that array with ASCII escapes means the reader must decode them to get back the
        // same bytes.
        earlier.push_back(Json{{"eventName", "Earlier"}, {"eventData", {{"t", text}}}}.dump());
    }
    // Escapes where the writer would write the characters themselves.
    std::ofstream(folder / "2024-01-01T00-00-00-0000.json") << Json(earlier).dump(-1, ' ', true);
    auto& collector = StartCollector();
    UseCollector();
    vantree::Analytics::Create();
    for (const auto& text : awkward) {
        vantree::Analytics::LogEvent("Now", Json{{"t", text}});
    }
    std::vector<std::string> expected = earlier;
    // Read before the flush, while the events are still in memory: SessionStart and six texts,
    // which with the six earlier envelopes makes 13 expected.
    for (const auto& e : AnalyticsEventQueue::Queued()) {
        expected.push_back(e);
    }
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == expected.size(); }));
    std::vector<std::string> received;
    for (const auto& r : collector.Records()) {
        received.push_back(r.data);
    }
    // The two files go in the folder's listing order.
    std::sort(received.begin(), received.end());
    // Sorting both sides leaves out the order of arrival but still shows a lost, changed or
    // repeated envelope.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(received, expected);
}

TEST_F(UploadTest, SentFilesLeaveTheQueueAtOnceAndAreDeletedAtPause) {
    auto& collector = StartCollector();
    UseCollector();
    vantree::Analytics::Create();
    LogN(9);
    AnalyticsEventQueue::FlushToDisk(true);
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 10 && QueueFileCount() == 0; }));
    // A file that has been sent is moved to another folder first, so the queue can be empty while
    // the file still exists.
    EXPECT_EQ(StorageManager::ListFiles(vantree::internal::DataLogger::SentStoragePath).size(), 1u);
    // The folder is checked with no frame in between, so the deletion has to happen inside this
    // call.
    engine().SetPaused(true);
    EXPECT_TRUE(StorageManager::ListFiles(vantree::internal::DataLogger::SentStoragePath).empty());
    engine().SetPaused(false);
    // Uploads go on after the pause.
    LogN(6);
    AnalyticsEventQueue::FlushToDisk(true);
    // 10 + 6 = 16 exactly, so resuming from the pause must not add another SessionStart.
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 16 && QueueFileCount() == 0; }));
}

TEST_F(UploadTest, UploadsResumeWhenTheCollectorComesBack) {
    auto& collector = StartCollector();
    UseCollector();
    vantree::Analytics::Create();
    // The failure rate applies to registration answers as well. Raising it before the logger has
    // stopped waiting would hold up registration, and no upload would be tried at all.
    ASSERT_TRUE(
        Pump([] { return !vantree::internal::DataLogger::Shared()->waitForInitialization(); }));
    collector.SetFailureRate(1.0);
    platform::LogCapture log;
    LogN(9);
    AnalyticsEventQueue::FlushToDisk(true);
    // A third attempt means two have already failed, and the file must still be in the queue at
    // that point.
    ASSERT_TRUE(Pump([&] { return log.ContainsText("Calling PutRecordsAsync. Attempt #3"); }));
    EXPECT_EQ(QueueFileCount(), 1u);
    collector.SetFailureRate(0.0);
    ASSERT_TRUE(Pump([&] { return QueueFileCount() == 0; }));
    // Exactly ten, so the failed attempts left no records behind.
    EXPECT_EQ(collector.RecordCount(), 10u);
    EXPECT_TRUE(log.ContainsText("Successfully put 10 records after "));
}

TEST_F(UploadTest, UnreadableAndEmptyFilesDoNotStopThePass) {
    auto& collector = StartCollector();
    UseCollector();
    const auto folder = StorageManager::ResolvePath(AnalyticsEventQueue::QueueStoragePath);
    std::filesystem::create_directories(folder);
    // An array cut off in the middle of a string, as an interrupted write might leave it; the next
    // file is valid JSON with nothing in it.
    std::ofstream(folder / "2024-01-01T00-00-00-0000.json") << R"(["{\"eventName\":\"cut)";
    std::ofstream(folder / "2024-01-01T00-00-00-0001.json") << "[]";
    platform::LogCapture log;
    vantree::Analytics::Create();
    LogN(9);
    AnalyticsEventQueue::FlushToDisk(true);
    // The ten good events arrive and the queue empties although two bad files share the folder.
    ASSERT_TRUE(Pump([&] { return collector.RecordCount() == 10 && QueueFileCount() == 0; }));
    EXPECT_TRUE(log.ContainsText("Unreadable queue file: "));
    EXPECT_TRUE(log.ContainsText("Unexpected empty file: "));
    // The unreadable file is kept under its own name in another folder, so its contents are not
    // lost.
    EXPECT_TRUE(std::filesystem::exists(StorageManager::ResolvePath("Analytics/Unreadable") /
                                        "2024-01-01T00-00-00-0000.json"));
}

TEST_F(UploadTest, NothingIsLostOrSentTwiceAcrossARestart) {
    auto& collector = StartCollector();
    // Set before Create(), so the first run cannot register either and its 31 events (30 and a
    // SessionStart) stay on disk.
    collector.SetFailureRate(1.0);
    UseCollector();
    vantree::Analytics::Create();
    LogN(30, "Run1");
    AnalyticsEventQueue::FlushToDisk(true);
    Pump([] { return false; }, 40);
    EXPECT_EQ(collector.RecordCount(), 0u);
    Restart();  // quits; the second run finds the first run's files
    // The collector outlives Restart() together with its failure rate, so the rate has to be
    // lowered explicitly.
    collector.SetFailureRate(0.0);
    UseCollector();
    vantree::Analytics::Create();
    LogN(12, "Run2");
    AnalyticsEventQueue::FlushToDisk(true);
    // At least 44 rather than exactly 44: with a duplicate the wait still ends, and the exact
    // check below reports it.
    ASSERT_TRUE(Pump([&] { return QueueFileCount() == 0 && collector.RecordCount() >= 44; }));
    // Fifty more frames give a file sent a second time the chance to show up before the records
    // are counted.
    Pump([] { return false; }, 50);
    const auto records = collector.Records();
    EXPECT_EQ(records.size(), 44u);  // 30 + 12 + two SessionStarts
    EXPECT_EQ(Named(records, "Run1"), 30u);
    EXPECT_EQ(Named(records, "Run2"), 12u);
}

}  // namespace
}  // namespace hearts
