/*
 * Tests the file store and the preferences kept on top of it, against real files in a temporary
 * data folder. Calls go through the static FileStore and PlayerPrefs functions, while RawEntries
 * and WriteRawFile go round them to see or plant what the store would hide. LogCapture counts
 * errors, which separates refused input from files that are merely missing. The preferences live
 * in memory until Save, Flush or Quit, so the tests reload them to prove that a value came from
 * the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace {

using platform::FileStore;
using platform::LogCapture;
using platform::LogLevel;
using platform::PlayerPrefs;

namespace fs = std::filesystem;

// Lists everything in the folder, including temporaries and sub-folders that FileStore::List
// leaves out. The directory iterator promises no order, so the names are sorted to be comparable.
std::vector<std::string> RawEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void WriteRawFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class FileStoreTest : public hearts::test_support::TempDataDirTest {};

struct NameCase {
    std::string name;
    bool valid;
};

TEST_F(FileStoreTest, InvalidNamesAreRefusedWithoutTouchingTheDisk) {
    // Beside the data folder, under a name no other run uses.
    const std::string escape = DataDir().filename().string() + "-escape";
    // The name with a zero byte needs its explicit length of 3, or the string would end after the
    // "a". "a..b" is refused although it holds no separator.
    const std::vector<NameCase> cases = {
        {"../" + escape, false},
        {"ok.txt", true},
        {".hidden", true},
        {"hearts_save.txt", true},
        {"../x", false},
        {"a/b", false},
        {"a\\b", false},
        {"/etc/passwd", false},
        {"..", false},
        {".", false},
        {"", false},
        {"a..b", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("name \"" + c.name + "\"");
        EXPECT_EQ(FileStore::IsValidName(c.name), c.valid);
        if (c.valid) {
            EXPECT_EQ(FileStore::PathOf(c.name), DataDir() / c.name);
            continue;
        }
        // A new capture for each case, so the count below starts from zero every time.
        LogCapture log;
        EXPECT_TRUE(FileStore::PathOf(c.name).empty());
        EXPECT_FALSE(FileStore::WriteText(c.name, "data"));
        EXPECT_FALSE(FileStore::ReadText(c.name).has_value());
        EXPECT_FALSE(FileStore::Exists(c.name));
        EXPECT_FALSE(FileStore::Delete(c.name));
        EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 4u);
    }
    EXPECT_TRUE(RawEntries(DataDir()).empty());
    // A write that got out would land beside the data folder, where the listing above cannot see
    // it.
    EXPECT_FALSE(fs::exists(DataDir().parent_path() / escape));
}

TEST_F(FileStoreTest, FailureBeforeRenameKeepsThePreviousFileAndLeavesNoTemporary) {
    ASSERT_TRUE(FileStore::WriteText("save.txt", "old"));

    // The switch stays on until it is turned off, so it must be reset before the write that should
    // succeed.
    FileStore::SetFailBeforeRenameForTests(true);
    LogCapture log;
    EXPECT_FALSE(FileStore::WriteText("save.txt", "new"));
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1u);
    EXPECT_EQ(FileStore::ReadText("save.txt"), "old");
    EXPECT_EQ(RawEntries(DataDir()), std::vector<std::string>{"save.txt"});

    FileStore::SetFailBeforeRenameForTests(false);
    EXPECT_TRUE(FileStore::WriteText("save.txt", "new"));
    EXPECT_EQ(FileStore::ReadText("save.txt"), "new");
    EXPECT_EQ(RawEntries(DataDir()), std::vector<std::string>{"save.txt"});
}

TEST_F(FileStoreTest, WriteCreatesAMissingFolder) {
    const auto nested = DataDir() / "not" / "yet";
    platform::Application::SetPersistentDataPath(nested);
    EXPECT_FALSE(fs::exists(nested));
    // The length of 8 counts the zero byte in the middle; text must be stored by length and not
    // cut there.
    EXPECT_TRUE(FileStore::WriteText("a.txt", std::string("bin\0ary\n", 8)));
    EXPECT_EQ(FileStore::ReadText("a.txt"), std::string("bin\0ary\n", 8));
}

TEST_F(FileStoreTest, MissingFilesReadAsNothingWithoutAnError) {
    LogCapture log;
    EXPECT_FALSE(FileStore::ReadText("missing.txt").has_value());
    EXPECT_FALSE(FileStore::Exists("missing.txt"));
    EXPECT_FALSE(FileStore::Delete("missing.txt"));
    // A missing file is an ordinary answer, unlike an invalid name, which logs errors.
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 0u);

    ASSERT_TRUE(FileStore::WriteText("there.txt", "x"));
    EXPECT_TRUE(FileStore::Delete("there.txt"));
    EXPECT_FALSE(FileStore::Exists("there.txt"));
}

TEST_F(FileStoreTest, ListsPlainFilesSortedWithoutFoldersOrUnfinishedWrites) {
    for (const char* name : {"b.txt", "hearts_save.txt", "a.txt", "old_hearts_save.txt.bak"}) {
        ASSERT_TRUE(FileStore::WriteText(name, "x"));
    }
    fs::create_directory(DataDir() / "hearts_save.txt.d");
    // Planted after the writes above, because the store's first use of a folder sweeps such files
    // away. Here List itself has to leave it out.
    WriteRawFile(DataDir() / "a.txt.tmp-0123456789abcdef", "partial");

    EXPECT_EQ(FileStore::List(), (std::vector<std::string>{"a.txt", "b.txt", "hearts_save.txt",
                                                           "old_hearts_save.txt.bak"}));
    // The text may stand anywhere in the name, so the .bak file matches too. The folder matches by
    // name but is not a file.
    EXPECT_EQ(FileStore::ListContaining("hearts_save.txt"),
              (std::vector<std::string>{"hearts_save.txt", "old_hearts_save.txt.bak"}));
    EXPECT_TRUE(FileStore::ListContaining("nothing").empty());
    EXPECT_FALSE(FileStore::Exists("hearts_save.txt.d"));
}

TEST_F(FileStoreTest, ListOfAMissingFolderIsEmpty) {
    platform::Application::SetPersistentDataPath(DataDir() / "absent");
    EXPECT_TRUE(FileStore::List().empty());
}

class PlayerPrefsTest : public hearts::test_support::TempDataDirTest {};

TEST_F(PlayerPrefsTest, ValuesRoundTripThroughTheFile) {
    PlayerPrefs::SetInt("count", -7);
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetString("name", "Zoë \"quoted\"");
    EXPECT_TRUE(PlayerPrefs::Save());

    // Drops the values in memory, so the reads below depend on what Save wrote.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("count"), -7);
    // Compared exactly: the file must keep enough digits for the same float to come back.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë \"quoted\"");
    EXPECT_TRUE(fs::exists(DataDir() / "prefs.json"));
}

TEST_F(PlayerPrefsTest, EachKeyHoldsOneTypeAndOtherTypesReadTheDefault) {
    PlayerPrefs::SetInt("k", 3);
    // A value of another type is not converted: the stored 3 gives the default 7.5, not 3.0.
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 7.5f), 7.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 3);

    PlayerPrefs::SetFloat("k", 2.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat("k"), 2.0f);

    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ReloadForTests();
    // The type has to survive the file as well. 2.0 is a whole number, and if it came back as an
    // int this would give 2 instead of the default 9.
    EXPECT_EQ(PlayerPrefs::GetInt("k", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat("k"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
}

TEST_F(PlayerPrefsTest, ChangesReachTheDiskOnFlushOnlyWhenDirty) {
    PlayerPrefs::SetInt("a", 1);
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    // Setting a value changes memory alone; the file appears with the flush.
    EXPECT_FALSE(fs::exists(DataDir() / "prefs.json"));
    PlayerPrefs::Flush();
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    // Setting an equal value is no change, so the next frame end writes nothing.
    PlayerPrefs::SetInt("a", 1);
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::SetString("b", "x");
    PlayerPrefs::Flush();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("b"), "x");

    PlayerPrefs::DeleteAll();
    PlayerPrefs::Flush();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, QuittingSavesUnsavedChanges) {
    PlayerPrefs::SetInt("late", 5);
    // Neither Save nor Flush is called, so quitting is the only thing that can have written the
    // value.
    platform::Application::Quit();
    platform::Application::ResetForTests();
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("late"), 5);
}

TEST_F(PlayerPrefsTest, AnUnreadableFileStartsEmptyWithAnError) {
    // Planted before the first use of the preferences, since that use loads the file and must log
    // the error inside the capture.
    WriteRawFile(DataDir() / "prefs.json", "{ not json");
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    EXPECT_EQ(log.CountAtLeast(LogLevel::Error), 1u);
    PlayerPrefs::SetInt("fresh", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
}

TEST_F(PlayerPrefsTest, MovingTheDataFolderReadsThatFoldersPreferences) {
    PlayerPrefs::SetInt("here", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("unsaved", 1);

    // Moving the folder drops the unsaved change instead of writing it to either folder. Nothing
    // is dirty afterwards, so the flush must not even create the new folder.
    platform::Application::SetPersistentDataPath(DataDir() / "other");
    EXPECT_FALSE(PlayerPrefs::HasKey("here"));
    PlayerPrefs::Flush();
    EXPECT_FALSE(fs::exists(DataDir() / "other"));

    platform::Application::SetPersistentDataPath(DataDir());
    EXPECT_TRUE(PlayerPrefs::HasKey("here"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
}

}  // namespace
