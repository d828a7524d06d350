#include "platform/io/application.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/io/log.h"

#ifndef HEARTS_DEFAULT_DATA_DIR
#define HEARTS_DEFAULT_DATA_DIR "data"
#endif

namespace platform {
namespace {

std::filesystem::path DefaultPersistentDataPath() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) {
            return base / "hearts";
        }
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "hearts";
    }
    // No home at all (a bare service account): stay next to the process.
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return (ec ? std::filesystem::path(".") : cwd) / ".hearts";
}

struct Flags {
    bool quitting = false;
    bool paused = false;
    std::string lastOpenedURL;
    int sleepTimeout = -2;
    int screenWidth = 1280;
    int screenHeight = 720;
};

struct ApplicationState {
    std::filesystem::path persistentDataPath = DefaultPersistentDataPath();
    std::filesystem::path packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
    Flags flags;
    Event<> quitting;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

const std::filesystem::path& Application::PersistentDataPath() {
    return State().persistentDataPath;
}

void Application::SetPersistentDataPath(std::filesystem::path path) {
    State().persistentDataPath = std::move(path);
}

const std::filesystem::path& Application::PackagedDataPath() {
    return State().packagedDataPath;
}

void Application::SetPackagedDataPath(std::filesystem::path path) {
    State().packagedDataPath = std::move(path);
}

std::string Application::Version() {
    return "1.0.0";
}

void Application::Quit() {
    auto& state = State();
    if (state.flags.quitting) {
        return;
    }
    // Set before the callbacks so one that quits again does not re-enter.
    state.flags.quitting = true;
    state.quitting.Invoke();
}

bool Application::IsQuitting() {
    return State().flags.quitting;
}

Event<>& Application::Quitting() {
    return State().quitting;
}

void Application::SetPaused(bool paused) {
    State().flags.paused = paused;
}

bool Application::IsPaused() {
    return State().flags.paused;
}

void Application::OpenURL(std::string_view url) {
    // Recorded only: launching a browser from a test run or a headless host is never wanted.
    State().flags.lastOpenedURL = std::string(url);
    Log::Info("OpenURL: " + std::string(url));
}

const std::string& Application::LastOpenedURL() {
    return State().flags.lastOpenedURL;
}

void Application::SetSleepTimeout(int value) {
    State().flags.sleepTimeout = value;
}

int Application::SleepTimeout() {
    return State().flags.sleepTimeout;
}

int Application::ScreenWidth() {
    return State().flags.screenWidth;
}

int Application::ScreenHeight() {
    return State().flags.screenHeight;
}

void Application::SetScreenSize(int width, int height) {
    auto& flags = State().flags;
    flags.screenWidth = width;
    flags.screenHeight = height;
}

void Application::ResetForTests() {
    // Listeners and folders stay: long-lived subscribers registered once per process.
    State().flags = Flags{};
}

}  // namespace platform
