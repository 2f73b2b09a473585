// Runner commands that drive the game: scenes, restarts, time and the UTC
// clock, clicks, operations, keys, touches, axes, tilt, app lifecycle,
// network, settings and store writes.
#include <cmath>
#include <charconv>
#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "app/runner_command.hpp"
#include "game/ads/admob_manager.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr::app {
namespace {

// Turns word i into a key through input::parseKey, and an unknown name into a ScriptError that
// quotes the word, so callers hold a usable key or don't go on.
input::Key keyArg(const CommandArgs& a, size_t i) {
    auto k = input::parseKey(a.word(i));
    if (!k) throw ScriptError("unknown key \"" + a.word(i) + "\"");
    return *k;
}

// An operation argument: "text", true/false, a whole number or a number.
OpArg opArg(const Token& t) {
    // Quotes settle the type before any other reading: "5" or "true" in quotes reaches the
    // operation as text.
    if (t.quoted) return t.text;
    if (t.text == "true") return true;
    if (t.text == "false") return false;
    // A number counts only when the whole token is used up. 12 becomes the int 12; 12.5 stops at
    // the dot and 1e3 at the e, so both go on to the float reading. 3000000000 overflows int and
    // becomes a float too.
    int i = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), i);
    if (ec == std::errc() && p == t.text.data() + t.text.size()) return i;
    float f = 0;
    auto [q, ec2] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), f);
    // std::from_chars also reads inf and nan; isfinite turns those down, so they end up as plain
    // text.
    if (ec2 == std::errc() && q == t.text.data() + t.text.size() && std::isfinite(f)) return f;
    return t.text;
}

// What a player does with the game's controls. A full-screen ad over the
// game takes all of it, so a script that tries is wrong about the screen.
void needGameOnScreen(ScriptContext& ctx) {
    // Commands that let go of a control (key up, touch up) skip this check, so a script can
    // release what it held even after an ad has come up.
    if (ctx.runtime().coverShown()) throw ScriptError("a full-screen ad covers the game (\"ads finish\" closes it)");
}

// The load has already run by the time this is entered, as the caller's argument; ok is its
// result. The frame runs only after a good load, so the next command sees the scene one frame in.
void loadAndSettle(ScriptContext& ctx, bool ok, const std::string& what) {
    if (!ok) throw ScriptError(what);
    ctx.runFrames(1);
}

}  // namespace

VR_RUNNER_COMMAND("boot", "boot (loads scene index 0, then runs one frame)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    loadAndSettle(ctx, boot(ctx.runtime()), "the scene table has no game scenes to boot");
});

VR_RUNNER_COMMAND("load", "load N | load \"Name\" (then runs one frame)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    Runtime& rt = ctx.runtime();
    // Quotes choose the lookup: load "3" asks for a scene named 3, load 3 for index 3.
    if (a.at(0).quoted) {
        std::string name = a.text(0);
        // Checked before loading so that a misspelt name gets a different message from a known
        // scene that fails to load.
        if (rt.sceneIndexOf(name) < 0) throw ScriptError("unknown scene \"" + name + "\"");
        loadAndSettle(ctx, rt.loadScene(name), "scene \"" + name + "\" cannot be loaded");
    } else {
        int n = a.integer(0);
        if (!rt.sceneInfo(n))
            throw ScriptError("no scene with index " + std::to_string(n) + " (the table has " +
                              std::to_string(rt.sceneCount()) + ")");
        loadAndSettle(ctx, rt.loadScene(n), "scene " + std::to_string(n) + " cannot be loaded");
    }
});

VR_RUNNER_COMMAND("fps", "fps N (1..1000)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    float f = a.number(0);
    // The rate also converts seconds to frames in wait, so a change here alters how many frames
    // later waits run.
    if (f < 1 || f > 1000) throw ScriptError("frames per second must be 1..1000, got " + a.word(0));
    ctx.setFps(f);
});

VR_RUNNER_COMMAND("wait", "wait SECONDS", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    float s = a.number(0);
    if (s < 0 || s > 86400) throw ScriptError("seconds must be 0..86400, got " + a.word(0));
    // Rounds to the nearest frame: at 60 fps, 0.5 s is 30 frames, 0.01 s (0.6) is 1 and 0.005 s
    // (0.3) is 0. The largest case, 86400 s at 1000 fps, is 86,400,000 frames and fits an int.
    ctx.runFrames(static_cast<int>(std::llround(s * ctx.fps())));
});

