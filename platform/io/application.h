#pragma once
// Process-wide facts and requests of the running app.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/event.h"

namespace platform {

class Application {
public:
    // The writable per-user data folder. Defaults to
    // $XDG_DATA_HOME/hearts (or ~/.local/share/hearts); the host may move it.
    static const std::filesystem::path& PersistentDataPath();
    static void SetPersistentDataPath(std::filesystem::path path);

    // The read-only folder of packaged assets (the repository's data/).
    static const std::filesystem::path& PackagedDataPath();
    static void SetPackagedDataPath(std::filesystem::path path);

    static std::string Version();

    // Asks the engine to stop after the current frame; quit callbacks run once.
    static void Quit();
    static bool IsQuitting();
    static Event<>& Quitting();

    // Pause and focus, as the device reports them.
    static void SetPaused(bool paused);
    static bool IsPaused();

    // Handing a web address to the desktop; recorded so tests can see it.
    static void OpenURL(std::string_view url);
    static const std::string& LastOpenedURL();

    // -1: never sleep, -2: follow the system setting.
    static void SetSleepTimeout(int value);
    static int SleepTimeout();

    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    // Resets the flags between test runs of one process.
    static void ResetForTests();
};

}  // namespace platform
