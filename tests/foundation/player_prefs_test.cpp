/*
 * Checks stored player settings at three levels: named flags and a counter, a logger that keeps
 * one file per key, and a logger on top of PlayerPrefs. Each test uses a temporary data directory,
 * so it starts as a fresh install. Flag setters change the store in memory and mark it dirty, and
 * a flush writes it out. Tests that care about persistence therefore reload the store before
 * reading back.
 */
#include "foundation/hearts_player_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace {

using hearts::FileLogger;
using hearts::HeartsPlayerPrefs;
using hearts::PlayerPrefsLogger;
using platform::LogCapture;
using platform::LogLevel;
using platform::PlayerPrefs;

namespace fs = std::filesystem;

// Pairs each accessor with its raw key, so a test can go around the setter and store values it
// would not write itself.
struct FlagCase {
    const char* key;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// The keys differ from the accessor names, for example "reviewed" behind HasRated. They are the
// stored format: changing one would make values that players already have read as unset.
const std::vector<FlagCase>& Flags() {
    static const std::vector<FlagCase> flags = {
        {"reviewed", HeartsPlayerPrefs::HasRated, HeartsPlayerPrefs::SetHasRated},
        {"disliked", HeartsPlayerPrefs::HasDisliked, HeartsPlayerPrefs::SetHasDisliked},
        {"surveyTaken", HeartsPlayerPrefs::HasTakenSurvey, HeartsPlayerPrefs::SetHasTakenSurvey},
        {"surveyDeclined", HeartsPlayerPrefs::HasDeclinedSurvey,
         HeartsPlayerPrefs::SetHasDeclinedSurvey},
        {"sfxMuted", HeartsPlayerPrefs::IsSFXMuted, HeartsPlayerPrefs::SetIsSFXMuted},
        {"musicMuted", HeartsPlayerPrefs::IsMusicMuted, HeartsPlayerPrefs::SetIsMusicMuted},
    };
    return flags;
}

class HeartsPlayerPrefsTest : public hearts::test_support::TempDataDirTest {};

TEST_F(HeartsPlayerPrefsTest, FreshInstallReadsEverythingOffAndUnset) {
    for (const auto& flag : Flags()) {
        EXPECT_FALSE(flag.get()) << flag.key;
    }
    EXPECT_EQ(HeartsPlayerPrefs::DeclinedToRateCount(), 0);
    // These tell "never stored" from "stored as false", which the flag getters cannot, since both
    // read as false.
    EXPECT_FALSE(HeartsPlayerPrefs::HasSFXMutedBeenSet());
    EXPECT_FALSE(HeartsPlayerPrefs::HasMusicMutedBeenSet());
}

TEST_F(HeartsPlayerPrefsTest, FlagsAreTrueOnlyForAStoredOne) {
    for (const auto& flag : Flags()) {
        SCOPED_TRACE(flag.key);
        // Only exactly 1 counts as true, so 2 and -1 read as false and not as non-zero truths.
        for (const auto& [stored, expected] :
             std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {0, false}, {-1, false}}) {
            PlayerPrefs::SetInt(flag.key, stored);
            EXPECT_EQ(flag.get(), expected) << "stored " << stored;
        }
        // The float replaces the integer under the same key, and the getter does not convert it
        // back.
        PlayerPrefs::SetFloat(flag.key, 1.0f);
        EXPECT_FALSE(flag.get()) << "a float is not the integer 1";

        flag.set(true);
        // The default of -5 can't be mistaken for a stored 0 or 1, so a setter that wrote nothing
        // would be noticed.
        EXPECT_EQ(PlayerPrefs::GetInt(flag.key, -5), 1);
        flag.set(false);
        EXPECT_EQ(PlayerPrefs::GetInt(flag.key, -5), 0);
    }
}

TEST_F(HeartsPlayerPrefsTest, CounterAndExistenceChecksUseTheirKeys) {
    // The count has no increment of its own; callers read, add one and write. From nothing stored
    // this goes 0, 1, 2.
    HeartsPlayerPrefs::SetDeclinedToRateCount(HeartsPlayerPrefs::DeclinedToRateCount() + 1);
    HeartsPlayerPrefs::SetDeclinedToRateCount(HeartsPlayerPrefs::DeclinedToRateCount() + 1);
    EXPECT_EQ(PlayerPrefs::GetInt("declinedToReviewCount"), 2);

    // Storing false still creates the key, which is all that the existence check looks at.
    HeartsPlayerPrefs::SetIsSFXMuted(false);
    EXPECT_TRUE(HeartsPlayerPrefs::HasSFXMutedBeenSet());
    EXPECT_FALSE(HeartsPlayerPrefs::HasMusicMutedBeenSet());
    HeartsPlayerPrefs::SetIsMusicMuted(false);
    EXPECT_TRUE(HeartsPlayerPrefs::HasMusicMutedBeenSet());

    // Setters leave saving to the store, which writes at the next frame end.
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    PlayerPrefs::Flush();
    // Rereads the store from disk, so the checks below see what the flush saved and not values
    // left in memory.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(HeartsPlayerPrefs::DeclinedToRateCount(), 2);
    EXPECT_TRUE(HeartsPlayerPrefs::HasMusicMutedBeenSet());
}

