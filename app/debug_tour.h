#pragma once
// The developer menu's part of the screenshot tour: the menu over the lobby
// and the table, and each of its screens.
#include <string>

namespace platform {
class Engine;
class RenderDevice;
}  // namespace platform

namespace hearts {

// Starts from the lobby once the main tour is done; 0 when every picture
// was written.
int RunDebugScreenshotTour(platform::Engine& engine, platform::RenderDevice& device,
                           const std::string& directory);

}  // namespace hearts
