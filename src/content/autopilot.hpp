#pragma once
// The autopilot: plays the game through the controls a player uses. It taps
// menu and panel buttons where they are drawn, holds the accelerator and the
// steering buttons with pointer touches, steers around what its rays see
// ahead (and toward the coins it knows of), closes full-screen ads and
// declines reward offers. It prints one line per event: level started,
// coin, clock, checkpoint, crash, finish, panel shown.
//
//   veloroad --headless --autopilot               the demo: splash, menu, level 1 to its end
//   veloroad --headless --autopilot --level N     level N, loaded as the menu would
//   veloroad --headless --autopilot --endless M   endless mode M (0..3 or its name) for a while
#include <functional>
#include <memory>
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr::content {

struct AutopilotOptions {
    // Ride: only rides whatever gameplay scene is loaded (accelerator and
    // steering, event lines); it taps nothing and never ends by itself.
    enum class Plan { Demo, Level, Endless, Ride };
    Plan plan = Plan::Demo;
    int level = 1;             // Plan::Level
    int endlessMode = 0;       // Plan::Endless: 0 OneWay .. 3 Bomb
    double endlessSeconds = 60;  // how long an endless run lasts
    std::function<void(const std::string&)> print;  // one event a line; null: stdout
    // When set, the wall seconds of the autopilot's own work are added here,
    // so that a benchmark can tell the game's frame from the tool's.
    double* ownSeconds = nullptr;
};

// Parses an endless mode: "0".."3" or "OneWay", "TwoWay", "TimeAttack", "Bomb"; -1 when neither.
int parseEndlessMode(const std::string& s);

class Autopilot {
public:
    Autopilot(Runtime& rt, AutopilotOptions options);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Loads what the plan starts with (the splash, or the level or endless scene).
    void start();
    bool done() const;
    // 0: the level was completed (or the endless run lasted); 1: it failed,
    // ran out of time or got stuck.
    int status() const;

    // Lets go of the accelerator and the steering buttons.
    void letGo();

    // Runs frames of 1/50 s until done; the exit status.
    int run();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Riding by the autopilot in the running game, switched on or off (the
// scenario runner's "autopilot on|off"); the runtime keeps it while on.
void setAutopilotRiding(Runtime& rt, bool on, std::function<void(const std::string&)> print = {});

}  // namespace vr::content