VR_RUNNER_COMMAND("frames", "frames N", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    int n = a.integer(0);
    if (n < 0) throw ScriptError("frames must be 0 or more, got " + a.word(0));
    ctx.runFrames(n);
});

VR_RUNNER_COMMAND("clock advance", "clock advance SECONDS (0..315360000)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    float s = a.number(0);
    // The upper limit is 3650 days. The value is a float, which holds every whole second only up
    // to 16777216 (about 194 days), so longer jumps may be rounded.
    if (s < 0 || s > 315360000) throw ScriptError("seconds must be 0..315360000, got " + a.word(0));
    // Moves the clock without running a frame; follow with frames or wait when the game has to act
    // on the new time.
    UtcClock::of(ctx.runtime()).advance(s);
});

VR_RUNNER_COMMAND("click", "click NAME", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    needGameOnScreen(ctx);
    SceneObject& o = ctx.object(a.name(0), true);
    auto* b = o.get<ui::Button>();
    if (!b) throw ScriptError("no button on \"" + o.name + "\"");
    // A disabled button is a script error, so the script can't press what a player couldn't.
    if (!b->isInteractable()) throw ScriptError("the button on \"" + o.name + "\" is not interactable");
    b->click();
});

VR_RUNNER_COMMAND("call", "call NAME OPERATION [ARG]", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2, 3);
    SceneObject& o = ctx.object(a.name(0), false);
    // Without a third word the operation gets a default-made OpArg.
    OpArg arg = a.size() == 3 ? opArg(a.at(2)) : OpArg{};
    if (!o.runOperation(a.word(1), arg))
        throw ScriptError("\"" + o.name + "\" has no operation " + a.word(1));
});

VR_RUNNER_COMMAND("key down", "key down KEY", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    needGameOnScreen(ctx);
    // Nothing here lets the key go: it takes a later key up, which names the same Script source.
    input::Input::of(ctx.runtime()).keyDown(keyArg(a, 0), input::KeySource::Script);
});

VR_RUNNER_COMMAND("key up", "key up KEY", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    input::Input::of(ctx.runtime()).keyUp(keyArg(a, 0), input::KeySource::Script);
});

VR_RUNNER_COMMAND("press", "press KEY (down, then up a frame later)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    needGameOnScreen(ctx);
    // Parsed before anything is pressed, so a bad name leaves no key down.
    input::Key k = keyArg(a, 0);
    input::Input& in = input::Input::of(ctx.runtime());
    in.keyDown(k, input::KeySource::Script);
    // The frame between down and up lets the game see the key held; without it both would fall
    // between the same two frames. The release isn't checked against an ad that opens during this
    // frame.
    ctx.runFrames(1);
    in.keyUp(k, input::KeySource::Script);
});

VR_RUNNER_COMMAND("touch down", "touch down NAME", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    needGameOnScreen(ctx);
    SceneObject& o = ctx.object(a.name(0), true);
    // The second argument gives each slot its own number, 3012 for slot 12, so several controls
    // can be held together. touch up works out the same number to find its press again.
    if (!ui::UiSystem::of(ctx.runtime()).pressObject(o, 3000 + static_cast<int>(o.slot())))
        throw ScriptError("\"" + o.name + "\" has no on-screen control that takes a touch");
});

VR_RUNNER_COMMAND("touch up", "touch up NAME", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    SceneObject& o = ctx.object(a.name(0), false);
    // A failed release is an error only while the object is active in the hierarchy; a control
    // that was hidden while held may be let go without complaint.
    if (!ui::UiSystem::of(ctx.runtime()).releaseObject(o, 3000 + static_cast<int>(o.slot())) &&
        o.activeInHierarchy())
        throw ScriptError("\"" + o.name + "\" has no on-screen control that takes a touch");
});

VR_RUNNER_COMMAND("axis", "axis NAME VALUE (-1..1)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    needGameOnScreen(ctx);
    float v = a.number(1);
    // A value out of range stops the script instead of being clamped.
    if (v < -1 || v > 1) throw ScriptError("an axis value must be -1..1, got " + a.word(1));
    input::Input::of(ctx.runtime()).setAxis(a.name(0), v);
});

VR_RUNNER_COMMAND("tilt", "tilt VALUE (-1..1)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    needGameOnScreen(ctx);
    float v = a.number(0);
    if (v < -1 || v > 1) throw ScriptError("a tilt must be -1..1, got " + a.word(0));
    input::Input::of(ctx.runtime()).setDeviceRoll(v);
});

