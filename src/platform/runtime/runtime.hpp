#pragma once
// The runtime: owns the scene objects, runs the frame in the order of the
// runtime contract, keeps time, delayed calls and timed sequences, loads
// scenes and hosts the services (physics, UI, input, audio...) that plug in.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/runtime/behaviour.hpp"
#include "platform/runtime/event.hpp"
#include "platform/runtime/feed.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/math.hpp"
#include "platform/runtime/object.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/scratch.hpp"
#include "platform/runtime/sequence.hpp"

namespace vr {

// A service that takes part in the frame. Every hook is optional.
class System {
public:
    virtual ~System() = default;
    virtual void inputPhase() {}             // step 3: deliver input and UI events
    virtual void physicsWorldStep(float) {}  // step 4: after the behaviours' physics step
    virtual void render() {}                 // step 8; also while the app is covered
    virtual void endFrame() {}               // after destroys and loads
    virtual void objectDeactivated(SceneObject&) {}
    virtual void objectDestroyed(SceneObject&) {}
    virtual void behaviourDestroyed(Behaviour&) {}
    virtual void sceneUnloaded() {}
    // A screen of this service is over the app (a full-screen ad): the app
    // is paused behind it, as a phone pauses an app another screen covers.
    virtual bool coversApp() const { return false; }
    // Each frame while the app is covered, in place of the game's frame: the
    // covering screen runs (its countdown, its close button) and may end.
    virtual void coveredFrame(double /*realFrameTime*/) {}
    // At the very start of every frame call, covered or not, with its real frame time.
    virtual void frameBegins(double /*realFrameTime*/) {}
};

using SceneBuilder = std::function<void(Runtime&)>;

struct SceneInfo {
    int index;
    std::string name;
    SceneBuilder build;
};

// Progress of an asynchronous load; completes at the start of a later frame.
struct AsyncLoad {
    bool isDone = false;
    float progress = 0.0f;
};

class Runtime {
public:
    static constexpr float kPhysicsStep = 0.02f;
    static constexpr float kMaxFrameTime = 0.1f;

    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The live runtime; raises when there is none.
    static Runtime& current();
    static Runtime* currentOrNull();

    // ---- objects
    SceneObject* create(std::string name, SceneObject* parent = nullptr);
    // Deep copy of a template's hierarchy and behaviours (through each
    // behaviour's clone support) placed at a world pose.
    SceneObject* clone(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    SceneObject* clone(const SceneObject& original, SceneObject* parent = nullptr);
    void destroy(SceneObject* obj);  // at the end of the frame
    void destroy(Behaviour* b);
    void destroyAfter(SceneObject* obj, float seconds);
    void keepAcrossLoads(SceneObject* obj);  // the root of obj survives scene loads

    // First active object with the name ("a/b" walks from a root).
    SceneObject* find(std::string_view name) const;
    SceneObject* findIncludingInactive(std::string_view name) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    template <class T>
    T* findBehaviour(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (const auto& b : o->behaviours_)
                if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroying_ && (includeInactive || b->enabled_))
                    return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findBehaviours(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->destroyRequested_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (const auto& b : o->behaviours_)
                if (auto* t = dynamic_cast<T*>(b.get()); t && !b->destroying_) out.push_back(t);
        }
        return out;
    }
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t behaviourCount() const;

    // ---- scenes
    void addScene(std::string name, SceneBuilder build);  // index = order added
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    const SceneInfo* sceneInfo(int index) const;
    int sceneIndexOf(std::string_view name) const;  // -1 when none
    // Immediate: during a frame it happens at the end of that frame; outside
    // one, at the start of the next. False for an unknown scene (logged).
    bool loadScene(int index);
    bool loadScene(std::string_view name);
    std::shared_ptr<AsyncLoad> loadSceneAsync(int index);
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    int sceneIndex() const { return sceneIndex_; }
    const std::string& sceneName() const { return sceneName_; }
    bool loadPending() const { return pendingLoad_ >= 0; }
    Event<int> sceneLoaded;  // argument: the scene index
    // Just before a scene's builder runs (the old scene gone): what a run
    // starts from. Argument: the scene index.
    Event<int> sceneBuilding;

