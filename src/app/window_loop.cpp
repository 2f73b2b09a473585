/*
 * Turns command-line flags into WindowOptions, then runs the game loop in an SDL window. runWindow
 * opens the window, builds the renderer, input and sound on top of it, starts a scene, and then
 * repeats: poll events, choose a time step, run one Runtime frame, swap. When no window opens it
 * returns no status, and the registered WindowLoop then plays the headless demo, with DemoShots
 * taking pictures through an OffscreenCapture. Both paths draw from the same Runtime and write to
 * its shared Device, so the order of setup and teardown matters.
 */
#include "app/window_loop.hpp"

#include <charconv>
#include <filesystem>
#include <vector>

#include "app/app.hpp"
#include "content/autopilot.hpp"

#include "platform/device/device.hpp"
#include "platform/runtime/charconv.hpp"
#include "platform/runtime/files.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/runtime/log.hpp"

#if VELOROAD_HAS_WINDOW
#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "platform/audio/audio.hpp"
#include "platform/input/input.hpp"
#include "render/ad_overlay.hpp"
#include "app/run_audio.hpp"
#include "render/audio_output.hpp"
#include "render/gl.hpp"
#include "render/render_scale.hpp"
#include "render/renderer.hpp"
#include "render/sdl_input.hpp"
#include "render/window.hpp"
#endif

