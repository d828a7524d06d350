#pragma once
// A scripted walk through the screens that writes a picture of each, headless.
#include <string>

namespace platform {
class Engine;
class RenderDevice;
}  // namespace platform

namespace hearts {

// Boots, leaves the first game for the lobby and shows each screen in turn;
// 0 when every picture was written.
int RunScreenshotTour(platform::Engine& engine, platform::RenderDevice& device,
                      const std::string& directory);

}  // namespace hearts