    // ---- time
    float deltaTime() const { return inPhysicsStep_ ? kPhysicsStep : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return kPhysicsStep; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    double time() const { return scaledTime_; }
    double timeSinceLevelLoad() const { return timeSinceLevelLoad_; }
    double realtime() const { return realtime_; }
    uint64_t frameCount() const { return frameCount_; }
    bool inPhysicsStep() const { return inPhysicsStep_; }
    uint64_t physicsStepCount() const { return physicsSteps_; }

    // ---- the frame
    void frame(double realFrameTime);
    // Inside a frame call (covered ones too): a feed made now acts in this frame.
    bool insideFrameCall() const { return insideFrameCall_; }
    // Between the frame's start and its render (a load at the start of a frame is inside; one at its end is not).
    bool inGameFrame() const { return inFrame_; }
    // Game time waiting in the physics accumulator for the next step, seconds.
    double physicsAccumulator() const { return accumulator_; }
    void setPhysicsAccumulator(double seconds) { accumulator_ = seconds; }

    // ---- outside input (platform/runtime/feed.hpp)
    // Every feed from outside the game comes through here first: the
    // listener hears it, and the caller acts on it only when this says so
    // (during a playback only the playback's own feeds are taken).
    bool feed(const Feed& f) {
        if (playback_ && !feedingPlayback_) return false;
        if (feedListener_) feedListener_->fed(f, insideFrameCall_);
        return true;
    }
    void setFeedListener(FeedListener* l) { feedListener_ = l; }
    FeedListener* feedListener() const { return feedListener_; }
    void setPlayback(bool on) { playback_ = on; }
    bool playback() const { return playback_; }
    // While one lives, feeds are the playback's own.
    struct PlaybackFeed {
        explicit PlaybackFeed(Runtime& rt) : rt_(rt), was_(rt.feedingPlayback_) { rt.feedingPlayback_ = true; }
        ~PlaybackFeed() { rt_.feedingPlayback_ = was_; }
        PlaybackFeed(const PlaybackFeed&) = delete;
        PlaybackFeed& operator=(const PlaybackFeed&) = delete;

    private:
        Runtime& rt_;
        bool was_;
    };
    void runFrames(int n, double realFrameTime = 1.0 / 60.0);
    void runSeconds(double seconds, double fps = 60.0);

    // ---- the activation window
    // The object the game revolves around (the rider). While one is set, a
    // behaviour whose class has a frame reach (Behaviour::frameReach) gets its
    // per-frame call only while its object is within that reach of the focus
    // on the ground; without one, wherever it is. Frame calls keep the
    // creation order either way. The window follows objects as they move.
    void setFocus(SceneObject* o);
    SceneObject* focus() const { return focus_.get(); }
    // Behaviours with a frame reach, and those of them in the window now.
    size_t reachCount() const { return reach_.size() - freeReach_.size(); }
    size_t windowCount() const { return near_.size(); }

    // ---- app lifecycle notifications
    // From the platform: the app goes to the background and back, loses and
    // gains the focus. While the app is covered they are only recorded: it
    // is paused and unfocused already, and it comes back into the cover.
    void appPause(bool paused);
    void appFocus(bool focused);
    void appQuit();
    // Another screen is over the app (a system's coversApp()). At the start
    // of the frame after one appears the app loses the focus, then pauses,
    // and frames run only the cover and the render: no game time passes
    // (real time does), nothing of the game runs. At the start of the frame
    // after it goes the app resumes, then gains the focus, and that frame
    // goes on from where the game stopped.
    bool covered() const { return covered_; }
    // A cover is on screen now (the pause behind it begins with the next frame).
    bool coverShown() const;
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // ---- services
    void addSystem(System* s);  // not owned
    void removeSystem(System* s);
    // Services are found on every ray cast and input query: by a slot
    // number each service type draws once, not by a hashed type name.
    template <class T>
    T* service() const {
        size_t slot = serviceSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot].get()) : nullptr;
    }
    template <class T>
    T& setService(std::shared_ptr<T> s) {
        T& ref = *s;
        size_t slot = serviceSlot<T>();
        if (services_.size() <= slot) services_.resize(slot + 1);
        services_[slot] = std::move(s);
        return ref;
    }

