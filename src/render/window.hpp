#pragma once
// The SDL2 window with its OpenGL ES 3.0 context.
#include <memory>
#include <string>

struct SDL_Window;

namespace vr::render {

struct WindowConfig {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool offscreen = false;  // SDL's offscreen driver: EGL pbuffers, no display needed
    bool resizable = true;
    std::string title = "Veloroad";

    // A fixed-size window on SDL's offscreen driver that never waits for vsync:
    // for screenshots, tests and benchmarks.
    static WindowConfig offscreenOf(int width, int height) {
        WindowConfig c;
        c.width = width;
        c.height = height;
        c.offscreen = true;
        c.vsync = false;
        c.resizable = false;
        return c;
    }
};

class Window {
public:
    // A window with a current context; null with `error` set when there is none to be had.
    static std::unique_ptr<Window> open(const WindowConfig& config, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void swap();
    void drawableSize(int& w, int& h) const;  // pixels
    void windowSize(int& w, int& h) const;    // points (mouse coordinates)
    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }
    const std::string& driver() const { return driver_; }
    SDL_Window* sdl() const { return window_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool vsync_ = false;
    std::string driver_;
};

// Hides the window and keeps it, with its GL driver, until the process ends:
// closing the last GL window makes Mesa leak on its way out, which the
// sanitizer builds would report.
void keepUntilExit(std::unique_ptr<Window> w);

// Whether a real display can be reached: an X or Wayland session, or a video
// driver named in SDL_VIDEODRIVER.
bool displayAvailable();

}  // namespace vr::render
