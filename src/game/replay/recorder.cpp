/*
 * Records a level or endless run while it is played, and answers questions about it for the HUD
 * and the ghost. The sceneBuilding hook ends the old run and begins the next; from then on the
 * runtime's frame, feed and physics callbacks append to rec_, frames_ and poses_. Physics steps
 * are the shared clock: the run time and the marks are derived from steps_. The finish has to be
 * marked before levelCompleted, which ignores a run without one. The free functions at the end
 * reach the recorder through the current runtime and answer empty or negative when there is none.
 */
#include "game/replay/recorder.hpp"

#include <cmath>
#include <memory>

#include "game/core/scene_facts.hpp"
#include "game/replay/launch_state.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/runtime/files.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/animator.hpp"

namespace vr::game::replay {
namespace {

constexpr float kStep = Runtime::kPhysicsStep;

CourseChecksum& checksumFn() {
    static CourseChecksum fn;
    return fn;
}

// The service slot: the recorder lives and dies with its runtime.
struct Holder {
    std::unique_ptr<Recorder> recorder;
};

// Degrees of a rotation about one local axis (the rest ignored), -180..180.
float turnAbout(float axisPart, float w) { return 2 * std::atan2(axisPart, w) * kRad2Deg; }

// Folds to -180 up to but not including 180. fmod keeps the sign of its input, hence the added
// turn: -190 gives -10, then 350, then 170; 190 gives 10, then -170.
float wrap180(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

bool isRunScene(int index) {
    using namespace facts;
    return (index >= kFirstLevelScene && index < kFirstLevelScene + kLevelCount) ||
           (index >= kFirstEndlessScene && index < kFirstEndlessScene + kEndlessSceneCount);
}

}  // namespace

void setCourseChecksum(CourseChecksum fn) { checksumFn() = std::move(fn); }
std::optional<uint32_t> courseChecksum(int sceneIndex) {
    return checksumFn() ? checksumFn()(sceneIndex) : std::nullopt;
}

std::string bestTimeKey(int level) { return "BestTime_Level_" + std::to_string(level); }
std::string bestRunFile(int level) { return "replays/level-" + std::to_string(level) + ".vrr"; }

Recorder& Recorder::install(Runtime& rt, std::string dataDir) {
    Holder* h = rt.service<Holder>();
    if (!h) h = &rt.setService(std::make_shared<Holder>());
    h->recorder = std::make_unique<Recorder>(rt, std::move(dataDir));
    return *h->recorder;
}

Recorder* Recorder::of(Runtime& rt) {
    Holder* h = rt.service<Holder>();
    return h ? h->recorder.get() : nullptr;
}

Recorder::Recorder(Runtime& rt, std::string dataDir) : rt_(rt), dataDir_(std::move(dataDir)) {
    buildingSub_ = rt.sceneBuilding.add([this](int index) {
        // Ending first matters: endRun encodes the old run into lastRun_, and beginRun then wipes
        // the buffers it reads.
        endRun();
        if (isRunScene(index)) beginRun(index);
    });
    rt.addSystem(this);
    rt.setFeedListener(this);
}

Recorder::~Recorder() {
    rt_.sceneBuilding.remove(buildingSub_);
    rt_.removeSystem(this);
    // install builds the new recorder before it destroys the old one, so by now the new one may be
    // the listener, and clearing it would cut it off from feeds.
    if (rt_.feedListener() == this) rt_.setFeedListener(nullptr);
}

double Recorder::runSeconds() const { return recording_ ? steps_ * static_cast<double>(kStep) : -1.0; }

// During a physics step steps_ still lacks the step under way, so one is added: with 149 steps
// done, a checkpoint hit inside the next is marked 150, which is 3.00 s.
uint32_t Recorder::stepNow() const { return steps_ + (rt_.inPhysicsStep() ? 1 : 0); }

void Recorder::beginRun(int sceneIndex) {
    using namespace facts;
    rec_ = Recording{};
    rec_.sceneIndex = sceneIndex;
    if (sceneIndex >= kFirstLevelScene) rec_.level = sceneIndex - kFirstLevelScene + 1;
    else rec_.endlessMode = sceneIndex - kFirstEndlessScene;
    rec_.courseChecksum = courseChecksum(sceneIndex).value_or(0);
    rec_.rng = random::state();
    // A load at the start of a frame belongs to that frame: its time is already counted.
    const bool thisFrame = rt_.insideFrameCall() && rt_.inGameFrame();
    // In that case the clock is set back by the frame's time, so that playing this frame first and
    // adding its time arrives at the same instant: a 0.016 s frame takes off 16000 microseconds.
    auto utc = UtcClock::of(rt_).now() - (thisFrame ? std::chrono::microseconds(std::llround(frameTime_ * 1e6))
                                                   : std::chrono::microseconds(0));
    rec_.utcMicros = std::chrono::duration_cast<std::chrono::microseconds>(utc.time_since_epoch()).count();
    rec_.timeScale = rt_.timeScale();
    rec_.accumulator = rt_.physicsAccumulator();
    device::Device& dev = device::Device::of(rt_);
    rec_.screenWidth = dev.screenWidth();
    rec_.screenHeight = dev.screenHeight();
    rec_.screenDpi = dev.dpi();
    const device::Insets in = dev.safeInsets();
    rec_.insetTop = static_cast<float>(in.top), rec_.insetBottom = static_cast<float>(in.bottom);
    rec_.insetLeft = static_cast<float>(in.left), rec_.insetRight = static_cast<float>(in.right);
    rec_.store = ProgressStore::instance().values();
    rec_.launchState = captureLaunchState();
    frames_ = {};
    poses_ = {};
    // Room for several minutes of riding, taken here at the load rather than
    // a doubling at a time during play; a longer run still grows, now and then.
    frames_.reserve(8 << 10);
    poses_.reserve(64 << 10);
    rec_.feeds.reserve(2048);
    rec_.checkpointSteps.reserve(64);
    checkpointSeconds_.reserve(64);
    // frameBegins ran for this frame while nothing was being recorded, or for the run before, so
    // its time has to be entered here.
    if (thisFrame) frames_.add(frameTime_);
    std::vector<Feed> held;
    input::Input::of(rt_).heldFeeds(held);
    // Input standing at the load is entered as fed just before frame 0, ahead of whatever the run
    // itself adds.
    for (const Feed& f : held) rec_.feeds.push_back({0, false, f});
    recording_ = true;
    steps_ = 0;
    wheelTurn_ = crankTurn_ = 0;
    haveCrank_ = false;
    checkpointSeconds_.clear();
    completion_.reset();
    bike_ = {};
    bikeSought_ = ~0ull;
}

void Recorder::endRun() {
    if (!recording_) return;
    recording_ = false;
    rec_.totalSteps = steps_;
    // Feeds after the last frame belong to what comes next.
    std::erase_if(rec_.feeds, [&](const Recording::TimedFeed& f) { return f.frame >= frames_.count(); });
    lastRun_ = encode(rec_, frames_, poses_);
}

std::string Recorder::encoded() const { return encode(rec_, frames_, poses_); }

Recording Recorder::recordingNow() const {
    Recording out;
    std::string why;
    decode(encoded(), out, why);
    return out;
}

// With 5 frames begun, input made during the fifth gets index 4 and input made before the sixth
// gets index 5. Indices therefore never go down within a run, which encode relies on when it
// writes differences.
void Recorder::fed(const Feed& f, bool inFrame) {
    if (!recording_) return;
    // Made during a frame it acts in that frame; between frames, in the next.
    const auto frames = static_cast<uint32_t>(frames_.count());
    if (inFrame && frames == 0) return;  // the frame before the run's first
    rec_.feeds.push_back({inFrame ? frames - 1 : frames, inFrame, f});
}

void Recorder::frameBegins(double realFrameTime) {
    // Kept even when no run is on, because a run may begin in the middle of this frame and needs
    // its time.
    frameTime_ = realFrameTime;
    if (recording_) frames_.add(realFrameTime);
}

void Recorder::physicsWorldStep(float) {
    if (!recording_) return;
    ++steps_;
    rec_.totalSteps = steps_;
    // Found again only after behaviours came or went.
    if (!bike_ && bikeSought_ != rt_.behaviourGeneration()) {
        // Noted before looking, so a failed search is not repeated at each step until the set of
        // behaviours changes.
        bikeSought_ = rt_.behaviourGeneration();
        if (bicycle_code* code = bicycle_code::ins.get()) {
            bikeCode_ = code;
            bike_ = code->object();
            frontWheel_ = code->meshFrontWheel;
            crank_ = rt_.find("bicycle_pedals");
            riderBody_ = rt_.find("rider_body");
        }
    }
    bicycle_code* code = static_cast<bicycle_code*>(bikeCode_.get());
    if (!bike_ || !code) return;
    // One rpm is 6 degrees a second, so 100 rpm adds 12 degrees in a 0.02 s step.
    if (WheelCollider* rear = code->coll_rearWheel.get()) wheelTurn_ += rear->rpm() * (360.0f / 60.0f) * kStep;
    if (SceneObject* c = crank_.get()) {
        const Quat q = c->localRotation();
        const float now = turnAbout(q.x, q.w);
        // The shorter way round is taken: from 170 to -170 is -340, which folds to +20. This holds
        // while the crank turns less than half a turn in a step. The first reading just sets the
        // starting angle.
        if (haveCrank_) crankTurn_ += wrap180(now - lastCrank_);
        lastCrank_ = now, haveCrank_ = true;
    }
    if (steps_ % rec_.poseEverySteps == 0) samplePose();
}

void Recorder::samplePose() {
    SceneObject& bike = *bike_;
    PoseSample p;
    p.t = static_cast<float>(steps_) * kStep;
    p.position = bike.position();
    p.rotation = bike.rotation();
    if (SceneObject* fw = frontWheel_.get()) {
        const Quat rel = p.rotation.inverse() * fw->rotation();
        // q and -q are the same rotation, so turnAbout may answer 350 for a wheel at -10; wrap180
        // brings it back.
        p.steer = wrap180(turnAbout(rel.y, rel.w));
    }
    if (SceneObject* body = riderBody_.get())
        if (auto* anim = body->get<ui::Animator>()) p.lean = anim->getFloat("lean");
    p.wheelTurn = wheelTurn_;
    p.crankTurn = crankTurn_;
    poses_.add(p);
}

void Recorder::markCheckpoint() {
    if (!recording_) return;
    rec_.checkpointSteps.push_back(stepNow());
    checkpointSeconds_.push_back(static_cast<float>(stepNow()) * kStep);
}

void Recorder::markFinish() {
    if (recording_ && !rec_.finishStep) rec_.finishStep = stepNow();
}

void Recorder::levelCompleted() {
    if (!recording_ || rec_.level <= 0 || !rec_.finishStep) return;
    const int level = rec_.level;
    const float seconds = static_cast<float>(*rec_.finishStep) * kStep;
    // Rounded, not cut: 3067 steps are 61.34 s, which a float may hold slightly below, and cutting
    // could then store 61339.
    const auto ms = static_cast<int>(std::lround(seconds * 1000));
    ProgressStore& store = ProgressStore::instance();
    const std::string key = bestTimeKey(level);
    Completion c;
    c.level = level;
    c.seconds = seconds;
    if (store.hasKey(key)) c.previous = static_cast<float>(store.getInt(key)) / 1000.0f;
    const bool better = !c.previous || ms < store.getInt(key);
    if (better && keepBest_) {
        // The file first: a best time never names a run that is not kept.
        std::string why;
        // A copy, because recording goes on after the panel opens and rec_ must keep feeds still
        // waiting for their frame.
        Recording best = rec_;
        best.totalSteps = steps_;
        // A feed waiting for the next frame carries an index equal to the frame count, and decode
        // refuses an index with no frame behind it.
        std::erase_if(best.feeds, [&](const Recording::TimedFeed& f) { return f.frame >= frames_.count(); });
        if (dataDir_.empty()) {
            c.newBest = true;
        } else if (files::replaceAtomically(dataDir_, bestRunFile(level), encode(best, frames_, poses_), why)) {
            c.newBest = true;
        } else {
            log::warn("replay: the best run of level " + std::to_string(level) + " could not be kept in " +
                      bestRunFile(level) + ": " + why);
        }
        if (c.newBest) {
            store.setInt(key, ms);
            log::info("replay: level " + std::to_string(level) + " new best " + std::to_string(ms) + " ms" +
                      (c.previous ? ", before " + std::to_string(std::lround(*c.previous * 1000)) + " ms" : ""));
        }
    }
    // Set with newBest false when the run was slower or could not be written, so the time can
    // still be shown against the previous best.
    completion_ = c;
}

// ---------------------------------------------------------------- what replay.hpp publishes

namespace {
Recorder* current() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? Recorder::of(*rt) : nullptr;
}
}  // namespace

Loaded loadBest(int level) {
    Loaded out;
    Recorder* r = current();
    if (!r || r->dataDir().empty() || level < 1) return out;
    const std::string rel = bestRunFile(level);
    const std::string path = r->dataDir() + "/" + rel;
    // A read with limit 0 serves just to tell an absent file from the rest; other outcomes go to
    // readFile, which gives the reason.
    if (files::readRegular(path, 0).status == files::Read::Absent) return out;
    Recording rec;
    std::string why;
    if (!readFile(path, rec, why)) {
        out.why = why;
    } else if (rec.gameVersion != kGameVersion) {
        out.why = path + ": recorded by " + rec.gameVersion + ", this is " + std::string(kGameVersion);
    } else if (rec.level != level) {
        out.why = path + ": a run of level " + std::to_string(rec.level) + ", not " + std::to_string(level);
    } else if (auto sum = courseChecksum(facts::kFirstLevelScene + level - 1); !sum || *sum != rec.courseChecksum) {
        out.why = path + ": ridden on another version of the course";
    } else if (!rec.finishStep) {
        out.why = path + ": the run never finished";
    } else {
        out.run = rec.run();
    }
    if (!out.why.empty()) log::warn("replay: no ghost: " + out.why);
    return out;
}

std::optional<Completion> lastCompletion() {
    Recorder* r = current();
    return r ? r->completion() : std::nullopt;
}

double runSeconds() {
    Recorder* r = current();
    return r ? r->runSeconds() : -1.0;
}

const std::vector<float>& runCheckpoints() {
    static const std::vector<float> none;
    Recorder* r = current();
    return r ? r->checkpointSeconds() : none;
}

std::optional<float> runFinish() {
    Recorder* r = current();
    // After endRun the mark stays in rec_, so recording() is checked too, or an ended run would
    // still report its finish.
    if (!r || !r->recording() || !r->finishStep()) return std::nullopt;
    return static_cast<float>(*r->finishStep()) * kStep;
}

}  // namespace vr::game::replay