    // ---- delayed calls and sequences (used through Behaviour)
    void schedule(Behaviour* b, std::string_view op, float delay, float rate);
    void cancel(Behaviour* b, std::string_view op);  // empty op: all
    bool pending(const Behaviour* b, std::string_view op) const;
    SequenceHandle start(Behaviour* b, Sequence seq, std::string_view name);
    void stop(const Behaviour* b, uint64_t id);  // id 0: all of b's
    bool running(uint64_t id) const;
    size_t sequenceCount() const;
    size_t delayedCallCount() const;
    // Changes whenever a behaviour is attached or destroyed, so a service can
    // keep what it found among the behaviours until then.
    uint64_t behaviourGeneration() const { return behaviourGeneration_; }
    // Watched objects (SceneObject::watchTransform) whose transform was
    // written since the last take, each once, into out (its old contents
    // dropped). Kept only from the first take on.
    void takeWatchedTouches(std::vector<SceneObject*>& out);
    void suspend(Sequence::promise_type& p, Sequence::promise_type::Wait kind, double seconds);

    // Work split of the last frame, in seconds, while profiling is on (for
    // --profile). physics: world steps with their contact and trigger calls;
    // behaviours: lifecycle, physics-step, per-frame and late calls; input:
    // the input phase (input, UI events, SDK callbacks); other: scene loads,
    // destroys and the services' end of frame.
    struct Profile {
        double physics = 0, behaviours = 0, calls = 0, sequences = 0, render = 0, input = 0, other = 0;
        int physicsSteps = 0;
        double total() const { return physics + behaviours + calls + sequences + render + input + other; }
    };
    const Profile& lastProfile() const { return profile_; }
    void setProfiling(bool on) { profiling_ = on; }
    Event<const Profile&> frameProfiled;  // at the very end of each frame while profiling

private:
    friend class SceneObject;
    friend class Behaviour;
    struct DelayedCall {
        Ref<Behaviour> owner;
        std::string_view op;  // the operation's own name, in its class's table
        double due;
        float rate;  // < 0: once
        uint64_t lastFrame;
        bool gone = false;  // run (once) or cancelled while the due calls run; erased after them
    };
    struct SequenceRecord {
        uint64_t id;
        Ref<Behaviour> owner;
        Sequence::Handle h;
        std::string name;
        bool dead = false;
        int running = 0;
    };

    void registerObject(std::unique_ptr<SceneObject> o);
    void behaviourAttached(Behaviour* b);
    void activated(const std::vector<SceneObject*>& objs);
    void deactivated(const std::vector<SceneObject*>& objs);
    void enableBehaviour(Behaviour* b);
    void disableBehaviour(Behaviour* b);
    void flushLifecycle();
    void flushStarts();
    void runDelayedCalls();
    void runSequences();
    void resumeSequence(SequenceRecord& r);
    void sweepSequences();
    void processDestroys();
    void destroyNow(const std::vector<SceneObject*>& roots);
    void destroyBehaviourNow(Behaviour* b);
    void doLoad(int index);
    void processPendingLoad();
    void compact();
    bool updateCover();  // true: this frame is a covered one
    void notifyPause(bool paused);
    void notifyFocus(bool focused);
    template <class F>
    void forEachLive(unsigned char hook, F&& f);
    bool immediateLifecycle() const { return inFrame_ && !building_; }

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // creation order; null after destruction until compacted
    // Per frame hook (indexed by the position of its bit), the behaviours
    // that have that hook and were not found switched off, in creation order
    // (null where one was destroyed). A disabled behaviour, or one on an
    // inactive object, drops out when a walk finds it so and comes back when
    // switched on again; one attached or switched on joins the woken, in no
    // order, until the next walk. Built from every behaviour only once.
    struct HookList {
        std::vector<Behaviour*> at;
        std::vector<Behaviour*> woken;
        bool stale = true;
    };
    HookList hookLists_[3];
    std::vector<Behaviour*> hookMerge_;  // scratch of forEachLive
    void woke(Behaviour* b);    // attached, enabled, or its object activated
    void unlist(Behaviour* b);  // destroyed: out of the hook lists
    std::vector<Behaviour*> pendingCreate_;
    std::vector<Behaviour*> pendingStart_;
    // Lists of the lifecycle's passes and of activation changes, kept with their room.
    ScratchStack<Behaviour*> batchScratch_;
    ScratchStack<Ref<Behaviour>> refScratch_;
    ScratchStack<SceneObject*> activationScratch_;
    ScratchStack<Ref<SceneObject>> destroyRefScratch_;
    std::vector<SceneObject*> destroyQueue_;
    std::vector<Behaviour*> destroyBehaviourQueue_;
    struct TimedDestroy {
        Ref<SceneObject> obj;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<DelayedCall> calls_;
    int runningCalls_ = 0;  // while > 0, calls_ keeps its indices (the due calls are running)
    // No call is due before this (a lower bound): most frames nothing is, and
    // the list is not looked over.
    double nextDue_ = INFINITY;
    struct DueCall {
        size_t index;  // in calls_
        Ref<Behaviour> owner;
        float rate;
    };
    std::vector<DueCall> dueCalls_;  // scratch of runDelayedCalls, kept to save allocations
    std::vector<std::unique_ptr<SequenceRecord>> sequences_;
    std::vector<std::unique_ptr<SequenceRecord>> spareSequences_;  // finished, kept for reuse
    static constexpr size_t kSpareSequences = 64;
    static constexpr size_t kSequencesMadeAhead = 16;  // records made with the runtime
    uint64_t nextSequenceId_ = 0;
    std::vector<SceneInfo> scenes_;
    int pendingLoad_ = -1;
    bool pendingLoadAsync_ = false;
    uint64_t asyncReadyFrame_ = 0;
    std::shared_ptr<AsyncLoad> asyncLoad_;
    int sceneIndex_ = -1;
    std::string sceneName_;
    std::vector<System*> systems_;
    static size_t newServiceSlot();
    template <class T>
    static size_t serviceSlot() {
        static const size_t slot = newServiceSlot();
        return slot;
    }
    std::vector<std::shared_ptr<void>> services_;  // by service slot

