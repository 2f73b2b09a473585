/*
 * Opens an SDL window with an OpenGL ES 3.0 context and gives both back when the object is
 * destroyed. Order matters in open(): hints go in before the video subsystem starts, and context
 * attributes before the window and context that are built from them. A step that fails releases
 * what the earlier ones took and returns null with SDL's message in the error string. Video is
 * started once per window, so each successful open is matched by one quit in the destructor.
 */
#include "render/window.hpp"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/runtime/log.hpp"

namespace vr::render {

bool displayAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    // A variable that is set but empty counts as absent, so DISPLAY="" alone does not pass for a
    // display.
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        if (const char* s = std::getenv(v); s && *s) return true;
    return false;
}

std::unique_ptr<Window> Window::open(const WindowConfig& config, std::string& error) {
    if (config.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Keep the desktop's compositor and screen saver as they are.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    // SDL may return null here, and building a std::string from null is undefined, hence the
    // fallback to an empty name.
    w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // the scene draws straight into the canvas at full size
#else
    // No depth: the scene has its own picture with one, and Mesa's software
    // rasteriser copies that over a window without depth by its fast path.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed the drawable can hold more pixels than the window has points: 1280
    // points at a scale of 2 give 2560 pixels. Callers must not mix the two sizes.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                                  config.height, flags);
    if (!w->window_) {
        error = std::string("SDL window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        // Cleared so that ~Window, which runs as w goes out of scope, neither destroys the window
        // again nor quits video a second time.
        w->window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    w->fullscreen_ = config.fullscreen;
    // Adaptive vsync first, then plain; without either the loop paces itself.
    w->vsync_ = config.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // Set explicitly, because a driver's default interval may be to wait.
    if (!config.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void keepUntilExit(std::unique_ptr<Window> w) {
    if (!w) return;
    SDL_HideWindow(w->sdl());
    static auto* kept = new std::vector<Window*>();  // reachable from here, never freed
    // release() gives up ownership, so ~Window never runs for a kept window.
    kept->push_back(w.release());
}

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::toggleFullscreen() {
    // Flipped first so the call below can use the new value, and flipped back if SDL refuses, so
    // fullscreen() keeps telling the state the window is really in.
    fullscreen_ = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log::warn(std::string("window: fullscreen switch failed: ") + SDL_GetError());
        fullscreen_ = !fullscreen_;
    }
}

}  // namespace vr::render
