#pragma once
// A fresh persistent-data folder for one test. ctest runs tests as parallel
// processes, so the name is unique per process and per use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/io/application.h"
#include "platform/io/storage.h"

namespace hearts::test_support {

class TempDataDir {
public:
    TempDataDir() : previous_(platform::Application::PersistentDataPath()) {
        std::random_device device;
        path_ = std::filesystem::temp_directory_path() /
                ("hearts-test-" + std::to_string(::getpid()) + "-" + std::to_string(device()) +
                 "-" + std::to_string(device()));
        std::filesystem::create_directories(path_);
        platform::Application::SetPersistentDataPath(path_);
        platform::PlayerPrefs::ReloadForTests();
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    ~TempDataDir() {
        platform::FileStore::SetFailBeforeRenameForTests(false);
        platform::PlayerPrefs::ReloadForTests();
        platform::Application::SetPersistentDataPath(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Base fixture for tests that touch the persistent-data folder.
class TempDataDirTest : public ::testing::Test {
protected:
    const std::filesystem::path& DataDir() const { return dataDir_.Path(); }

private:
    TempDataDir dataDir_;
};

}  // namespace hearts::test_support
