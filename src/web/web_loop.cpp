// The browser's window loop: the same renderer, sound and SDL input as the
// desktop window, driven by the browser's animation frames instead of a
// loop of our own. The page (web/app.js) mounts the data folder on the
// browser's storage before the game starts and copies it back whenever the
// store commits or the page is hidden; these calls are how the two meet.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/run_audio.hpp"
#include "content/autopilot.hpp"
#include "game/core/keys.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/log.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/store/save_notice.hpp"
#include "platform/ui/rect_transform.hpp"
#include "render/ad_overlay.hpp"
#include "render/audio_output.hpp"
#include "render/renderer.hpp"
#include "render/sdl_input.hpp"
#include "render/window.hpp"

namespace vr::web {
namespace {

// A phone's browser reports CSS pixels; 160 dots per inch at one CSS pixel
// a point keeps the ad banners' dp the page's own.
constexpr float kCssDpi = 160;
constexpr double kPilotFrame = 1.0 / 50.0;
// A second of game a picture: a software renderer drawing a phone's screen
// a picture or two a second still rides the run at about real time.
constexpr int kPilotCatchUp = 50;

struct Game {
    explicit Game(Runtime& r) : rt(r) {}
    Runtime& rt;
    std::unique_ptr<render::Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::SdlInput> input;
    std::unique_ptr<render::AudioOutput> output;
    std::unique_ptr<app::RunAudio> sound;
    std::unique_ptr<content::Autopilot> pilot;
    double last = 0;
    double pilotDue = 0;  // game time the autopilot's fixed frames owe
    bool hidden = false;
    bool pilotReported = false;
    bool soundCovered = false;
    int pixelW = 0, pixelH = 0;
    // Microseconds each game frame and each picture took: the page's
    // measurements read them.
    std::vector<float> frameMicros, drawMicros;
};

Game* g_game = nullptr;
std::string g_reply;  // what vr_web_query returns, valid until the next call

// What the page asked for in its address (?autopilot=demo|level:N|endless:MODE).
std::string pageParam(const char* name) {
    char* v = reinterpret_cast<char*>(EM_ASM_INT(
        {
            var v = (Module.veloroadParams || {})[UTF8ToString($0)];
            if (v === undefined || v === null) return 0;
            var n = lengthBytesUTF8(String(v)) + 1;
            var p = _malloc(n);
            stringToUTF8(String(v), p, n);
            return p;
        },
        name));
    if (!v) return {};
    std::string s(v);
    std::free(v);
    return s;
}

void resize(Game& g) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    g.window->drawableSize(pw, ph);
    g.window->windowSize(ww, wh);
    if (pw == g.pixelW && ph == g.pixelH) return;
    g.pixelW = pw;
    g.pixelH = ph;
    g.renderer->setSize(pw, ph);
    device::Device& d = device::Device::of(g.rt);
    d.setScreenSize(pw, ph);
    d.setDpi(ww > 0 ? kCssDpi * static_cast<float>(pw) / static_cast<float>(ww) : kCssDpi);
}

// Storage refused (private mode, no IndexedDB) or full: the game plays on
// from memory and says so once, with the desktop's notice.
void storageFailed(const std::string& why) {
    static bool told = false;
    if (told || !g_game) return;
    told = true;
    log::warn("Progress store: " + why + "; progress is kept in memory for this run only");
    device::Device::of(g_game->rt).showNotice(SaveNotice::kText);
}

void setHidden(Game& g, bool hidden) {
    if (hidden == g.hidden) return;
    g.hidden = hidden;
    if (g.output) g.output->pause(hidden);
    if (hidden) g.input->releaseAll();
    g.rt.appFocus(!hidden);
    g.rt.appPause(hidden);
    // A hidden tab may never come back: everything goes to storage now.
    if (hidden) ProgressStore::instance().save();
    EM_ASM({ if (Module.veloroadPersist) Module.veloroadPersist(); });
    g.last = emscripten_get_now();  // the time away is not a frame
}

void record(std::vector<float>& v, double micros) {
    if (v.size() < 100000) v.push_back(static_cast<float>(micros));
}

void gameFrame(Game& g, double dt) {
    double t = emscripten_get_now();
    g.rt.frame(dt);
    record(g.frameMicros, (emscripten_get_now() - t) * 1000.0);
}

void frame(void*) {
    Game& g = *g_game;
    double started = emscripten_get_now();
    int ww = 0, wh = 0;
    g.window->windowSize(ww, wh);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) continue;
        g.input->handle(e, ww, wh, g.pixelW, g.pixelH);
    }
    resize(g);
    if (g.hidden) return;
    // Quiet while a full-screen ad covers the game, as on the desktop.
    bool covered = g.rt.covered();
    if (g.output && covered != g.soundCovered) g.output->pause(covered);
    g.soundCovered = covered;
    g.input->update(ww);
    double dt = (started - g.last) / 1000.0;
    g.last = started;
    if (g.pilot) {
        // The autopilot rides on the fixed frames it rides headless, as many
        // as the time since the last picture holds (a few at most): a slow
        // browser plays the same run, drawing fewer of its frames.
        g.pilotDue = std::min(g.pilotDue + dt, kPilotFrame * kPilotCatchUp);
        do {
            gameFrame(g, kPilotFrame);
            g.pilotDue -= kPilotFrame;
        } while (g.pilotDue >= kPilotFrame && !(g.pilot->done()));
    } else {
        gameFrame(g, std::clamp(dt, 0.0, 0.25));
    }
    double drawStart = emscripten_get_now();
    g.renderer->render();
    record(g.drawMicros, (emscripten_get_now() - drawStart) * 1000.0);
    if (g.renderer->framesDrawn() == 1) EM_ASM({ if (Module.veloroadFirstFrame) Module.veloroadFirstFrame(); });
    if (g.pilot && g.pilot->done() && !g.pilotReported) {
        g.pilotReported = true;
        g.pilot->letGo();
        EM_ASM({ if (Module.veloroadAutopilotDone) Module.veloroadAutopilotDone($0); }, g.pilot->status());
    }
}