namespace vr::app {
namespace {

// Succeeds only when the whole string is one number: "12x", "" and " 5" all fail. On "12x" out has
// already been set to 12, so callers must go by the result and not by out.
bool parseInt(const std::string& s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

const char* windowUsage() {
    return "  --screenshot FILE render, write FILE (PNG) after --frames N frames (default 1) and exit\n"
           "  --size WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen      start fullscreen (F11 or Alt+Enter switches)\n"
           "  --no-vsync        do not wait for the display's refresh\n"
           "  --mute            no sound output\n"
           "  --offscreen       render with SDL's offscreen driver (no display needed)\n"
           "  --scene NAME      start in this scene (name or index) instead of the splash\n"
           "  --insets T,B[,L,R] the screen's unsafe margins in pixels (a notch, a home bar)\n"
           "  --render-scale S  draw the 3-D scene at S (0.5 to 1) of the window's resolution; \"auto\"\n"
           "                    (the default) lowers it while frames run late (screenshots: 1)\n";
}

// Each value is checked in locals and copied into o only once it is good, so a rejected option
// leaves o as it was. When value() returns false the result is -1 and error is not written here.
int parseWindowOption(const std::string& a, const std::function<bool(std::string&)>& value, WindowOptions& o,
                      std::string& error) {
    std::string v;
    if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--no-vsync") o.vsync = false;
    else if (a == "--mute") o.audio = false;
    else if (a == "--offscreen") o.offscreen = true;
    else if (a == "--screenshot") {
        if (!value(v)) return -1;
        if (v.empty()) {
            error = "--screenshot needs a file";
            return -1;
        }
        o.screenshot = v;
    } else if (a == "--size") {
        if (!value(v)) return -1;
        // Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" fails because
        // "480x2" is not a whole number. The npos test must stay first in the condition, since
        // npos + 1 wraps to 0.
        size_t x = v.find('x');
        int w = 0, h = 0;
        if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
            w > 16384 || h > 16384) {
            error = "--size needs WIDTHxHEIGHT in pixels (16 to 16384 each), not \"" + v + "\"";
            return -1;
        }
        o.width = w;
        o.height = h;
    } else if (a == "--insets") {
        if (!value(v)) return -1;
        std::vector<int> m;
        size_t at = 0;
        bool ok = true;
        // Reads one number per comma. "44,34" gives 44, then 34 with no comma left, and the loop
        // ends with two entries. An empty piece, as in "44,,34" or after a trailing comma, fails
        // parseInt and so rejects the whole value.
        while (ok) {
            size_t comma = v.find(',', at);
            int n = 0;
            ok = parseInt(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at), n) && n >= 0 &&
                 n <= 16384;
            if (ok) m.push_back(n);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        if (!ok || (m.size() != 2 && m.size() != 4)) {
            error = "--insets needs TOP,BOTTOM or TOP,BOTTOM,LEFT,RIGHT in pixels, not \"" + v + "\"";
            return -1;
        }
        // Two numbers leave the other two margins at 0. The size check above is what makes these
        // indexes valid.
        o.insets = {m[0], m[1], m.size() == 4 ? m[2] : 0, m.size() == 4 ? m[3] : 0};
    } else if (a == "--render-scale") {
        if (!value(v)) return -1;
        // Zero stands for "auto": runWindow treats any scale of 0 or less as leave to choose one
        // itself.
        float scale = 0;
        if (v != "auto") {
            auto [p, ec] = fromChars(v.data(), v.data() + v.size(), scale);
            // Written as a negated range test so that a NaN, which fails every comparison, is
            // refused too.
            if (ec != std::errc() || p != v.data() + v.size() || !(scale >= 0.5f && scale <= 1.0f)) {
                error = "--render-scale needs a number from 0.5 to 1 or \"auto\", not \"" + v + "\"";
                return -1;
            }
        }
        o.renderScale = scale;
    } else if (a == "--scene") {
        if (!value(v)) return -1;
        if (v.empty()) {
            error = "--scene needs a scene name or index";
            return -1;
        }
        o.scene = v;
    } else {
        // Not a window option: neither o nor error has been touched, so the caller can try the
        // flag elsewhere.
        return 0;
    }
    return 1;
}

#if VELOROAD_HAS_WINDOW

bool windowBuilt() { return true; }
bool displayAvailable() { return render::displayAvailable(); }

namespace {

// An empty name means scene 0. Text that is wholly a number is taken as an index before it is
// tried as a name, so a scene named "3" could only be reached by its index.
bool startScene(Runtime& rt, const std::string& scene) {
    if (scene.empty()) return rt.sceneCount() > 0 && rt.loadScene(0);
    int index = 0;
    if (parseInt(scene, index)) return rt.loadScene(index);
    return rt.loadScene(scene);
}

// Must read the text in the same order as startScene, or a scene accepted here could fail to load
// later. An empty name passes even when the scene table is empty; startScene catches that case.
bool sceneKnown(const Runtime& rt, const std::string& scene) {
    if (scene.empty()) return true;
    int index = 0;
    if (parseInt(scene, index)) return index >= 0 && index < rt.sceneCount();
    return rt.sceneIndexOf(scene) >= 0;
}

bool adOnScreen(Runtime& rt) {
    ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt);
    return net && net->fullScreen();
}

// Desktop density: 160 dots per inch at one pixel a point, so a banner's dp are pixels.
constexpr float kDesktopDpi = 160;

// keepScreen: a replay keeps the screen it was recorded on (its layout is what the recorded touches hit).
void resize(Runtime& rt, render::Renderer& r, render::Window& w, bool keepScreen = false) {
    int pw = 0, ph = 0;
    w.drawableSize(pw, ph);
    // The renderer follows the window even in a replay; only the Device, which the game's layout
    // reads, is left alone by keepScreen.
    r.setSize(pw, ph);
    if (keepScreen) return;
    device::Device& d = device::Device::of(rt);
    d.setScreenSize(pw, ph);
    int ww = 0, wh = 0;
    w.windowSize(ww, wh);
    // Scales by pixels per window unit: a 1280-wide window with 2560 pixels across gives 320 dots
    // per inch. A window width of 0 falls back to 160 rather than dividing by zero.
    d.setDpi(ww > 0 ? kDesktopDpi * static_cast<float>(pw) / static_cast<float>(ww) : kDesktopDpi);
}

// Owns a hidden window and a renderer that is taken off the runtime's systems, so nothing is drawn
// until save() calls render() itself.
class OffscreenCapture : public Capture {
public:
    OffscreenCapture(Runtime& rt, std::unique_ptr<render::Window> w, int width, int height)
        : window_(std::move(w)), renderer_(rt) {
        renderer_.setSize(width, height);
        // Only drawn on demand: a headless run must not pay for a frame it does not keep.
        rt.removeSystem(&renderer_);
        rt_ = &rt;
    }
    // The renderer lets go of its GL objects with the context still there.
    ~OffscreenCapture() override { render::keepUntilExit(std::move(window_)); }
    bool save(const std::string& folder, const std::string& file) override {
        const std::string path = (std::filesystem::path(folder) / file).string();
        // Drawn as the desktop window would show it: its size, 160 dots per inch.
        device::Device& d = device::Device::of(*rt_);
        // The run's own screen size and density are put aside while the picture is drawn. Any exit
        // added before they are put back would leave the game laid out for the picture's size.
        int sw = d.screenWidth(), sh = d.screenHeight();
        float dpi = d.dpi();
        d.setScreenSize(renderer_.width(), renderer_.height());
        d.setDpi(kDesktopDpi);
        renderer_.render();
        // The starting text of why is the one logged when encoding gives nothing, because
        // writeFile is then skipped and cannot set a reason.
        std::string png = render::encodePng(renderer_.readPixels()), why = "no picture";
        bool ok = !png.empty() && files::writeFile(folder, file, png, why);
        d.setScreenSize(sw, sh);
        d.setDpi(dpi);
        if (ok) log::info("capture: wrote " + path);
        else log::warn("capture: cannot write " + path + " (" + why + ")");
        return ok;
    }

private:
    // The destructor's body moves this out before the members are destroyed, so the window
    // outlives renderer_ and the pointer left here is null.
    std::unique_ptr<render::Window> window_;
    render::Renderer renderer_;
    Runtime* rt_ = nullptr;
};

}  // namespace

std::unique_ptr<Capture> offscreenCapture(Runtime& rt, int width, int height) {
    std::string error;
    auto w = render::Window::open(render::WindowConfig::offscreenOf(width, height), error);
    if (!w) {
        log::warn("capture: no offscreen GL context (" + error + "); no screenshots");
        return nullptr;
    }
    return std::make_unique<OffscreenCapture>(rt, std::move(w), width, height);
}

namespace {

// Adds itself to the runtime when built and removes itself when destroyed, so the Runtime must
// outlive it.
class DemoShots : public System {
public:
    // Counted in frames, so the play time between pictures depends on the step: at Autopilot's
    // 1/50 s, 90 frames are 1.8 s and 600 are 12 s. kMaxShots limits the written pictures over the
    // object's whole life, not per scene.
    static constexpr uint64_t kAfterLoad = 90, kEvery = 600, kMaxShots = 200;
    DemoShots(Runtime& rt, std::unique_ptr<Capture> c, std::string folder)
        : rt_(rt), capture_(std::move(c)), folder_(std::move(folder)) {
        rt_.addSystem(this);
    }
    ~DemoShots() override { rt_.removeSystem(this); }
    void endFrame() override {
        if (rt_.sceneIndex() != scene_) {
            scene_ = rt_.sceneIndex();
            loadedAt_ = rt_.frameCount();
            lastShot_ = 0;
        }
        uint64_t since = rt_.frameCount() - loadedAt_;
        // With a first picture at frame 90 after the change of scene, lastShot_ becomes 90 and the
        // next ones fall due at 690 and 1290.
        bool due = since == kAfterLoad || (since > kAfterLoad && since - lastShot_ >= kEvery);
        if (!due || shots_ >= kMaxShots) return;
        // Set before the save, so a failed write is tried again 600 frames later and not on the
        // very next frame.
        lastShot_ = since;
        char name[160];
        std::snprintf(name, sizeof name, "%03d-%s.png", static_cast<int>(shots_), rt_.sceneName().c_str());
        std::string file = name;
        // A slash in a scene name would make the rest of it a path below the folder. With both
        // replaced, a scene called "Level 1" gives "000-Level_1.png".
        for (char& ch : file)
            if (ch == '/' || ch == ' ') ch = '_';
        // Only a written picture uses up a number, so a failure leaves no gap in the file names.
        if (capture_->save(folder_, file)) ++shots_;
    }

private:
    Runtime& rt_;
    std::unique_ptr<Capture> capture_;
    std::string folder_;
    // No loaded scene has this index, so the first endFrame sees a change and starts the count
    // from there.
    int scene_ = -2;
    uint64_t loadedAt_ = 0, lastShot_ = 0, shots_ = 0;
};

}  // namespace

std::unique_ptr<System> demoScreenshots(Runtime& rt, const std::string& folder) {
    std::string why;
    // The link test comes first and leaves why empty, which is how the message below tells a link
    // from a folder that could not be made.
    if (files::isLink(folder) || !files::makeFolders(folder, why)) {
        log::warn("capture: cannot make " + folder + ": " + (why.empty() ? "a symbolic link, not followed" : why) +
                  "; no screenshots");
        return nullptr;
    }
    auto capture = offscreenCapture(rt);
    // offscreenCapture has already logged the reason.
    if (!capture) return nullptr;
    log::info("capture: demo screenshots go to " + folder);
    return std::make_unique<DemoShots>(rt, std::move(capture), folder);
}

// No status is returned only when the window fails to open, which is what lets the caller fall
// back to the headless demo. Later failures return a number: 2 for a scene or audio file that
// cannot be used, 1 for the renderer or the screenshot.
std::optional<int> runWindow(Runtime& rt, const WindowOptions& o, const std::string& audioOut) {
    // A bad --scene is a bad command line: said before any window opens.
    if (!o.playback && !sceneKnown(rt, o.scene)) {
        log::error("window: no scene \"" + o.scene + "\" to start in");
        std::fprintf(stderr, "veloroad: --scene: no scene \"%s\" in the scene table\n", log::escaped(o.scene).c_str());
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    // A screenshot run goes without fullscreen, vsync, a sound device and automatic scaling, and
    // steps by a fixed time, so that its picture depends less on the machine.
    bool shooting = !o.screenshot.empty();
    render::WindowConfig cfg;
    cfg.width = o.width;
    cfg.height = o.height;
    cfg.fullscreen = o.fullscreen && !shooting;
    cfg.vsync = o.vsync && !shooting;
    cfg.offscreen = o.offscreen;
    std::string error;
    auto window = render::Window::open(cfg, error);
    if (!window) {
        log::warn("window: cannot open one: " + error);
        return std::nullopt;
    }
    log::info("window: " + std::to_string(o.width) + "x" + std::to_string(o.height) + " on " + window->driver() +
              (window->vsync() ? ", vsync" : ""));

    // However the loop ends, early errors included, the window is kept to the
    // process's exit (after the renderer lets go of its GL objects).
    struct KeepWindow {
        std::unique_ptr<render::Window>& w;
        ~KeepWindow() { render::keepUntilExit(std::move(w)); }
    } keepWindow{window};
    // Locals are destroyed in reverse order, so being declared after keepWindow is what makes the
    // renderer go first on every return. Moving it above would turn that round.
    render::Renderer renderer(rt);
    if (!renderer.ok()) {
        log::error("window: the renderer cannot start (see above)");
        return 1;
    }
    // Holds for the whole run, unlike playingBack: once the recording ends, live play still keeps
    // the recorded screen.
    const bool keepScreen = static_cast<bool>(o.playback);
    if (!keepScreen) device::Device::of(rt).setSafeInsets(o.insets);
    resize(rt, renderer, *window, keepScreen);
    // Screenshots are drawn at full size unless a scale is asked for.
    bool autoScale = o.renderScale <= 0 && !shooting;
    renderer.setRenderScale(o.renderScale > 0 ? o.renderScale : 1.0f);
    // The limit is one frame at 60 a second, about 16.7 ms, in the same milliseconds that
    // scaler.frame is given in the loop.
    render::RenderScaler scaler(1000.0 / 60.0, render::kMinRenderScale);
    render::SdlInput sdlInput(rt);
    // Reads the renderer's size at each call, so the ad's hit areas follow a resized window.
    sdlInput.pointerFilter = [&](Vec2 p, bool down) { return render::adOverlayPointer(rt, p, down, renderer.width(), renderer.height()); };
    // The ad is the screen while it shows: it takes the keys too, and back closes it.
    sdlInput.covered = [&rt] { return adOnScreen(rt); };
    sdlInput.onBack = [&rt] {
        if (ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt)) net->closeFullScreen();
    };
    input::Input::of(rt).setMobilePlatform(false);
    device::Device& dev = device::Device::of(rt);
    dev.launchUrls = !shooting;

    // Sound: the clips are made before the first scene asks for them.
    auto mixer = preloadedMixer();
    // Built on the mixer and therefore declared after it: an early return destroys the output
    // first. It stays null when muted or taking a screenshot.
    std::unique_ptr<render::AudioOutput> output;
    if (o.audio && !shooting) {
        output = std::make_unique<render::AudioOutput>(*mixer);
        // A missing sound device does not end the run; attach below is told that there is no
        // working output.
        if (!output->ok()) log::info("audio: no output device (" + output->error() + "); playing silent");
    }
    std::string audioError;
    auto sound = RunAudio::attach(rt, mixer, audioOut, output && output->ok(), audioError);
    if (!sound) {
        log::error("window: --audio-out: " + audioError);
        std::fprintf(stderr, "veloroad: --audio-out: %s\n", audioError.c_str());
        return 2;
    }

    // sceneKnown only looked the scene up; this is the load itself and can still fail, for example
    // with an empty table and no --scene.
    if (!o.playback && !startScene(rt, o.scene)) {
        log::error("window: no scene \"" + o.scene + "\" to start in");
        return 2;
    }

    int frames = std::max(1, o.frames);
    int status = 0;
    bool playingBack = static_cast<bool>(o.playback);
    bool minimised = false, quit = false, soundOff = false;
    uint64_t drawn = 0;
    // Taken after the scene has loaded, so the loading time is not part of the first frame's step.
    auto last = Clock::now();
    const auto frameBudget = std::chrono::microseconds(16667);
    while (!quit) {
        auto frameStart = Clock::now();
        SDL_Event e;
        int ww = 0, wh = 0, pw = 0, ph = 0;
        // Input needs both sizes, because on a high-density display the window's units and its
        // pixels differ.
        window->windowSize(ww, wh);
        window->drawableSize(pw, ph);
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                quit = true;
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // Minimizing can send both events; the flag lets only the first one pause
                        // the game.
                        if (!minimised) {
                            minimised = true;
                            rt.appPause(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        // Exposed events also arrive while the window is in plain view, and then
                        // must not resume anything.
                        if (minimised) {
                            minimised = false;
                            rt.appPause(false);  // behind an ad the game stays paused: the ad comes back
                            // The time away is not a frame, but the UTC clock, which follows the frames, counts it.
                            UtcClock::of(rt).advance(std::chrono::duration<double>(Clock::now() - last).count());
                            // No frame ran while minimised, so last still dates from before it.
                            // After 40 s away the clock has just been moved on by those 40 s, and
                            // without this line the next step would count part of them again.
                            last = Clock::now();
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // The releases of held keys may go to another window once focus is lost.
                        sdlInput.releaseAll();
                        rt.appFocus(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: rt.appFocus(true); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: resize(rt, renderer, *window, keepScreen); break;
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    default: break;
                }
            } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                       (e.key.keysym.scancode == SDL_SCANCODE_F11 ||
                        (e.key.keysym.scancode == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                // Key repeats fail the test above and go to sdlInput, so holding the keys down
                // switches only once.
                window->toggleFullscreen();
                resize(rt, renderer, *window, keepScreen);
            } else {
                sdlInput.handle(e, ww, wh, pw, ph);
            }
        }
        if (quit) break;
        bool silent = minimised || rt.covered();
        // The device is told only when the state changes, not on every frame.
        if (output && silent != soundOff) output->pause(silent);
        soundOff = silent;
        if (minimised) {
            // With a null pointer SDL leaves the event in the queue, so the next pass polls it as
            // usual. The loop wakes at least every 100 ms without running a frame.
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        sdlInput.update(ww);
        auto now = Clock::now();
        // Whole microseconds: a recorded run keeps them in a few bits a frame.
        double dt = shooting ? 1.0 / 60.0 : std::round(std::chrono::duration<double>(now - last).count() * 1e6) / 1e6;
        last = now;
        // After a 2 s stall the game moves on by only 0.25 s. A recorded step replaces this value
        // below and is not capped.
        dt = std::min(dt, 0.25);
        if (playingBack) {
            // Called once per frame and directly before rt.frame, because it also feeds in what
            // the player did in that frame. The frame on which it first comes back empty runs on
            // the live step.
            if (std::optional<double> recorded = o.playback()) {
                dt = *recorded;
            } else {
                playingBack = false;
                log::info("window: the recording has played to its end; the game plays on");
            }
        }
        rt.frame(dt);
        if (renderer.framesDrawn() > drawn && drawn == 0)
            log::info("window: first frame drawn " +
                      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()) +
                      " ms after the window was asked for");
        drawn = renderer.framesDrawn();
        // With --frames 3 the count goes 2, 1, 0 and the third frame is the one saved. The pixels
        // are read before the swap, after which the back buffer's contents are undefined.
        if (shooting && --frames <= 0) {
            bool ok = render::writePng(renderer.readPixels(), o.screenshot);
            if (ok) log::info("window: screenshot " + o.screenshot);
            else log::error("window: cannot write the screenshot " + o.screenshot);
            status = ok ? 0 : 1;
            break;
        }
        // The picture finished before the swap, so the frame's work is known
        // whether or not the swap then waits for the display.
        if (autoScale) glFinish();
        auto drawnAt = Clock::now();
        window->swap();
        if (autoScale) {
            // With vsync the wait inside the swap is left out: 9 ms of work counts as 9 ms and not
            // as a whole refresh. Without vsync the swap counts as part of the work.
            auto end = window->vsync() ? drawnAt : Clock::now();
            float before = renderer.renderScale();
            float next = scaler.frame(std::chrono::duration<double, std::milli>(end - frameStart).count());
            if (next != before) {
                renderer.setRenderScale(next);
                char line[96];
                std::snprintf(line, sizeof line, "window: render scale %.1f (slow frames took %.1f ms at %.1f)", next,
                              scaler.lastSlow(), before);
                log::info(line);
            }
        }
        // Checked after the swap, so the frame in which the game asked to quit is still shown.
        if (rt.quitRequested()) break;
        // At most 60 a second: with vsync the swap has waited already; some
        // drivers (the offscreen one) accept vsync and never wait.
        if (!shooting) std::this_thread::sleep_until(frameStart + frameBudget);
    }
    output.reset();  // the device stops pulling before the mixer lets go
    sound.reset();
    return status;
}

#ifndef __EMSCRIPTEN__  // the browser has its own loop (src/web/)
// The window loop the app runs when there is a display; without one it
// plays the headless demo and keeps pictures of it in the data folder.
VR_REGISTER(WindowLoops, WindowLoop{[](AppContext& ctx) {
    // Any status, failures included, ends the app here; only an unopened window goes on to the
    // demo.
    if (std::optional<int> status = runWindow(ctx.runtime(), ctx.options.window, ctx.options.audioOut)) return *status;
    // The headless demo cannot produce the requested file, so this ends with a failure instead of
    // playing it.
    if (!ctx.options.window.screenshot.empty()) {
        std::fprintf(stderr, "veloroad: no window can be opened here for --screenshot (see %s/device.log)\n", ctx.dataDir.c_str());
        return 1;
    }
    log::info("veloroad: no window here; playing the headless demo");
    // Never used by name, but it must live until run() returns, since the pictures are taken only
    // while it exists. It may be null, and the demo then plays without pictures.
    auto shots = demoScreenshots(ctx.runtime(), (std::filesystem::path(ctx.dataDir) / "screenshots").string());
    return content::Autopilot(ctx.runtime(), {}).run();
}});
#endif

#else

// parseWindowOption lies outside the #if, so such a build still accepts the window flags;
// runWindow then answers as it does when a window cannot be opened.
bool windowBuilt() { return false; }
std::unique_ptr<System> demoScreenshots(Runtime&, const std::string&) { return nullptr; }
bool displayAvailable() { return false; }
std::optional<int> runWindow(Runtime&, const WindowOptions&, const std::string&) {
    log::warn("window: this build has no window");
    return std::nullopt;
}
std::unique_ptr<Capture> offscreenCapture(Runtime&, int, int) { return nullptr; }

#endif

}  // namespace vr::app