    float timeScale_ = 1.0f;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double accumulator_ = 0.0;
    double scaledTime_ = 0.0;
    double timeSinceLevelLoad_ = 0.0;
    double realtime_ = 0.0;
    uint64_t frameCount_ = 0;
    uint64_t physicsSteps_ = 0;
    bool inFrame_ = false;
    bool insideFrameCall_ = false;
    FeedListener* feedListener_ = nullptr;
    bool playback_ = false, feedingPlayback_ = false;
    bool inPhysicsStep_ = false;
    bool building_ = false;
    bool quitRequested_ = false;
    bool covered_ = false;
    bool background_ = false;  // the platform's last word on pause (appPause)
    bool focusHeld_ = true;    // the platform's last word on focus (appFocus)
    bool profiling_ = false;
    bool behavioursDirty_ = false;
    uint64_t behaviourGeneration_ = 0;
    void noteWatchedTouch(SceneObject* o);

    // The activation window: behaviours with a frame reach, binned by ground
    // cell; near_ holds those in reach of the focus, in creation order.
    struct ReachEntry {
        Behaviour* b = nullptr;
        float reach = 0;
        int64_t cell = 0;
        double leftAt = 0;   // scaled time of the last frame before it left the window
        bool near = false;   // in near_
        bool taken = false;  // scratch of refreshWindow
    };
    void joinWindow(Behaviour* b, float reach);
    void leaveWindow(Behaviour* b);
    void noteReachMove(SceneObject* o);
    void rebin(SceneObject* o);
    void refreshWindow();
    std::vector<ReachEntry> reach_;
    std::vector<uint32_t> freeReach_;
    std::unordered_map<int64_t, std::vector<uint32_t>> cells_;  // cell -> indices in reach_
    // Cells emptied, kept with their lists' room: riders and traffic cross
    // cells all the time, and a fresh node and list each time is two allocations.
    std::vector<decltype(cells_)::node_type> spareCells_;
    std::vector<uint32_t>& cellList(int64_t cell);
    void dropCell(decltype(cells_)::iterator it);
    // A loaded scene's objects are binned in its first frame, which takes
    // spare cells; after that binning the spares are made up again, so the
    // cells a ride reaches later come from them.
    static constexpr size_t kSpareCells = 32;
    bool topUpCells_ = true;
    void keepSpareCells();
    std::vector<SceneObject*> reachMoves_;
    std::vector<Behaviour*> near_, oldNear_;
    Ref<SceneObject> focus_;
    int64_t focusCell_ = 0;
    bool everywhere_ = true;  // no focus: every entry is near
    bool nearStale_ = true;
    float maxReach_ = 0;
    uint64_t nextOrder_ = 0;
    std::vector<SceneObject*> watchedTouches_;
    bool collectWatchedTouches_ = false;
    Profile profile_;
};

// Single-instance accessor: the cached instance while it is alive, otherwise
// the first one in the loaded scenes (cached), or null.
template <class T>
T* singleInstance(Ref<T>& cache) {
    if (T* p = cache.get()) return p;
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    cache = rt->findBehaviour<T>();
    return cache.get();
}

}  // namespace vr
