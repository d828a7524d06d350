#include "services/vantree_storage.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/io/storage.h"

namespace vantree {

namespace fs = std::filesystem;

fs::path StorageManager::ResolvePath(const std::string& path) {
    return platform::Application::PersistentDataPath() / path;
}

fs::path StorageManager::Resolve(const std::string& path, const fs::path& fileName) {
    return fileName.is_absolute() ? fileName : ResolvePath(path) / fileName;
}

fs::path StorageManager::GetTimeStampFileName(const std::string& path,
                                              const std::string& extension) {
    const std::string stamp = internal::UtcClock::FormatFileStamp(internal::UtcClock::Now());
    const fs::path folder = ResolvePath(path);
    // Several flushes within one second would probe every name taken in
    // that second again; starting after the last name handed out keeps the
    // probe short and the names in the order they were written.
    struct LastName {
        fs::path folder;
        std::string stamp;
        int next = 0;
    };
    static LastName last;
    int counter = (last.folder == folder && last.stamp == stamp) ? last.next : 0;
    for (;; ++counter) {
        fs::path candidate = folder / fmt::format("{}-{:04d}{}", stamp, counter, extension);
        std::error_code ec;
        if (!fs::exists(candidate, ec)) {
            last = LastName{folder, stamp, counter + 1};
            return candidate;
        }
    }
}

fs::path StorageManager::WriteJsonToTimeStampFile(const std::string& path, const Json& o) {
    fs::path full = GetTimeStampFileName(path, ".json");
    WriteJson(full, o);
    return full;
}

fs::path StorageManager::WriteTextToTimeStampFile(const std::string& path,
                                                  const std::string& jsonText) {
    fs::path full = GetTimeStampFileName(path, ".json");
    WriteText(full, jsonText);
    return full;
}

void StorageManager::WriteJson(const fs::path& fullPath, const Json& o) {
    WriteText(fullPath, o.dump());
}

void StorageManager::WriteText(const fs::path& fullPath, const std::string& jsonText) {
    platform::Log::Info(fmt::format("Writing json to {}", fullPath.string()));
    const fs::path folder = fullPath.parent_path();
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        platform::Log::Info(fmt::format("Creating path: {}", folder.string()));
        fs::create_directories(folder, ec);
    }
    if (fs::exists(fullPath, ec)) {
        platform::Log::Error(
            fmt::format("Filename exists at path: {}; this should not happen", fullPath.string()));
        throw std::runtime_error("file exists: " + fullPath.string());
    }
    std::string error;
    // Atomic, so the uploader never reads a partial file, but not synced
    // here: a queue file is written every few seconds while a game logs,
    // and waiting for the disk each time showed in the frame time. The
    // engine syncs deferred writes at pause and quit; only a power cut in
    // between can lose a batch of analytics events.
    if (!platform::FileStore::WriteFileAtomically(fullPath, jsonText, error,
                                                  platform::WriteSync::Deferred)) {
        throw std::runtime_error(error);
    }
}

std::vector<fs::path> StorageManager::ListFiles(const std::string& path) {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path folder = ResolvePath(path);
    if (!fs::is_directory(folder, ec)) {
        return files;
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) &&
            entry.path().filename().string().find(".tmp-") == std::string::npos) {
            files.push_back(entry.path());
        }
    }
    return files;
}

Json StorageManager::ReadJson(const std::string& path, const fs::path& fileName) {
    std::error_code ec;
    auto text = platform::FileStore::ReadFile(Resolve(path, fileName), ec);
    if (!text) {
        throw std::runtime_error(ec ? ec.message() : "cannot read " + fileName.string());
    }
    return Json::parse(*text);
}

bool StorageManager::DeleteFile(const std::string& path, const fs::path& fileName) {
    std::error_code ec;
    return fs::remove(Resolve(path, fileName), ec);
}

bool StorageManager::MoveFile(const std::string& path, const fs::path& fileName,
                              const std::string& toPath) {
    std::error_code ec;
    const fs::path from = Resolve(path, fileName);
    const fs::path folder = ResolvePath(toPath);
    fs::create_directories(folder, ec);
    fs::rename(from, folder / from.filename(), ec);
    return !ec;
}

}  // namespace vantree
