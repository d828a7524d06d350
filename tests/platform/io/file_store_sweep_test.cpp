// Temporary files of writes killed before their rename are removed when the
// file store opens its folder: only our own pattern, only in that folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/application.h"
#include "platform/io/storage.h"
#include "tests/support/temp_data_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::FileStore;

void Touch(const fs::path& path) {
    // The unnamed stream is destroyed at the end of the statement, so the byte is written and the
    // file closed before the caller goes on.
    std::ofstream(path, std::ios::binary) << "x";
}

class FileStoreSweepTest : public hearts::test_support::TempDataDirTest {};

TEST_F(FileStoreSweepTest, OpeningTheFolderRemovesOnlyOurStaleTemporaryFiles) {
    // What counts as stale is a name, then ".tmp-", then exactly 16 hex digits. The list below
    // breaks one of these conditions at a time.
    const std::vector<std::string> stale = {"hearts_save.txt.tmp-0123456789abcdef",
                                            "prefs.json.tmp-fedcba9876543210"};
    const std::vector<std::string> kept = {
        "hearts_save.txt",
        "notes.tmp-draft",                       // not our suffix
        "hearts_save.txt.tmp-0123456789abcdeg",  // not hex
        "hearts_save.txt.tmp-0123456789abcde",   // too short
        ".tmp-0123456789abcdef",                 // no name before it
    };
    for (const auto& name : stale) {
        Touch(DataDir() / name);
    }
    for (const auto& name : kept) {
        Touch(DataDir() / name);
    }
    // A folder may fit the pattern too, and must survive the sweep.
    fs::create_directories(DataDir() / "folder.tmp-0123456789abcdef");
    fs::create_directories(DataDir() / "sub");
    Touch(DataDir() / "sub" / "inner.txt.tmp-0123456789abcdef");

    // Opening is what sweeps, so all the files must be in place before this call.
    FileStore::Open();

    for (const auto& name : stale) {
        EXPECT_FALSE(fs::exists(DataDir() / name)) << name;
    }
    for (const auto& name : kept) {
        EXPECT_TRUE(fs::exists(DataDir() / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(DataDir() / "folder.tmp-0123456789abcdef"));
    EXPECT_TRUE(fs::exists(DataDir() / "sub" / "inner.txt.tmp-0123456789abcdef"))
        << "sub-folders are not the store's";
}

TEST_F(FileStoreSweepTest, TheFirstUseOfAMovedFolderSweepsIt) {
    const fs::path other = DataDir() / "moved";
    fs::create_directories(other);
    Touch(other / "Goals.json.tmp-00000000000000ff");
    platform::Application::SetPersistentDataPath(other);
    // No Open here: Exists is the first use of the new path and must sweep on its own. It answers
    // false because only a temporary of that name was there.
    EXPECT_FALSE(FileStore::Exists("Goals.json"));
    EXPECT_FALSE(fs::exists(other / "Goals.json.tmp-00000000000000ff"));
    // The path is set through a static call, so it is put back once the test is done with it.
    platform::Application::SetPersistentDataPath(DataDir());
}

}  // namespace
