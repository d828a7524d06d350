#pragma once
// The desktop window: resizable, high-DPI aware (drawing happens at the
// drawable size in pixels), vsync on, the target frame rate honoured. Its
// event pump folds the mouse and the first finger into the one touch the
// game reads (positions in drawable pixels from the bottom-left).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "platform/render/render_sdl.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace platform {

class Window {
public:
    // Null (logged) when no window can be opened, e.g. without a display.
    static std::unique_ptr<Window> Open(const std::string& title, int width, int height);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SdlRenderDevice& Device() { return *device_; }
    glm::ivec2 DrawableSize() const;

    // Handles what arrived since the last call; false once the window closed.
    bool PumpEvents();
    // Waits out the rest of the frame when the target frame rate asks for it.
    void PaceFrame();

    // Converts a window point (SDL's coordinates, y down) to drawable pixels
    // from the bottom-left, as the camera and input expect.
    static glm::vec2 ToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawable);

private:
    Window(SDL_Window* window, SDL_Renderer* renderer);
    void HandleEvent(const SDL_Event& event);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SdlRenderDevice> device_;
    bool mouseDown_ = false;
    std::optional<std::int64_t> finger_;
    std::uint64_t lastFrame_ = 0;
    bool open_ = true;
};

}  // namespace platform
