/*
 * Passes each message to stderr, then to the file, then to the hooks, all held in one process-wide
 * state. The setters change that state, and the next Write reads it. LogCapture joins the same
 * hook list, so its queries cover only what was written while it was subscribed.
 */
#include "platform/io/log.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace platform {
namespace {

struct LogState {
    Event<LogLevel, std::string_view> hooks;
    std::ofstream file;
    bool toStderr = true;
    LogLevel stderrMin = LogLevel::Info;
    bool writing = false;
};

// Built on first use, so a static initialiser elsewhere can already log.
LogState& LogsState() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "Info";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
        case LogLevel::Exception:
            return "Exception";
    }
    return "Info";
}

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = LogsState();
    if (s.toStderr && level >= s.stderrMin) {
        std::cerr << '[' << LogLevelName(level) << "] " << message << '\n';
    }
    if (s.file.is_open()) {
        s.file << '[' << LogLevelName(level) << "] " << message << '\n';
        s.file.flush();
    }
    // A hook that logs must not recurse forever.
    if (s.writing) {
        // The nested message has already reached stderr and the file; only the hooks miss it.
        return;
    }
    s.writing = true;
    try {
        s.hooks.Invoke(level, message);
    } catch (...) {
        // Without this reset, one throwing hook would silence the hooks for good.
        s.writing = false;
        throw;
    }
    s.writing = false;
}

Subscription Log::AddHook(Hook hook) {
    return LogsState().hooks.Add(std::move(hook));
}

void Log::SetFile(const std::filesystem::path& path) {
    LogState& s = LogsState();
    if (s.file.is_open()) {
        s.file.close();
    }
    if (!path.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        s.file.open(path, std::ios::out | std::ios::trunc);
    }
}

void Log::SetStderr(bool enabled) {
    LogsState().toStderr = enabled;
}
void Log::SetStderrMinLevel(LogLevel level) {
    LogsState().stderrMin = level;
}

LogCapture::LogCapture() {
    // The text is copied because a view need not outlive the call. The lambda holds this object's
    // address, so a capture must stay in place while subscribed.
    hook_ = Log::AddHook([this](LogLevel level, std::string_view message) {
        entries_.push_back({level, std::string(message)});
    });
}

bool LogCapture::Contains(LogLevel level, std::string_view message) const {
    for (const auto& e : entries_) {
        if (e.level == level && e.message == message) {
            return true;
        }
    }
    return false;
}

bool LogCapture::ContainsText(std::string_view fragment) const {
    for (const auto& e : entries_) {
        if (e.message.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Relies on the numeric order of the levels: asking for Warning also counts Error and Exception.
std::size_t LogCapture::CountAtLeast(LogLevel level) const {
    std::size_t n = 0;
    for (const auto& e : entries_) {
        if (e.level >= level) {
            ++n;
        }
    }
    return n;
}

}  // namespace platform
