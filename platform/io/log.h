#pragma once
// The engine log: every message goes to stderr, to the log file in the
// persistent-data folder once one is set, and to every hook.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/event.h"

namespace platform {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Exception = 3 };

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Exception(std::string_view message) { Write(LogLevel::Exception, message); }

    // Sees every message with its level while the handle lives.
    [[nodiscard]] static Subscription AddHook(Hook hook);

    // Starts (or stops, with an empty path) appending to a log file.
    static void SetFile(const std::filesystem::path& path);
    static void SetStderr(bool enabled);
    // Messages below this level skip stderr (hooks and the file see all).
    static void SetStderrMinLevel(LogLevel level);
};

// Collects messages while alive; tests use it to check exact log lines.
class LogCapture {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };
    LogCapture();
    const std::vector<Entry>& Entries() const { return entries_; }
    bool Contains(LogLevel level, std::string_view message) const;
    bool ContainsText(std::string_view fragment) const;
    std::size_t CountAtLeast(LogLevel level) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
    Subscription hook_;
};

}  // namespace platform
