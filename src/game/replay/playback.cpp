/*
 * Re-simulates a recorded run and reports the first point where it departs from the recording.
 * Playback restores the recorded starting state, loads the scene, then hands out the frame times
 * one by one while feeding the recorded inputs before or inside the frame they belong to. verify
 * drives such a playback to its end and compares the recorder's new result with the original.
 * Callers can use refusal first to learn whether a recording fits this game at all.
 */
#include "game/replay/playback.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "game/replay/launch_state.hpp"
#include "game/replay/recorder.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr::game::replay {
namespace {

constexpr double kToleranceMetres = 0.001;

std::string fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

std::string where(const Vec3& p) { return "(" + fixed(p.x, 4) + ", " + fixed(p.y, 4) + ", " + fixed(p.z, 4) + ")"; }

}  // namespace

// Returns the reason a recording cannot be replayed, or an empty string when it can. The scene
// index is checked before it is used to look up the course checksum.
std::string refusal(const Recording& rec, int sceneCount) {
    if (rec.gameVersion != kGameVersion)
        return "recorded by " + rec.gameVersion + ", this is " + std::string(kGameVersion);
    if (rec.sceneIndex < 0 || rec.sceneIndex >= sceneCount) return "its scene " + std::to_string(rec.sceneIndex) + " is not in this game";
    // A course whose checksum cannot be had is refused like one that differs.
    if (auto sum = courseChecksum(rec.sceneIndex); !sum || *sum != rec.courseChecksum)
        return "ridden on another version of the course";
    if (rec.frameTimes.empty()) return "it holds no frames";
    return {};
}

void applyFeed(Runtime& rt, const Feed& f) {
    // Lives until the function returns, so it spans each input call below.
    Runtime::PlaybackFeed mine(rt);
    input::Input& in = input::Input::of(rt);
    const auto key = static_cast<input::Key>(f.code);
    const auto source = static_cast<input::KeySource>(f.id);
    // The key cases alone use this check, because the other kinds give code and id different
    // meanings. A key event with a value out of range is dropped.
    const bool keyOk = f.code < static_cast<uint8_t>(input::Key::Count) && f.id >= 0 &&
                       f.id <= static_cast<int>(input::KeySource::Script);
    const Vec2 at{f.x, f.y};
    switch (f.kind) {
        case Feed::Kind::KeyDown: if (keyOk) in.keyDown(key, source); break;
        case Feed::Kind::KeyUp: if (keyOk) in.keyUp(key, source); break;
        case Feed::Kind::KeyHeld: if (keyOk) in.holdKey(key, source); break;
        case Feed::Kind::Axis: in.setAxis(f.code == 0 ? "Horizontal" : "Vertical", f.x); break;
        case Feed::Kind::AxisSmooth: in.setKeyboardSmoothing(f.code, f.x); break;
        case Feed::Kind::PointerDown: in.pointerDown(at, f.id); break;
        case Feed::Kind::PointerMove: in.pointerMove(at, f.id); break;
        case Feed::Kind::PointerUp: in.pointerUp(at, f.id); break;
        case Feed::Kind::Roll: in.setDeviceRoll(f.x); break;
        case Feed::Kind::Mobile: in.setMobilePlatform(f.code != 0); break;
        case Feed::Kind::Click: ui::UiSystem::of(rt).clickAt(at); break;
        case Feed::Kind::CloseCard:
            if (ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt)) net->closeFullScreen();
            break;
        case Feed::Kind::AppPause: rt.appPause(f.code != 0); break;
        case Feed::Kind::AppFocus: rt.appFocus(f.code != 0); break;
        // id carries the whole part and x the millionths: 2 and 250000 advance the clock by 2.25.
        case Feed::Kind::ClockAdvance: UtcClock::of(rt).advance(f.id + static_cast<double>(f.x) / 1e6); break;
        case Feed::Kind::Count: break;
    }
}

// The store, statics, random state, clock and device values are set before loadScene, so the
// scene's start-up code already finds what the recorded run found.
Playback::Playback(Runtime& rt, const Recording& rec) : rt_(rt), rec_(rec) {
    ProgressStore::instance().replaceInMemory(rec.store);
    restoreLaunchState(rec.launchState);
    random::setState(rec.rng);
    UtcClock::of(rt).followRuntime(UtcTime(std::chrono::duration_cast<UtcTime::duration>(std::chrono::microseconds(rec.utcMicros))));
    device::Device& dev = device::Device::of(rt);
    dev.setScreenSize(rec.screenWidth, rec.screenHeight);
    // Without a recorded density the device keeps its own.
    if (rec.screenDpi > 0) dev.setDpi(rec.screenDpi);
    dev.setSafeInsets({static_cast<int>(rec.insetTop), static_cast<int>(rec.insetBottom), static_cast<int>(rec.insetLeft),
                       static_cast<int>(rec.insetRight)});
    rt.setTimeScale(rec.timeScale);
    rt.setPhysicsAccumulator(rec.accumulator);
    if (Recorder* r = Recorder::of(rt)) r->setKeepBest(false);
    rt.addSystem(this);
    rt.setPlayback(true);
    rt.loadScene(rec.sceneIndex);
}

