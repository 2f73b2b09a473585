#pragma once
// The recorder: a service of the runtime that records every level and
// endless run while it is played, and keeps a completed level's run as its
// best when it beats the stored best time.
//
// A run begins just before its scene is built (Runtime::sceneBuilding) and
// ends when the next scene is built. It records what the run started from
// (the random generator, the UTC clock, the time scale and the physics
// accumulator, the screen, every Progress store value, the game's statics
// that outlive a scene, the outside input standing then), each frame's real
// time, every outside feed (Runtime::feed) with the frame it acts in, the
// pose every few physics steps and the marks. It only observes: nothing
// the game reads changes, apart from the best time it writes at a
// completion.
#include <functional>
#include <optional>
#include <string>

#include "game/replay/replay_file.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game::replay {

// The CRC-32 of the course file(s) a scene is built from (the content layer
// reads them); empty when the scene has none or they cannot be read.
using CourseChecksum = std::function<std::optional<uint32_t>(int sceneIndex)>;
void setCourseChecksum(CourseChecksum fn);
std::optional<uint32_t> courseChecksum(int sceneIndex);

// The best-time key of level n: "BestTime_Level_N", int milliseconds of run time.
std::string bestTimeKey(int level);
// The best run's file of level n, inside the data folder.
std::string bestRunFile(int level);

class Recorder : public System, public FeedListener {
public:
    // dataDir: where best runs are kept (replays/); empty keeps none.
    static Recorder& install(Runtime& rt, std::string dataDir);
    static Recorder* of(Runtime& rt);
    explicit Recorder(Runtime& rt, std::string dataDir);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // While off, completed levels keep no best (a replay being watched or checked).
    void setKeepBest(bool on) { keepBest_ = on; }
    bool recording() const { return recording_; }
    // The run being recorded (or the last one, once its scene is gone), as a
    // file holds it: coded (or decoded) whole at each call, not for every frame.
    std::string encoded() const;
    Recording recordingNow() const;
    // The last run recorded whole (its scene left), as a file holds it; empty before.
    const std::string& lastRunBytes() const { return lastRun_; }
    // Run seconds of the run being recorded; negative when none is.
    double runSeconds() const;
    uint32_t stepsDone() const { return steps_; }
    const std::vector<float>& checkpointSeconds() const { return checkpointSeconds_; }
    // The step the run being recorded crossed the finish on; empty before.
    const std::optional<uint32_t>& finishStep() const { return rec_.finishStep; }
    const std::optional<Completion>& completion() const { return completion_; }
    const std::string& dataDir() const { return dataDir_; }

    // Marks, from the checkpoint and the finish.
    void markCheckpoint();
    void markFinish();
    // The level-complete panel opened: keeps this run as the best when it beats it.
    void levelCompleted();

    // Ends the run being recorded (as a scene change would).
    void endRun();

    void fed(const Feed& f, bool inFrame) override;
    void frameBegins(double realFrameTime) override;
    void physicsWorldStep(float) override;

private:
    void beginRun(int sceneIndex);
    void samplePose();
    uint32_t stepNow() const;

    Runtime& rt_;
    std::string dataDir_;
    uint64_t buildingSub_ = 0;
    bool keepBest_ = true;
    bool recording_ = false;
    Recording rec_;  // its frame times and poses are kept coded:
    FrameTimes frames_;
    Poses poses_;
    std::string lastRun_;
    std::optional<Completion> completion_;
    std::vector<float> checkpointSeconds_;
    double frameTime_ = 0;  // of the frame under way
    uint32_t steps_ = 0;    // physics steps since the run began
    // Turns counted on from one sample to the next.
    float wheelTurn_ = 0, crankTurn_ = 0, lastCrank_ = 0;
    bool haveCrank_ = false;
    Ref<SceneObject> bike_, frontWheel_, crank_, riderBody_;
    Ref<Behaviour> bikeCode_;
    uint64_t bikeSought_ = ~0ull;  // behaviour generation of the last search
};

}  // namespace vr::game::replay