class FileLoggerTest : public hearts::test_support::TempDataDirTest {
protected:
    FileLogger logger;
};

TEST_F(FileLoggerTest, MissingKeysReadTheirDefaults) {
    // The starting values differ from every default, which shows that a missing key overwrites the
    // output instead of leaving it alone.
    int i = 7;
    float f = 7.0f;
    std::string s = "x";
    logger.Read("missing", i);
    logger.Read("missing", f);
    logger.Read("missing", s);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(s, "");
    EXPECT_FALSE(logger.HasKey("missing"));

    // The temporary stream closes at once and leaves a file of zero length. It exists, yet both
    // number types read from it as if it were missing.
    std::ofstream(DataDir() / "empty.key");
    logger.Read("empty", i);
    logger.Read("empty", f);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(f, 0.0f);
}

TEST_F(FileLoggerTest, ValuesRoundTripThroughKeyFiles) {
    logger.Write("count", 42);
    // Compared exactly below, so the text in the file must carry enough digits to give back the
    // same float.
    logger.Write("volume", 0.1f);
    logger.Write("name", std::string_view("hearts"));
    EXPECT_TRUE(fs::exists(DataDir() / "count.key"));
    EXPECT_TRUE(logger.HasKey("count"));

    int i = 0;
    float f = 0.0f;
    std::string s;
    logger.Read("count", i);
    logger.Read("volume", f);
    logger.Read("name", s);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(f, 0.1f);
    EXPECT_EQ(s, "hearts");

    // A second write replaces the first; appending would have left "42-3".
    logger.Write("count", -3);
    logger.Read("count", i);
    EXPECT_EQ(i, -3);
}

TEST_F(FileLoggerTest, TextThatIsNotANumberFailsToRead) {
    logger.Write("bad", std::string_view("abc"));
    // Well-formed digits that exceed the range of int, so the error differs from the one for
    // "abc".
    logger.Write("big", std::string_view("99999999999"));
    int i = 0;
    float f = 0.0f;
    EXPECT_THROW(logger.Read("bad", i), std::invalid_argument);
    EXPECT_THROW(logger.Read("bad", f), std::invalid_argument);
    EXPECT_THROW(logger.Read("big", i), std::out_of_range);

    // A leading blank, a plus sign and a trailing newline are accepted around the digits.
    logger.Write("padded", std::string_view(" +12\n"));
    logger.Read("padded", i);
    EXPECT_EQ(i, 12);
}

TEST_F(FileLoggerTest, KeysThatAreNotPlainFileNamesAreRefused) {
    LogCapture log;
    logger.Write("../escape", 1);
    int i = 0;
    // A refused key reads like a missing one, so i changes from 0 to the default -1.
    logger.Read("../escape", i);
    EXPECT_EQ(i, -1);
    EXPECT_FALSE(logger.HasKey("../escape"));
    EXPECT_FALSE(logger.HasKey("a/b"));
    EXPECT_FALSE(logger.HasKey(""));
    // One error for each refused call: a write, a read and three key checks.
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 5u);
    // This is where "../escape" would have landed, one level above the data directory.
    EXPECT_FALSE(fs::exists(DataDir().parent_path() / "escape.key"));
    EXPECT_TRUE(fs::is_empty(DataDir()));
}

TEST_F(HeartsPlayerPrefsTest, PlayerPrefsLoggerSavesAtOnce) {
    const PlayerPrefsLogger logger;
    // Leaves the store dirty on purpose. The logger's writes save the whole store, so this flag
    // reaches the disk along with the logger's own keys.
    HeartsPlayerPrefs::SetHasRated(true);
    logger.Write("n", 3);
    logger.Write("f", 1.5f);
    logger.Write("s", std::string_view("t"));
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    PlayerPrefs::ReloadForTests();
    int i = 0;
    float f = 0.0f;
    std::string s;
    logger.Read("n", i);
    logger.Read("f", f);
    logger.Read("s", s);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "t");
    EXPECT_TRUE(HeartsPlayerPrefs::HasRated());

    // Deletion is saved at once as well and covers every key in the store, including the flag set
    // without the logger.
    logger.DeleteAllKeys();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(logger.HasKey("n"));
    EXPECT_FALSE(HeartsPlayerPrefs::HasRated());
    logger.Read("n", i);
    // A missing integer reads as 0 here, while FileLogger gives -1.
    EXPECT_EQ(i, 0);
}

}  // namespace