VR_RUNNER_COMMAND("app", "app pause|resume|focus|blur|quit", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    Runtime& rt = ctx.runtime();
    // choice gives the word's position in the list, so the cases must follow its order: blur is 3.
    // quit falls to default, so a word added to the list needs its own case.
    switch (a.choice(0, {"pause", "resume", "focus", "blur", "quit"})) {
        case 0: rt.appPause(true); break;
        case 1: rt.appPause(false); break;
        case 2: rt.appFocus(true); break;
        case 3: rt.appFocus(false); break;
        default: ctx.notifyQuit(); break;
    }
});

VR_RUNNER_COMMAND("network", "network none|carrier|local", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    // Called for its check of the word alone; the position it returns isn't needed, as
    // parseReachability reads the word again.
    a.choice(0, {"none", "carrier", "local"});
    device::NetworkReachability r{};
    device::parseReachability(a.word(0), r);
    device::Device::of(ctx.runtime()).setReachability(r);
});

// A script's restart: the launch ends as quitting would, with the store
// closed as on exit, and a new one boots on the same data folder.
VR_RUNNER_COMMAND("restart", "restart (ends the launch, boots a new one on the same data folder)",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(0);
                      ctx.restart();
                      // The runtime is asked for again here because restart has replaced it; a
                      // reference taken before that line would belong to the ended launch.
                      loadAndSettle(ctx, boot(ctx.runtime()), "the scene table has no game scenes to boot");
                  });

// Deployment settings as settings.json holds them; the house network, the
// device's reachability and a live ad manager take the change at once.
VR_RUNNER_COMMAND("set setting", "set setting GROUP.KEY V (a number, true, false or \"text\")",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2);
                      const Token& v = a.at(1);
                      std::string json;
                      if (v.quoted) {
                          // dump adds the quotes and escapes. The replace handler matters for text
                          // that isn't valid UTF-8, on which dump would otherwise throw a JSON
                          // exception.
                          json = nlohmann::json(v.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                      } else {
                          // Parsed without exceptions; a bad word comes back discarded. JSON's
                          // number rules apply, so .5 and 05 are refused, as are null, arrays and
                          // objects.
                          auto parsed = nlohmann::json::parse(v.text, nullptr, false);
                          if (parsed.is_discarded() || !(parsed.is_number() || parsed.is_boolean()))
                              throw ScriptError("expected a number, true, false or a string in double quotes, got " +
                                                v.text + " (usage: " + a.command() + ")");
                          json = v.text;
                      }
                      std::string path = a.name(0);
                      // set returns a description of the problem, empty when it took the value.
                      // Throwing here keeps a refused setting from reaching the live services
                      // below.
                      if (std::string problem = Settings::current().set(path, json); !problem.empty())
                          throw ScriptError(problem);
                      const Settings& now = Settings::current();
                      Runtime& rt = ctx.runtime();
                      if (auto* net = ads::HouseAdNetwork::of(rt)) {
                          // Starts from what the network uses now, changes the one key and copies
                          // the result back. Taking both blocks from Settings::current() instead
                          // would overwrite live values that differ from it.
                          Settings live;
                          live.adNetwork = net->behaviour();
                          live.consent = net->consentBehaviour();
                          live.set(path, json);
                          net->behaviour() = live.adNetwork;
                          net->consentBehaviour() = live.consent;
                      }
                      // Any key of the network group applies the reachability again, replacing
                      // what an earlier network command set.
                      if (path.starts_with("network.")) device::Device::of(rt).setReachability(now.network.reachability);
                      // The whole ad manager group is applied, not just the changed key. With no
                      // manager alive, the value simply stays in the current settings.
                      if (path.starts_with("adManager."))
                          if (game::AdMobManager* m = game::AdMobManager::Instance())
                              game::applyAdManagerSettings(*m, now.adManager);
                  });

VR_RUNNER_COMMAND("set store", "set store KEY int N | set store KEY string \"S\"", [](ScriptContext&, const CommandArgs& a) {
    a.expectCount(3);
    ProgressStore& store = ProgressStore::instance();
    // The type word picks the setter and how the value is read: a whole number for int, text for
    // string.
    if (a.choice(1, {"int", "string"}) == 0) store.setInt(a.name(0), a.integer(2));
    else store.setString(a.name(0), a.text(2));
});

}  // namespace vr::app
