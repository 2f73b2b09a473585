/*
 * Takes one launch of the game from the command line to the exit status. run() checks the options
 * and folders first, then opens the log, the store and the settings, builds a runtime and hands it
 * to one kind of play: a replay check, a replay, a script, the window, the autopilot or plain
 * headless frames. The runtime lives inside the store's open and close, so what it writes while
 * quitting is still saved. Status 0 is success, 1 a run that failed and 2 a launch that was
 * refused or could not be set up.
 */
#include "app/app.hpp"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>

#include "app/profile_report.hpp"
#include "app/run_audio.hpp"
#include "app/runner.hpp"
#include "content/autopilot.hpp"
#include "content/data_root.hpp"
#include "content/scene_table.hpp"
#include "game/game_state.hpp"
#include "game/replay/playback.hpp"
#include "game/replay/recorder.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/files.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::app {
namespace {

// A signal handler may do very little, so it only sets this flag; runHeadless polls it between
// frames and a frame is never cut short.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void onInterrupt(int) { g_interrupted = 1; }

// Returns the status as well as printing, so run() can refuse a command line in a single return
// statement.
int commandLineError(const std::string& what) {
    std::fprintf(stderr, "veloroad: %s\n%s", what.c_str(), usage());
    return 2;
}

// --record: the last level or endless run of the launch.
int writeRecording(Runtime& rt, const std::string& file) {
    auto* rec = game::replay::Recorder::of(rt);
    // Ends a run still under way before its bytes are asked for, as the launch may stop in the
    // middle of a level.
    if (rec) rec->endRun();
    if (!rec || rec->lastRunBytes().empty()) {
        std::fprintf(stderr, "veloroad: --record %s: no level or endless run was played\n", file.c_str());
        return 1;
    }
    const std::filesystem::path p(file);
    std::string why;
    // A bare name such as "run.rec" has no parent path; "." stands in so the folder passed on is
    // not empty.
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    if (!files::replaceAtomically(folder, p.filename().string(), rec->lastRunBytes(), why)) {
        std::fprintf(stderr, "veloroad: --record %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    log::info("veloroad: recording written to " + file);
    return 0;
}

// An empty string from verify means the replay matched; otherwise the text says where it differs,
// and the status is 1. The outcome goes to stdout because it is what this run was asked for, not
// an error of the launch.
int verifyReplay(Runtime& rt, const std::string& file, const game::replay::Recording& rec) {
    std::string diff = game::replay::verify(rt, rec);
    if (!diff.empty()) {
        std::printf("replay %s: differs at %s\n", file.c_str(), diff.c_str());
        log::warn("replay " + file + ": differs at " + diff);
        return 1;
    }
    std::printf("replay %s: matches: %zu frames, %u physics steps, %zu poses within 1 mm%s\n", file.c_str(),
                rec.frameTimes.size(), rec.totalSteps, rec.poses.size(), rec.finishStep ? ", the finish on its step" : "");
    return 0;
}

// With neither a level nor an endless mode given, the plan keeps its default from
// AutopilotOptions; the demo comes through here that way. A level takes precedence over an endless
// mode.
int runAutopilot(Runtime& rt, const Options& opt) {
    content::AutopilotOptions pilot;
    if (opt.level) {
        pilot.plan = content::AutopilotOptions::Plan::Level;
        pilot.level = *opt.level;
    } else if (opt.endless) {
        pilot.plan = content::AutopilotOptions::Plan::Endless;
        pilot.endlessMode = *opt.endless;
    }
    return content::Autopilot(rt, pilot).run();
}

}  // namespace

bool boot(Runtime& rt) {
    // Fixtures follow the game scenes in the table, so a fixture at index 0 means there are none.
    const SceneInfo* first = rt.sceneInfo(0);
    bool fixture = false;
    // The null test sits inside the loop because an empty table gives no first scene to compare;
    // that case is refused just below.
    for (const auto& f : content::FixtureScenes::items()) fixture = fixture || (first && f.name == first->name);
    if (!first || fixture) {
        log::error("boot: the scene table has no game scenes");
        return false;
    }
    return rt.loadScene(0);
}

// Steps the runtime at a fixed 1/60 s without waiting for real time. Without a frame count it goes
// on until a quit request or a signal; a count of 0 runs no frame. Both stops are tested before
// each frame, so a quit asked for during frame 5 means frame 6 is not run.
int runHeadless(AppContext& ctx, std::optional<int> frames) {
    Runtime& rt = ctx.runtime();
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    constexpr double kFrame = 1.0 / 60.0;
    for (int i = 0; !frames || i < *frames; ++i) {
        if (rt.quitRequested() || g_interrupted) break;
        rt.frame(kFrame);
    }
    // Back to the default handlers: once nothing polls the flag, a further Ctrl-C has to end the
    // process by itself.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return 0;
}

int run(int argc, char** argv) {
    // Skips the program name, but only if there is one: with argc 0 both ends are argv and the
    // list is empty.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    Options opt;
    std::string error;
    if (!parseOptions(args, opt, error)) return commandLineError(error);
    if (opt.help) {
        std::fputs(usage(), stdout);
        return 0;
    }
    // Without a display (and no picture asked for) the game plays the headless demo.
    bool window = !opt.headless && !opt.autopilot && (displayAvailable() || opt.window.offscreen || !opt.window.screenshot.empty());
    // Checked here because the window branches below take the front of this list, which must not
    // be empty.
    if (window && WindowLoops::items().empty())
        return commandLineError("this build has no window; run with --headless");

    if (!opt.dataRoot.empty() && !std::filesystem::is_directory(std::filesystem::path(opt.dataRoot) / "levels"))
        return commandLineError("--data-root " + opt.dataRoot + " holds no levels/ folder");
    std::string dataDir = resolveDataDir(opt, error);
    if (dataDir.empty()) return commandLineError(error);
    // The log file lives in this folder and is not open yet, so the failure can be told on stderr
    // only.
    if (std::string why; !files::makeFolders(dataDir, why)) {
        std::fprintf(stderr, "veloroad: cannot use the data folder %s: %s\n", dataDir.c_str(), why.c_str());
        return 2;
    }

    log::setEcho(opt.verbose);
    std::string logPath = (std::filesystem::path(dataDir) / "device.log").string();
    log::openFile(logPath);  // says itself why it cannot
    // The fallback mixes the random device with the time. Either way the seed is logged below, so
    // a run with a drawn seed can be repeated by giving that number.
    uint64_t seed = opt.seed ? *opt.seed : std::random_device{}() ^ static_cast<uint64_t>(std::time(nullptr));
    random::seed(seed);
    log::info("veloroad: start, data folder " + dataDir + ", seed " + std::to_string(seed) +
              (opt.headless ? ", headless" : ""));

    content::setDataRoot(opt.dataRoot);
    // A recording played back or checked: read before anything starts, and
    // played on a store of its own in memory, never the player's.
    const std::string& replayFile = !opt.replay.empty() ? opt.replay : opt.verifyReplay;
    const bool replaying = !replayFile.empty();
    game::replay::Recording replayRec;
    if (replaying) {
        std::string why;
        if (!game::replay::readFile(replayFile, replayRec, why)) {
            std::fprintf(stderr, "veloroad: cannot play the replay %s\n", why.c_str());
            log::error("veloroad: cannot play the replay " + why);
            // This early return skips the common ending, so it closes the log itself; the store
            // has not been opened yet.
            log::closeFile();
            return 1;
        }
    }
    // A store that does not open is only a warning: the game goes on and its progress stays in
    // memory.
    auto openStore = [&] {
        if (replaying) return;
        if (!ProgressStore::instance().open(dataDir)) log::warn("veloroad: playing without a saved store (in memory)");
    };
    auto closeStore = [] {
        ProgressStore::instance().save();
        ProgressStore::instance().close();
    };
    openStore();
    Settings::load(dataDir);
    // Shared by the first launch and each script restart, so both are set up alike. The caller
    // gives the start time: the system clock at first, the ended launch's own clock on a restart.
    auto startRuntime = [&](UtcTime start) {
        auto rt = std::make_unique<Runtime>();
        // A replay sends nothing as the player: its analytics stay in memory.
        installServices(*rt, replaying ? std::string() : dataDir);
        // UTC time follows the frames (headless ones come faster than real
        // time), so a recorded run meets the same ad windows again.
        UtcClock::of(*rt).followRuntime(start);
        game::replay::Recorder::install(*rt, replaying ? std::string() : dataDir);
        content::registerScenes(*rt);
        return rt;
    };

    int status = 0;
    {
        // The order of declaration matters: locals are destroyed in reverse, so the playback,
        // sound and profile go before the runtime they are attached to. The enclosing block ends
        // before closeStore().
        std::unique_ptr<Runtime> rt = startRuntime(std::chrono::system_clock::now());
        AppContext ctx{*rt, opt, dataDir};
        std::optional<ProfileReport> profile;
        if (opt.profile) profile.emplace(*rt);
        // The window mixes for its device (and writes --audio-out itself);
        // any other run mixes only to write the file.
        std::unique_ptr<RunAudio> sound;
        // A script is run by runScript even when a window could open, so with both a display and a
        // script the sound is attached here.
        if (!opt.audioOut.empty() && !(window && opt.script.empty())) {
            sound = RunAudio::attach(*rt, preloadedMixer(), opt.audioOut, false, error);
            if (!sound) {
                std::fprintf(stderr, "veloroad: --audio-out: %s\n", error.c_str());
                log::error("veloroad: --audio-out: " + error);
                status = 2;
            }
        }
        // A script's restart: this launch ends as an exit would, and a new one
        // starts on the same data folder and settings, its clock going on.
        // The sound file then holds the new launch's sound.
        ctx.relaunch = [&]() -> Runtime& {
            // Read first, since the clock belongs to the runtime that is about to be destroyed.
            UtcTime now = UtcClock::of(*rt).now();
            // The quit notice goes out once per launch; the flag tells whether it has already been
            // sent.
            if (!ctx.quitNotified) rt->appQuit();
            bool hadSound = sound != nullptr;
            sound.reset();
            profile.reset();
            rt.reset();
            // Saved only after the old runtime is gone, so its last writes are included; the new
            // launch then reads them back from disk as a fresh process would.
            closeStore();
            log::info("veloroad: restart on the data folder " + dataDir);
            // The process itself goes on, so game state held outside the runtime would otherwise
            // leak into the new launch.
            game::resetGameState();
            openStore();
            rt = startRuntime(now);
            if (opt.profile) profile.emplace(*rt);
            std::string why;
            if (hadSound && !(sound = RunAudio::attach(*rt, preloadedMixer(), opt.audioOut, false, why)))
                log::error("veloroad: --audio-out: " + why);
            return *rt;
        };
        std::unique_ptr<game::replay::Playback> playback;
        Options windowed = opt;  // a replay's window is its recorded screen
        if (status == 0 && replaying) {
            // An empty answer means the recording can be played. This needs the runtime, as the
            // scene count is known only once the scenes are registered.
            if (std::string no = game::replay::refusal(replayRec, rt->sceneCount()); !no.empty()) {
                std::fprintf(stderr, "veloroad: cannot play the replay %s: %s\n", replayFile.c_str(), no.c_str());
                log::error("veloroad: cannot play the replay " + replayFile + ": " + no);
                status = 1;
            }
        }
        if (status != 0) {
            // nothing runs without the file it was asked to write or read
        } else if (!opt.verifyReplay.empty()) {
            status = verifyReplay(*rt, replayFile, replayRec);
        } else if (!opt.replay.empty()) {
            if (!window) {
                std::fputs("veloroad: --replay needs a window (a display, or --offscreen)\n", stderr);
                status = 2;
            } else {
                // Kept outside this branch's scope and captured by reference in the callback
                // below, so it must stay in place until the window loop returns.
                playback = std::make_unique<game::replay::Playback>(*rt, replayRec);
                // A recording without a screen size keeps the size from the options. One made at
                // 1080x1920 and played with 540x960 asked for gets a 1080x1920 window; only the
                // copy of the options changes.
                if (replayRec.screenWidth > 0 && replayRec.screenHeight > 0 &&
                    (replayRec.screenWidth != opt.window.width || replayRec.screenHeight != opt.window.height)) {
                    log::info("veloroad: the replay plays on its recorded screen, " + std::to_string(replayRec.screenWidth) +
                              "x" + std::to_string(replayRec.screenHeight));
                    windowed.window.width = replayRec.screenWidth;
                    windowed.window.height = replayRec.screenHeight;
                }
                windowed.window.insets = {static_cast<int>(replayRec.insetTop), static_cast<int>(replayRec.insetBottom),
                                          static_cast<int>(replayRec.insetLeft), static_cast<int>(replayRec.insetRight)};
                // Frame times come from the recording instead of the display, and an empty result
                // marks its end.
                windowed.window.playback = [&playback] { return playback->nextFrame(); };
                AppContext replayCtx{*rt, windowed, dataDir};
                status = WindowLoops::items().front().run(replayCtx);
                playback.reset();
            }
        } else if (!opt.script.empty()) {
            status = runScript(ctx, opt.script);
        } else if (window) {
            status = WindowLoops::items().front().run(ctx);
        } else if (opt.autopilot || !opt.headless) {
            // The autopilot, or with no display the demo, which keeps pictures of
            // itself when the window half can draw offscreen.
            const std::string folder = (std::filesystem::path(dataDir) / "screenshots").string();
            // May be null even without --headless, so the messages below test it. It is held in a
            // local so that it outlives the autopilot's run.
            auto shots = opt.headless ? nullptr : demoScreenshots(*rt, folder);
            // Started without a display and without options: say what this run is.
            const bool demo = !opt.autopilot && !opt.headless;
            if (demo)
                std::printf("veloroad: no display, so the demo plays headless by the autopilot%s\n",
                            shots ? (", with screenshots in " + folder).c_str() : " (no screenshots: see the device log)");
            status = runAutopilot(*rt, opt);
            if (demo && shots) std::printf("veloroad: the demo's screenshots are in %s\n", folder.c_str());
        } else if (!boot(*rt)) {
            std::fputs("veloroad: the scene table has no game scenes to start\n", stderr);
            status = 1;
        } else {
            status = runHeadless(ctx, opt.frames);
        }
        // Must come before the runtime is destroyed, as the recorder is looked up through it. A
        // run that ended with 1 still gets its file and keeps its 1; after a 0, a failed write
        // makes the status 1. Status 2 skips the write.
        if (!opt.record.empty() && status != 2) {
            if (int wrote = writeRecording(*rt, opt.record); wrote != 0 && status == 0) status = wrote;
        }
        if (!ctx.quitNotified) rt->appQuit();
    }
    // The runtime has quit and been destroyed by now, so this save takes in everything it stored
    // on the way out.
    closeStore();
    log::info("veloroad: exit " + std::to_string(status));
    log::closeFile();
    return status;
}

}  // namespace vr::app