int run(app::AppContext& ctx) {
    Runtime& rt = ctx.runtime();
    render::WindowConfig cfg;
    cfg.resizable = true;  // SDL follows the canvas's CSS size and the pixel ratio
    std::string error;
    auto window = render::Window::open(cfg, error);
    if (!window) {
        log::error("web: no WebGL 2 canvas: " + error);
        EM_ASM({ if (Module.veloroadFailed) Module.veloroadFailed(UTF8ToString($0)); }, error.c_str());
        return 1;
    }
    static Game game(rt);
    g_game = &game;
    game.window = std::move(window);
    game.renderer = std::make_unique<render::Renderer>(rt);
    // Drawn once an animation frame after the game's frames (see frame()).
    rt.removeSystem(game.renderer.get());
    if (!game.renderer->ok()) {
        log::error("web: the renderer cannot start (see above)");
        EM_ASM({ if (Module.veloroadFailed) Module.veloroadFailed("the renderer cannot start"); });
        return 1;
    }
    resize(game);
    game.input = std::make_unique<render::SdlInput>(rt);
    game.input->pointerFilter = [&rt](Vec2 p, bool down) {
        return render::adOverlayPointer(rt, p, down, g_game->renderer->width(), g_game->renderer->height());
    };
    // The ad is the screen while it shows: it takes the keys too, and back closes it.
    game.input->covered = [&rt] {
        ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt);
        return net && net->fullScreen();
    };
    game.input->onBack = [&rt] {
        if (ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt)) net->closeFullScreen();
    };
    input::Input::of(rt).setMobilePlatform(true);
    device::Device::of(rt).launchUrls = true;

    // Sound: the clips are made before the first scene asks for them.
    auto mixer = app::preloadedMixer();
    if (ctx.options.window.audio) {
        game.output = std::make_unique<render::AudioOutput>(*mixer);
        if (!game.output->ok()) log::info("audio: no output (" + game.output->error() + "); playing silent");
    }
    std::string audioError;
    game.sound = app::RunAudio::attach(rt, mixer, "", game.output && game.output->ok(), audioError);

    // Every commit (and every forced write-through) goes on to the browser's storage.
    ProgressStore::instance().setCommitListener([] { EM_ASM({ if (Module.veloroadPersist) Module.veloroadPersist(); }); });
    if (EM_ASM_INT({ return Module.veloroadStorageRefused ? 1 : 0; })) storageFailed("the browser refused its storage");

    std::string plan = pageParam("autopilot");
    if (!plan.empty()) {
        content::AutopilotOptions o;
        if (plan.rfind("level:", 0) == 0) {
            o.plan = content::AutopilotOptions::Plan::Level;
            o.level = std::atoi(plan.c_str() + 6);
        } else if (plan.rfind("endless:", 0) == 0) {
            o.plan = content::AutopilotOptions::Plan::Endless;
            o.endlessMode = std::max(0, content::parseEndlessMode(plan.substr(8)));
            o.endlessSeconds = 1e9;
        }
        o.print = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
        game.pilot = std::make_unique<content::Autopilot>(rt, o);
        game.pilot->start();
    } else if (!app::boot(rt)) {
        return 1;
    }
    game.last = emscripten_get_now();
    log::info("web: " + std::to_string(game.pixelW) + "x" + std::to_string(game.pixelH) + " pixels, WebGL 2");
    // Never returns: the browser calls frame() once an animation frame; the
    // runtime and everything above stay alive on the stack.
    emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
    return 0;
}