// Ends playback and unregisters the system. The store, statics and random state set by the
// constructor are not put back here.
Playback::~Playback() {
    rt_.removeSystem(this);
    rt_.setPlayback(false);
}

// Feeds the inputs due before the next frame and returns that frame's time, or nullopt after the
// last one. With next_ at 4 it applies the early feeds of frame 4, returns frameTimes[4] and
// leaves next_ at 5, which is why feedInFrame looks at next_ - 1.
std::optional<double> Playback::nextFrame() {
    if (next_ >= rec_.frameTimes.size()) {
        rt_.setPlayback(false);
        return std::nullopt;
    }
    // Stops at the first feed marked inFrame, which waits for feedInFrame. The cursor moves on a
    // match alone, so feeds must be sorted by frame: one with an earlier frame number would hold
    // up all that follow.
    while (feedAt_ < rec_.feeds.size() && rec_.feeds[feedAt_].frame == next_ && !rec_.feeds[feedAt_].inFrame)
        applyFeed(rt_, rec_.feeds[feedAt_++].feed);
    return rec_.frameTimes[next_++];
}

void Playback::feedInFrame() {
    // The frame under way is next_ - 1; what came before it was fed already.
    const size_t frame = next_ - 1;
    while (feedAt_ < rec_.feeds.size() && rec_.feeds[feedAt_].frame == frame) applyFeed(rt_, rec_.feeds[feedAt_++].feed);
}

void Playback::inputPhase() {
    // Before the first nextFrame there is no frame under way, and next_ - 1 would wrap around.
    if (next_ > 0) feedInFrame();
}
// Shares the cursor with inputPhase, so a feed applied by one hook is not repeated by the other.
void Playback::coveredFrame(double) {
    if (next_ > 0) feedInFrame();
}

// Returns an empty string when the runs agree, otherwise a description of the first difference
// found: poses first, then checkpoints, then the finish.
std::string verify(Runtime& rt, const Recording& rec) {
    Recorder* recorder = Recorder::of(rt);
    if (!recorder) return "no recorder";
    {
        // The inner block destroys the Playback before the recorder's result is read.
        Playback play(rt, rec);
        while (auto dt = play.nextFrame()) rt.frame(*dt);
    }
    // The re-simulation's own recording, read back as a file would be.
    Recording again;
    std::string why;
    // A run still being recorded after the last frame is encoded as it stands; otherwise the bytes
    // of the last finished run are used.
    if (!decode(recorder->recording() ? recorder->encoded() : recorder->lastRunBytes(), again, why))
        return "the re-simulation's recording does not read back: " + why;
    const double step = Runtime::kPhysicsStep;
    for (size_t i = 0; i < rec.poses.size(); ++i) {
        // Pose i belongs to the end of its interval: with a pose every 10 steps, index 2 is step
        // 30.
        const uint64_t at = (i + 1) * rec.poseEverySteps;
        const std::string when = "step " + std::to_string(at) + " (" + fixed(static_cast<double>(at) * step, 2) + " s)";
        if (i >= again.poses.size())
            return when + ": the re-simulation ended after " + std::to_string(again.totalSteps) + " steps";
        const Vec3 a = rec.poses[i].position, b = quantised(again.poses[i]).position;
        // Straight-line distance in metres: offsets of 0.003 and 0.004 on two axes give 0.005,
        // reported as 5.0 mm.
        const double off = std::sqrt(double(a.x - b.x) * (a.x - b.x) + double(a.y - b.y) * (a.y - b.y) + double(a.z - b.z) * (a.z - b.z));
        if (off > kToleranceMetres)
            return when + ": the bicycle is at " + where(b) + ", recorded " + where(a) + ", " + fixed(off * 1000, 1) + " mm off";
    }
    // A run that is too short was caught in the loop, so this leaves the one that is too long.
    // With 12 recorded poses, one every 10 steps, the message names step 130.
    if (again.poses.size() > rec.poses.size())
        return "step " + std::to_string((rec.poses.size() + 1) * rec.poseEverySteps) +
               ": the re-simulation runs on past the recorded " + std::to_string(rec.totalSteps) + " steps";
    // k ends at the first checkpoint that differs, and a side with no entry there prints "never".
    // Recorded steps 100 and 250 against 100 alone give k = 1, reported as checkpoint 2.
    if (again.checkpointSteps != rec.checkpointSteps) {
        size_t k = 0;
        while (k < again.checkpointSteps.size() && k < rec.checkpointSteps.size() && again.checkpointSteps[k] == rec.checkpointSteps[k]) ++k;
        return "checkpoint " + std::to_string(k + 1) + ": passed at step " +
               (k < again.checkpointSteps.size() ? std::to_string(again.checkpointSteps[k]) : "never") + ", recorded " +
               (k < rec.checkpointSteps.size() ? std::to_string(rec.checkpointSteps[k]) : "never");
    }
    // Also differs when just one of the runs reached the finish; the other side then prints
    // "never".
    if (again.finishStep != rec.finishStep)
        return "finish: crossed at step " + (again.finishStep ? std::to_string(*again.finishStep) : "never") + ", recorded " +
               (rec.finishStep ? std::to_string(*rec.finishStep) : "never");
    return {};
}

}  // namespace vr::game::replay
