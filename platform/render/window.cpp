/*
 * Opens an SDL window with a renderer, turns SDL events into input calls and paces the frames.
 * Open builds the SDL objects in order and the destructor takes them down in reverse. PumpEvents
 * drains the queue into HandleEvent, which lets either the left mouse button or one finger act as
 * the pointer and drops the rest until that one ends. Positions are converted to drawable pixels
 * with y upwards before they reach Input.
 */
#include "platform/render/window.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include "platform/engine/time.h"
#include "platform/input/input.h"
#include "platform/io/application.h"
#include "platform/io/log.h"

namespace platform {

std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(fmt::format("The window could not be opened: {}", SDL_GetError()));
        return nullptr;
    }
    // Touches arrive as finger events only; the pump folds them in itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        Log::Error(fmt::format("The window could not be opened: {}", SDL_GetError()));
        // Each failure path undoes the steps that succeeded before it, so the video subsystem's
        // init count stays balanced when Open returns null.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) {
        // No GPU: SDL's own software renderer still draws the geometry.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer == nullptr) {
        Log::Error(fmt::format("The window's renderer could not be made: {}", SDL_GetError()));
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<Window>(new Window(window, renderer));
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), device_(std::make_unique<SdlRenderDevice>(renderer)) {
    // Sets the screen size at once, so it is right before any resize event arrives. The timestamp
    // gives the first PaceFrame a starting point.
    const glm::ivec2 size = DrawableSize();
    Application::SetScreenSize(size.x, size.y);
    lastFrame_ = SDL_GetPerformanceCounter();
}

Window::~Window() {
    // The device was built on the renderer and has to go first. Left to member destruction, it
    // would go after this body, when the renderer no longer exists.
    device_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // At least 1 by 1, so callers can divide by the size even when SDL reports zero.
    return {std::max(w, 1), std::max(h, 1)};
}

glm::vec2 Window::ToScreen(glm::vec2 windowPoint, glm::ivec2 windowSize, glm::ivec2 drawable) {
    const glm::vec2 scale(
        static_cast<float>(drawable.x) / static_cast<float>(std::max(windowSize.x, 1)),
        static_cast<float>(drawable.y) / static_cast<float>(std::max(windowSize.y, 1)));
    // With an 800x600 window and a 1600x1200 drawable, the point (100, 50) becomes (200, 1100).
    return {windowPoint.x * scale.x, static_cast<float>(drawable.y) - windowPoint.y * scale.y};
}

bool Window::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        HandleEvent(event);
    }
    // A quit event does not stop the loop: events queued behind it are still handled before false
    // is returned.
    return open_;
}

// Takes fractions of the window from its top-left corner: (0.5, 0.25) in 800x600 is (400, 150).
// The event goes through SDL's queue, so it takes effect at the next PumpEvents, by the same path
// as a real click.
void Window::PushMouseButton(glm::vec2 windowFraction, bool down) {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<int>(windowFraction.x * static_cast<float>(ww));
    event.button.y = static_cast<int>(windowFraction.y * static_cast<float>(wh));
    SDL_PushEvent(&event);
}

void Window::HandleEvent(const SDL_Event& event) {
    int ww = 1;
    int wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::ivec2 windowSize(ww, wh);
    // Read again for each event, so a size change already uses the new drawable size.
    const glm::ivec2 drawable = DrawableSize();
    switch (event.type) {
        case SDL_QUIT:
            open_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                Application::SetScreenSize(drawable.x, drawable.y);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                       (mouseDown_ || finger_)) {
                // A touch cut off by the system ends cancelled, never as a tap.
                mouseDown_ = false;
                // With both states cleared, the release that may still follow is ignored and no
                // PointerUp comes after the cancel.
                finger_.reset();
                Input::PointerCancel();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Mouse and finger exclude each other here and in the finger case, so Input gets one
            // PointerDown per touch.
            if (event.button.button == SDL_BUTTON_LEFT && !finger_ && !mouseDown_) {
                mouseDown_ = true;
                Input::PointerDown(ToScreen(
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                    windowSize, drawable));
            }
            break;
        case SDL_MOUSEMOTION:
            // Movement without a held button is hovering, which Input is not told about.
            if (mouseDown_) {
                Input::PointerMove(ToScreen(
                    {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)},
                    windowSize, drawable));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                Input::PointerUp(ToScreen(
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)},
                    windowSize, drawable));
            }
            break;
        case SDL_KEYDOWN:
            // Holding a key down makes SDL repeat the event; just the first press counts.
            if (event.key.repeat == 0) {
                if (event.key.keysym.sym == SDLK_BACKQUOTE) {
                    Input::KeyDown(Key::Backquote);
                } else if (event.key.keysym.sym == SDLK_F12) {
                    Input::KeyDown(Key::F12);
                }
            }
            break;
        case SDL_FINGERDOWN:
            // Only the first finger is the touch; others are ignored until it lifts.
            if (!finger_ && !mouseDown_) {
                finger_ = event.tfinger.fingerId;
                // Finger positions are fractions of the window, so they scale straight to the
                // drawable: y 0.25 at height 1200 gives 900 from the bottom.
                Input::PointerDown({event.tfinger.x * static_cast<float>(drawable.x),
                                    (1.0f - event.tfinger.y) * static_cast<float>(drawable.y)});
            }
            break;
        case SDL_FINGERMOTION:
            if (finger_ && *finger_ == event.tfinger.fingerId) {
                Input::PointerMove({event.tfinger.x * static_cast<float>(drawable.x),
                                    (1.0f - event.tfinger.y) * static_cast<float>(drawable.y)});
            }
            break;
        case SDL_FINGERUP:
            // Lifting another finger changes nothing. A second finger still down when the first
            // lifts does not take over, because a touch starts with a finger-down event.
            if (finger_ && *finger_ == event.tfinger.fingerId) {
                finger_.reset();
                Input::PointerUp({event.tfinger.x * static_cast<float>(drawable.x),
                                  (1.0f - event.tfinger.y) * static_cast<float>(drawable.y)});
            }
            break;
        default:
            break;
    }
}

void Window::PaceFrame() {
    const int target = Time::TargetFrameRate();
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    if (target > 0) {
        const std::uint64_t period = frequency / static_cast<std::uint64_t>(target);
        const std::uint64_t elapsed = SDL_GetPerformanceCounter() - lastFrame_;
        if (elapsed < period) {
            // At 60 frames per second and 1,000,000 ticks a second the period is 16666 ticks;
            // after 10000 of them the wait is 6 ms. Multiplying before dividing keeps the
            // milliseconds, and rounding down avoids asking for too long a delay.
            const auto waitMs = static_cast<Uint32>((period - elapsed) * 1000 / frequency);
            if (waitMs > 0) {
                SDL_Delay(waitMs);
            }
        }
    }
    // Stamped after the wait, so the next period runs from here and a late frame is not made up
    // for by shorter ones.
    lastFrame_ = SDL_GetPerformanceCounter();
}

}  // namespace platform
