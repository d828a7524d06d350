// Damaged and crafted save files and player records fail their read cleanly:
// logged, nothing returned, never a group taken for a command or a number
// converted out of range.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/json_logger.h"
#include "game/command_registry.h"
#include "game/hearts_data_model.h"
#include "meta/locations.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace hearts {
namespace {

using platform::LogCapture;
using platform::LogLevel;

// One file name serves every case; each write replaces the save before it.
constexpr const char* kSave = "hearts_save.txt";

// A save as the game writes it, with `groups` as its "commands".
std::string SaveText(const std::string& groups, const std::string& startScore = "0") {
    // The start score goes in as a bare token, without quotes, so a case can supply any number
    // form, such as 1e10 or 4294967309. An empty groups text gives an empty command list.
    return R"({"$type":"HeartsDataModel","id":"normal","gameType":"Local",)"
           R"("players":[{"isHuman":true,"difficultyLevel":1},{"isHuman":false,"difficultyLevel":1},)"
           R"({"isHuman":false,"difficultyLevel":1},{"isHuman":false,"difficultyLevel":1}],)"
           R"("startingPassDirection":"Left","gameStartScore":)" +
           startScore + R"(,"gameEndScore":100,"locationID":"","cardsPerPlayer":13,"commands":[)" +
           groups + "]}";
}

// The "$id" of 1 is what the first damaged case points back at with its "$ref".
const std::string kGroup =
    R"({"$type":"CommandGroup","$id":"1","Tags":null,"Commands":[{"$type":"DealCommand",)"
    R"("HasExecuted":false,"Delay":0}]})";

struct SaveCase {
    const char* what;
    std::string text;
    // A piece of text that must occur in at least one captured log entry.
    const char* message;
};

class SaveDamagedTest : public test_support::TempDataDirTest {
protected:
    void SetUp() override { RegisterGameCommands(); }
};

TEST_F(SaveDamagedTest, EachDamagedSaveReadsAsNothingWithItsMessage) {
    // Every text is valid JSON, so it is the typed reading that has to refuse it. The value
    // 4294967309 is 2^32 + 13: cut to 32 bits it would turn into a plausible score of 13, and it
    // must be refused instead.
    const std::vector<SaveCase> cases = {
        {"a group given as a command",
         SaveText(kGroup + R"(,{"$type":"CommandGroup","Tags":null,"Commands":[{"$ref":"1"}]})"),
         "without references"},
        {"an int as a huge float", SaveText("", "1e10"), "member \"gameStartScore\""},
        {"an int as an enormous float", SaveText("", "1e300"), "out of range"},
        {"an int too large for its member", SaveText("", "4294967309"), "out of range"},
        {"a float out of range",
         SaveText(R"({"$type":"CommandGroup","Tags":null,"Commands":[)"
                  R"({"$type":"DealCommand","HasExecuted":false,)"
                  R"("Delay":1e300}]})"),
         "member \"Delay\""},
        {"a command of an unknown class",
         SaveText(R"({"$type":"CommandGroup","Tags":null,"Commands":[{"$type":"Nope"}]})"),
         "unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::FileStore::WriteText(kSave, c.text));
        // Created after the write and anew for each case, so the count below covers this read
        // alone.
        LogCapture log;
        EXPECT_EQ(HeartsDataModel::Read(kSave), nullptr);
        // Exactly one entry: a fault is reported once, not again by each level that gives up.
        ASSERT_EQ(log.CountAtLeast(LogLevel::Error), 1u);
        bool named = false;
        for (const auto& entry : log.Entries()) {
            named = named || entry.message.find(c.message) != std::string::npos;
        }
        EXPECT_TRUE(named) << "the log names the fault";
    }
    // The undamaged form of the same file reads.
    ASSERT_TRUE(platform::FileStore::WriteText(kSave, SaveText(kGroup)));
    // Without this control a reader that refuses every file would pass the cases above.
    EXPECT_NE(HeartsDataModel::Read(kSave), nullptr);
}

TEST_F(SaveDamagedTest, TheNoDateOfTheLocationRecordsLoadsAndDatesOutsideTheClockDoNot) {
    // Only the date varies between calls, so a null result is down to the date.
    const auto read = [](const std::string& date) {
        return JsonLogger::GetJsonObject<UnlockedLocationsData>(
            R"({"unlockedLocations":["a"],"locationsStatus":{"a":{"GamesCompleted":1,)"
            R"("CurrencySpent":0,"UnlockDate":")" +
                date + R"(","LocationCompleted":false}}})",
            false);
    };
    const auto none = read("0001-01-01T00:00:00Z");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->LocationsStatus().at("a").UnlockDate.IsMin());
    EXPECT_NE(JsonLogger::GetJsonString(*none, false, false).find("0001-01-01T00:00:00.000Z"),
              std::string::npos)
        << "the no-date value writes back as itself";

    LogCapture log;
    // The first is a real calendar date, yet it is refused while year 1 above is accepted, so that
    // early value is a special case. The second has an hour of 25.
    EXPECT_EQ(read("1500-06-01T00:00:00Z"), nullptr);
    EXPECT_EQ(read("2024-06-01T25:00:00Z"), nullptr);
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace hearts
