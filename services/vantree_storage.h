#pragma once
// The analytics SDK's files, all inside the persistent-data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/vantree_common.h"

namespace vantree {

class StorageManager {
public:
    static std::filesystem::path ResolvePath(const std::string& path);
    // The next free "<stamp>-NNNN<extension>" in the folder.
    static std::filesystem::path GetTimeStampFileName(const std::string& path,
                                                      const std::string& extension = ".json");
    // Writes to a new time-stamped file and returns its full path; throws
    // std::runtime_error when the file could not be written.
    static std::filesystem::path WriteJsonToTimeStampFile(const std::string& path, const Json& o);
    // The same for JSON text already written.
    static std::filesystem::path WriteTextToTimeStampFile(const std::string& path,
                                                          const std::string& jsonText);
    // Written to a temporary name and renamed, so a reader never sees half a
    // file. Throws std::runtime_error on failure.
    static void WriteJson(const std::filesystem::path& fullPath, const Json& o);
    static void WriteText(const std::filesystem::path& fullPath, const std::string& jsonText);
    // Complete files of the folder (temporary files of unfinished writes are
    // left out), in the order the file system lists them.
    static std::vector<std::filesystem::path> ListFiles(const std::string& path);
    // Throws on a missing or unparsable file.
    static Json ReadJson(const std::string& path, const std::filesystem::path& fileName);
    static bool DeleteFile(const std::string& path, const std::filesystem::path& fileName);
    // Moves a file into `toPath` (created when missing), keeping its name.
    static bool MoveFile(const std::string& path, const std::filesystem::path& fileName,
                         const std::string& toPath);

private:
    static std::filesystem::path Resolve(const std::string& path,
                                         const std::filesystem::path& fileName);
};

}  // namespace vantree
