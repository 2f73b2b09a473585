#pragma once
// The game's entry point: command line, data folder, log, store, settings,
// then the headless loop, the scenario runner or the window loop.
#include <functional>
#include <string>

#include "app/options.hpp"
#include "platform/runtime/registry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::app {

// What the loops get: a runtime with every service installed and the scene
// table registered (nothing loaded yet).
struct AppContext {
    AppContext(Runtime& rt, const Options& opt, std::string dir) : options(opt), dataDir(std::move(dir)), runtime_(&rt) {}
    // The launch's runtime; a script's restart replaces it.
    Runtime& runtime() const { return *runtime_; }
    const Options& options;
    std::string dataDir;
    bool quitNotified = false;  // the app-quit notification went out (a script's "app quit")
    // Frames a script may run in all; past it the run ends with a script
    // error. Negative: no limit (the fuzz targets set one).
    long frameBudget = -1;
    // Ends the launch as quitting would (the store closed as on exit) and
    // starts a new one on the same data folder, returning its runtime (not
    // yet booted). Empty where the caller owns a single runtime (tests).
    std::function<Runtime&()> relaunch;
    void restart() {
        runtime_ = &relaunch();
        quitNotified = false;
    }

private:
    Runtime* runtime_;
};

// The window loop registers itself from the window half of the app; the
// headless build has none. It returns the process's exit status.
struct WindowLoop {
    std::function<int(AppContext&)> run;
};
using WindowLoops = Registry<WindowLoop>;

// Loads the splash scene (index 0) as a fresh launch would; false (logged)
// when the table has no game scene.
bool boot(Runtime& rt);

// Headless: fixed 1/60 s frames, for `frames` frames or until the game quits.
int runHeadless(AppContext& ctx, std::optional<int> frames);

int run(int argc, char** argv);

}  // namespace vr::app