VR_REGISTER(app::WindowLoops, app::WindowLoop{run});

std::string summary(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (float f : v) sum += f;
    auto at = [&](double p) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))]; };
    char buf[200];
    std::snprintf(buf, sizeof buf, "{\"count\":%zu,\"mean\":%.1f,\"median\":%.1f,\"p95\":%.1f,\"p99\":%.1f}", v.size(),
                  v.empty() ? 0.0 : sum / static_cast<double>(v.size()), at(0.5), at(0.95), at(0.99));
    return buf;
}

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace
}  // namespace vr::web

using vr::web::g_game;
using vr::web::g_reply;

// The page's side: tilt from the device's orientation (-1..1), the page
// hidden or shown, and questions its tests and measurements ask.
extern "C" {

EMSCRIPTEN_KEEPALIVE void vr_web_tilt(float roll) {
    if (g_game) g_game->input->setExternalRoll(std::clamp(roll, -1.0f, 1.0f));
}

EMSCRIPTEN_KEEPALIVE void vr_web_storage_failed(const char* why) { vr::web::storageFailed(why ? why : "storage failed"); }

EMSCRIPTEN_KEEPALIVE void vr_web_hidden(int hidden) {
    if (g_game) vr::web::setHidden(*g_game, hidden != 0);
}

// "scene": the scene's index and name, the coin balance, the ghosts drawn
// last frame, the error lines logged so far, the canvas's pixels and the
// system notice on screen; "rect NAME": where the first active
// object NAME is on the canvas (pixels, lower-left origin), or null;
// "frames": how long the game's frames and the pictures took since the
// last "frames reset", in microseconds.
EMSCRIPTEN_KEEPALIVE const char* vr_web_query(const char* what) {
    using namespace vr;
    std::string q(what ? what : "");
    g_reply = "null";
    if (!g_game) return g_reply.c_str();
    Runtime& rt = g_game->rt;
    if (q == "scene") {
        const device::Device::Notice* notice = device::Device::of(rt).noticeOnScreen();
        g_reply = "{\"index\":" + std::to_string(rt.sceneIndex()) + ",\"name\":" + web::jsonString(rt.sceneName()) +
                  ",\"coins\":" + std::to_string(ProgressStore::instance().getInt(keys::Score)) +
                  ",\"drawn\":" + std::to_string(g_game->renderer->framesDrawn()) +
                  ",\"ghosts\":" + std::to_string(g_game->renderer->scene().stats().ghosts) +
                  ",\"errors\":" + std::to_string(log::errorsWritten()) +
                  ",\"width\":" + std::to_string(g_game->pixelW) + ",\"height\":" + std::to_string(g_game->pixelH) +
                  ",\"notices\":" + std::to_string(device::Device::of(rt).notices().size()) + ",\"notice\":" +
                  (notice ? web::jsonString(notice->text) : std::string("null")) + "}";
    } else if (q.rfind("rect ", 0) == 0) {
        if (SceneObject* o = rt.find(q.substr(5)); o && o->activeInHierarchy()) {
            Rect r = ui::rectOf(*o).screenRect();
            char buf[160];
            std::snprintf(buf, sizeof buf, "{\"x\":%.1f,\"y\":%.1f,\"width\":%.1f,\"height\":%.1f}", r.x, r.y, r.width,
                          r.height);
            g_reply = buf;
        }
    } else if (q == "frames reset") {
        g_game->frameMicros.clear();
        g_game->drawMicros.clear();
        g_reply = "{}";
    } else if (q == "frames") {
        g_reply = "{\"game\":" + web::summary(g_game->frameMicros) + ",\"draw\":" + web::summary(g_game->drawMicros) + "}";
    }
    return g_reply.c_str();
}

}  // extern "C"
