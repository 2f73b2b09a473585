#pragma once
// Runs kept for racing against: what the ghost draws and the HUD compares.
//
// Clock: "run seconds" are game seconds since the run's scene was loaded,
// counted in physics steps (0.02 s each), so they stand still whenever the
// game does (paused, time scale 0, held at the start, behind an ad) and a
// mark falls exactly on the step that made it. The recorder (recorder.hpp)
// keeps this clock for the run being played: runSeconds() below. The HUD's
// gap at a checkpoint or the finish is runSeconds() - the best run's mark.
//
// Units: metres, world axes (y up, z along the road), degrees for turns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/math.hpp"

namespace vr::game::replay {

// The bicycle and its rider as drawn, sampled a few times a second.
struct PoseSample {
    float t = 0;              // run seconds
    Vec3 position{};          // the bicycle root's ("rigid_bike") world position
    Quat rotation{};          // the bicycle root's world rotation
    float steer = 0;          // the front wheel's heading against the frame, degrees (+ right)
    float lean = 0;           // the rider animator's float "lean", -1..1
    // Turns are counted on, not wrapped, so samples interpolate: take them
    // modulo 360 to draw.
    float wheelTurn = 0;      // how far the rear wheel has rolled about its axle, degrees
    float crankTurn = 0;      // the crank's turn, degrees
};

// A recorded run as the ghost and the HUD use it.
struct Run {
    int level = 0;                 // 1..20; 0 for an endless run
    int endlessMode = -1;          // 0 OneWay .. 3 Bomb; -1 for a level
    std::string gameVersion;       // the version of the game that recorded it
    uint32_t courseChecksum = 0;   // CRC-32 of the course file(s) it was ridden on
    float sampleInterval = 0.05f;  // run seconds between pose samples
    std::vector<PoseSample> poses;     // ascending t
    std::vector<float> checkpoints;    // run seconds at each checkpoint pass, in order
    std::optional<float> finish;       // run seconds at the finish; empty when it never finished

    // The pose at run seconds t: interpolated between samples (rotation by
    // slerp), held at the ends.
    PoseSample poseAt(float t) const;
};

// A run loaded from a file, or why not (the reason names the file; it is logged).
struct Loaded {
    std::optional<Run> run;
    std::string why;
};

// The best run of level n from the data folder (replays/level-N.vrr), checked
// against this game's version and level n's course as loaded now. No file is
// not an error: empty run, empty why.
Loaded loadBest(int level);

// What the last completed level run did against the stored best time (the
// completion panel's "new best" line). Empty until a level is completed in
// this launch; reset when the next run starts.
struct Completion {
    int level = 0;
    float seconds = 0;                // this run's finish, run seconds
    std::optional<float> previous;    // the best before it, if there was one
    bool newBest = false;             // it beat the previous best (or there was none) and was kept
};
std::optional<Completion> lastCompletion();

// The run being played: run seconds since its scene loaded; negative when
// no level or endless run is being recorded.
double runSeconds();

// The marks of the run being played so far (run seconds), for the HUD.
const std::vector<float>& runCheckpoints();

// The finish mark of the run being played (run seconds), once it crossed
// the finish; empty before, and when no run is being recorded.
std::optional<float> runFinish();

}  // namespace vr::game::replay
