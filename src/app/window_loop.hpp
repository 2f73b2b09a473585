#pragma once
// The window half of the app: the game in an SDL2 window with the GLES 3
// renderer, sound and desktop controls; also screenshots of a headless run.
// In a build without the window every call here reports that there is none.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/device.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::app {

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool audio = true;
    bool offscreen = false;       // SDL's offscreen driver (no display needed)
    std::string screenshot;       // write this PNG after `frames` frames, then quit
    int frames = 0;               // with a screenshot: frames to run first (0: 1)
    std::string scene;            // load this scene (index or name) instead of the splash
    device::Insets insets;        // the screen's unsafe margins (a phone's notch), pixels
    float renderScale = 0;        // the 3-D scene's resolution, pinned in [0.5, 1]; 0: the window's own
                                  // choice from its frame times (a screenshot: 1)
    // A recording played back: before each frame it feeds what the player
    // did and gives the frame's recorded time; empty once it has all run
    // (the game then plays on live). No scene is started when it is set.
    std::function<std::optional<double>()> playback;
};

// Takes the window option `flag`, reading its value (when it has one) through
// `value`, the command line's own reader: 1 when taken, 0 when `flag` is not
// a window option, -1 with `error` on a bad or missing value.
// --screenshot FILE, --size WxH, --fullscreen, --no-vsync, --mute,
// --offscreen, --scene NAME|INDEX, --insets TOP,BOTTOM[,LEFT,RIGHT], --render-scale S|auto (--frames N, the command line's, counts
// the frames before a screenshot).
int parseWindowOption(const std::string& flag, const std::function<bool(std::string&)>& value, WindowOptions& o,
                      std::string& error);
const char* windowUsage();

// Whether this build has the window half.
bool windowBuilt();
// Whether the game can open a window here: the window half is built and a
// display (or an explicitly chosen video driver) is there.
bool displayAvailable();

// Runs the game in a window until it quits or the screenshot is written;
// the exit status, or none (logged) when no window can be opened. A
// non-empty `audioOut` gets the mixed sound as a WAV file.
std::optional<int> runWindow(Runtime& rt, const WindowOptions& options, const std::string& audioOut = {});

// Pictures of a headless run: renders the runtime's scene offscreen on
// demand. Null (logged once) when the build has no window or no GL context
// can be created here.
class Capture {
public:
    virtual ~Capture() = default;
    // Draws the scene as it stands and writes a PNG to `file` inside `folder`
    // (never through a link: one is refused); false (logged) on failure.
    virtual bool save(const std::string& folder, const std::string& file) = 0;
};
std::unique_ptr<Capture> offscreenCapture(Runtime& rt, int width = 1280, int height = 720);

// Pictures of the headless demo: one a second and a half after each scene
// loads and one every ten seconds of play, written into `folder`; the
// returned system takes them while it lives. Null when nothing can be drawn.
std::unique_ptr<System> demoScreenshots(Runtime& rt, const std::string& folder);

}  // namespace vr::app
