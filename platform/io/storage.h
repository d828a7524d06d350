#pragma once
// Files and device preferences in the persistent-data folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform {

// Plain files directly inside Application::PersistentDataPath(). Names are
// single path components, so no caller can reach outside the folder.
class FileStore {
public:
    static bool IsValidName(std::string_view name);

    // The full path of `name`; empty for an invalid name.
    static std::filesystem::path PathOf(std::string_view name);

    static bool Exists(std::string_view name);
    // Nothing for a missing or unreadable file or an invalid name.
    static std::optional<std::string> ReadText(std::string_view name);
    // Replaces the file atomically; the folder is created when missing.
    static bool WriteText(std::string_view name, std::string_view text);
    // True when a file was removed.
    static bool Delete(std::string_view name);

    // Files directly in the folder, sorted by name; temporary files of
    // unfinished writes are left out.
    static std::vector<std::string> List();
    static std::vector<std::string> ListContaining(std::string_view fragment);

    // Path-level helpers for callers that already hold a checked path. They
    // log nothing: `error` says what went wrong.
    static std::optional<std::string> ReadFile(const std::filesystem::path& path,
                                               std::error_code& error);
    // Writes "<file>.tmp-<random>" beside `path`, syncs it and renames it
    // over `path`; before the rename any failure removes the temporary file
    // and leaves the previous file as it was.
    static bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    std::string& error);

    // While on, writes fail after the temporary file is written and before
    // the rename.
    static void SetFailBeforeRenameForTests(bool fail);
};

// Typed key-value preferences, kept in memory and saved as "prefs.json".
// Each key holds one type; reading it as another type yields the default.
// Changes reach the disk on Save(), on Flush() when something changed (the
// engine calls it at every frame end) and when the application quits.
class PlayerPrefs {
public:
    static constexpr std::string_view kFileName = "prefs.json";

    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    // Writes every preference now; false when the file could not be written.
    static bool Save();
    // Saves only when something changed since the last save.
    static void Flush();
    static bool IsDirty();

    // Forgets the in-memory values without saving; the next use reloads.
    static void ReloadForTests();
};

}  // namespace platform
