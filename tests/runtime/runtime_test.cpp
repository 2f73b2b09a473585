/*
 * Pins down what the runtime promises its behaviours: the order of hooks, fixed steps, timers,
 * sequences, scene loads and pauses behind a cover, and also checks the math, random and
 * current-runtime helpers. Time moves only when a test steps a frame, so results do not depend on
 * the machine's clock. Most behaviours defined here append a line to one shared list as their
 * hooks run, and the tests compare that list with the expected order. Warm-up frames write to it
 * too, so tests clear it just before the frame they want to examine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "platform/runtime/runtime.hpp"

namespace vr {
namespace {

// One list for all objects, so that the interleaving between them can be checked and not just the
// order within one.
std::vector<std::string> g_calls;

// Writes its tag and the hook's name for each hook that runs. Steps and pings are counted as well,
// for tests that care about how often and not when.
class Recorder : public Behaviour {
    VR_CLASS(Recorder)
    std::string tag;
    void onCreate() override { g_calls.push_back(tag + ".create"); }
    void onEnable() override { g_calls.push_back(tag + ".enable"); }
    void onDisable() override { g_calls.push_back(tag + ".disable"); }
    void onStart() override { g_calls.push_back(tag + ".start"); }
    void onFrame() override { g_calls.push_back(tag + ".frame"); }
    void onPhysicsStep() override {
        ++steps;
        g_calls.push_back(tag + ".step");
    }
    void onLateFrame() override { g_calls.push_back(tag + ".late"); }
    void onDestroy() override { g_calls.push_back(tag + ".destroy"); }
    void Ping() { ++pings; }
    void Add(int n) { pings += n; }
    int steps = 0;
    int pings = 0;
};
// Delayed calls and runOperation find methods by these names; a name that is not registered is
// refused.
VR_OPERATIONS(Recorder) {
    ops.add("Ping", &Recorder::Ping);
    ops.add("Add", &Recorder::Add);
}

// Starts three half-second waits at once, on game time, on real time and as a delayed call, so
// that a test can see which of them a stopped clock holds back.
struct Waiter : Behaviour {
    VR_CLASS(Waiter)
    int scaled = 0, real = 0, steps = 0, called = 0;
    void onStart() override {
        startSequence(scaledSeq());
        startSequence(realSeq());
        callLater("Hit", 0.5f);
    }
    void onPhysicsStep() override { ++steps; }
    Sequence scaledSeq() {
        co_await WaitSeconds{0.5f};
        ++scaled;
    }
    Sequence realSeq() {
        co_await WaitRealSeconds{0.5f};
        ++real;
    }
    void Hit() { ++called; }
};
VR_OPERATIONS(Waiter) { ops.add("Hit", &Waiter::Hit); }

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        log::clear();
    }
    // The tag is set after add has returned, yet the creation call already carries it, because
    // onCreate waits for the next frame.
    Recorder* make(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = rt.create(name, parent);
        auto* r = o->add<Recorder>();
        r->tag = name;
        return r;
    }
    Runtime rt;
};

TEST_F(RuntimeTest, FreshSceneLifecycleOrder) {
    make("a");
    make("b");
    // 0.02 s is exactly one physics step, so each object has one step in the list. All objects
    // finish a phase before the next phase begins.
    rt.frame(0.02);
    std::vector<std::string> want = {"a.create", "b.create", "a.enable", "b.enable", "a.start", "b.start",
                                     "a.step",   "b.step",   "a.frame",  "b.frame",  "a.late",  "b.late"};
    EXPECT_EQ(g_calls, want);
}

TEST_F(RuntimeTest, ObjectActivatedLaterGetsCreationCallsThen) {
    Recorder* r = make("late");
    // Switched off before its first frame, the object has not had its creation calls yet and must
    // not get them while inactive.
    r->object()->setActive(false);
    rt.runFrames(3);
    EXPECT_TRUE(g_calls.empty());
    r->object()->setActive(true);
    // Short enough that no physics step falls between the start and the frame call.
    rt.frame(0.001);
    ASSERT_GE(g_calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(g_calls.begin(), g_calls.begin() + 4),
              (std::vector<std::string>{"late.create", "late.enable", "late.start", "late.frame"}));
    r->object()->setActive(false);
    // No frame runs in between: the disable call comes from within setActive.
    EXPECT_EQ(g_calls.back(), "late.disable");
}

// A class that declares itself without a frame hook, and a subclass of it
// that adds one without declaring itself: the subclass's hook must run.
struct Quiet : Behaviour {
    VR_CLASS_NO_OPS(Quiet)
};
struct LoudUnderQuiet : Quiet {
    // The subclass inherits the parent's class declaration, so a hook table built from the
    // declared class alone would miss this override.
    int frames = 0;
    void onFrame() override { ++frames; }
};
struct OnlyLate : Behaviour {
    VR_CLASS_NO_OPS(OnlyLate)
    int late = 0;
    void onLateFrame() override { ++late; }
};

TEST_F(RuntimeTest, FrameHooksReachEveryClassThatOverridesThem) {
    rt.create("quiet")->add<Quiet>();
    auto* loud = rt.create("loud")->add<LoudUnderQuiet>();
    auto* late = rt.create("late")->add<OnlyLate>();
    Recorder* r = make("r");
    rt.runFrames(3, 0.02);
    EXPECT_EQ(loud->frames, 3);
    EXPECT_EQ(late->late, 3);
    // Three frames of 0.02 s, one step each.
    EXPECT_EQ(r->steps, 3);
}

// A behaviour whose per-frame call matters only within 10 m of the focus.
struct Local : Behaviour {
    VR_CLASS_NO_OPS(Local)
    std::string tag;
    // What timeAway reported at each call, to show how long the behaviour had been left out.
    std::vector<float> away;
    float frameReach() const override { return 10; }
    void onFrame() override {
        g_calls.push_back(tag + ".frame");
        away.push_back(timeAway());
    }
};

// Keeps just the per-frame lines, in the order they were written.
std::vector<std::string> frameCalls() {
    std::vector<std::string> out;
    for (const std::string& c : g_calls)
        if (c.ends_with(".frame")) out.push_back(c);
    return out;
}

TEST_F(RuntimeTest, TheActivationWindowCallsOnlyWhatIsNearTheFocusInCreationOrder) {
    SceneObject* rider = rt.create("rider");
    rt.setFocus(rider);
    // Recorders do not override the reach, so this one and b are called wherever the focus is.
    make("a");
    auto local = [&](const std::string& name, Vec3 at, SceneObject* parent = nullptr) {
        SceneObject* o = rt.create(name, parent);
        o->setPosition(at);
        auto* l = o->add<Local>();
        l->tag = name;
        return l;
    };
    // 6 m from the rider and so inside the reach of 10; the next two stand 500 and 400 m off.
    Local* nearby = local("near", {6, 0, 0});
    SceneObject* carrier = rt.create("carrier");
    carrier->setPosition({0, 0, 500});
    // Placed exactly on its carrier, so it has no offset of its own and goes wherever the carrier
    // is moved.
    Local* far = local("far", {0, 0, 500}, carrier);
    Local* watched = local("watched", {-400, 0, 0});
    watched->object()->watchTransform();  // a collider lives here: always called
    make("b");

    rt.frame(0.02);
    EXPECT_EQ(frameCalls(), (std::vector<std::string>{"a.frame", "near.frame", "watched.frame", "b.frame"}));
    // Counts the three behaviours with a limited reach, called or not; the recorders are not among
    // them.
    EXPECT_EQ(rt.reachCount(), 3u);

    // Carried near by its parent: back in its place in the order, told how long it was away.
    rt.runFrames(9, 0.02);
    g_calls.clear();
    carrier->setPosition({0, 0, 3});
    rt.frame(0.02);
    EXPECT_EQ(frameCalls(), (std::vector<std::string>{"a.frame", "near.frame", "far.frame", "watched.frame", "b.frame"}));
    ASSERT_EQ(far->away.size(), 1u);
    // Left out for ten frames of 0.02 s, the first one and the nine after it.
    EXPECT_NEAR(far->away[0], 0.2f, 1e-4f);
    rt.frame(0.02);
    // Called in the frame before as well, so nothing was missed.
    EXPECT_EQ(far->away.back(), 0.0f);

    // The rider rides off: the one left behind is left out; with no focus, everything is called.
    rider->setPosition({0, 0, 1000});
    g_calls.clear();
    rt.frame(0.02);
    // Both the near one and the carried one are now about 1000 m behind.
    EXPECT_EQ(frameCalls(), (std::vector<std::string>{"a.frame", "watched.frame", "b.frame"}));
    rt.setFocus(nullptr);
    g_calls.clear();
    rt.frame(0.02);
    EXPECT_EQ(frameCalls().size(), 5u);
    // It missed a single frame, the one in which the rider was far away.
    EXPECT_NEAR(nearby->away.back(), 0.02f, 1e-4f);

    // Destroyed while out of the window: gone from it.
    rt.setFocus(rider);
    rt.frame(0.02);
    rt.destroy(far->object());
    rt.frame(0.02);
    // The near and the watched one remain, though the near one is still out of reach.
    EXPECT_EQ(rt.reachCount(), 2u);
}

// Switches a behaviour back on from its own per-frame call, once armed.
struct Switcher : Behaviour {
    VR_CLASS_NO_OPS(Switcher)
    std::function<void()> action;
    void onFrame() override {
        g_calls.push_back("s.frame");
        // The action is taken out before it runs, so it runs once and later frames find nothing to
        // do.
        if (action) std::exchange(action, nullptr)();
    }
};

std::vector<std::string> callsEnding(std::string_view suffix) {
    std::vector<std::string> out;
    for (const std::string& c : g_calls)
        if (c.ends_with(suffix)) out.push_back(c);
    return out;
}

// A behaviour switched off (disabled, or its object deactivated) is left out
// of the frame hooks' walks; switched on again it is called in its place in
// creation order, in the same walk when whatever switched it on came first.
TEST_F(RuntimeTest, ABehaviourSwitchedBackOnIsCalledInItsPlaceInCreationOrder) {
    // The lists hold the calls of the frame in which the switch happens and of the frame after it.
    struct Case {
        const char* name;
        bool switcherFirst;  // created before the others (its call comes first)
        bool byObject;       // switched off and on by its object, not by itself
        std::vector<std::string> frames, lates, nextFrames;
    };
    // When the switcher comes last, the walk has already passed t's place, so t gets no frame call
    // until the next frame. The late walk starts afterwards and includes t at once. When the
    // switcher comes first, t is still ahead and is called in the same walk.
    const std::vector<Case> cases = {
        {"enabled by an earlier call", true, false, {"s.frame", "a.frame", "t.frame", "z.frame"},
         {"a.late", "t.late", "z.late"}, {"s.frame", "a.frame", "t.frame", "z.frame"}},
        {"activated by an earlier call", true, true, {"s.frame", "a.frame", "t.frame", "z.frame"},
         {"a.late", "t.late", "z.late"}, {"s.frame", "a.frame", "t.frame", "z.frame"}},
        {"enabled by a later call", false, false, {"a.frame", "z.frame", "s.frame"}, {"a.late", "t.late", "z.late"},
         {"a.frame", "t.frame", "z.frame", "s.frame"}},
        {"activated by a later call", false, true, {"a.frame", "z.frame", "s.frame"}, {"a.late", "t.late", "z.late"},
         {"a.frame", "t.frame", "z.frame", "s.frame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh runtime for each case, so that objects of an earlier case cannot add calls.
        Runtime local;
        auto make = [&](const std::string& name) {
            auto* r = local.create(name)->add<Recorder>();
            r->tag = name;
            return r;
        };
        // Creation order decides call order, so the switcher is made either here or after the
        // other three.
        Switcher* s = c.switcherFirst ? local.create("s")->add<Switcher>() : nullptr;
        make("a");
        Recorder* t = make("t");
        make("z");
        if (!s) s = local.create("s")->add<Switcher>();
        local.runFrames(2, 0.001);  // t started, then switched off for two frames
        // Both ways of switching off must give the same calls, so the rest of the case does not
        // care which is used.
        auto set = [&](bool on) {
            if (c.byObject) t->object()->setActive(on);
            else t->setEnabled(on);
        };
        set(false);
        local.runFrames(2, 0.001);
        g_calls.clear();
        local.frame(0.001);
        // With t off, the remaining three keep their order: s, a, z or a, z, s.
        EXPECT_EQ(callsEnding(".frame"), (std::vector<std::string>{c.switcherFirst ? "s.frame" : "a.frame",
                                                                  c.switcherFirst ? "a.frame" : "z.frame",
                                                                  c.switcherFirst ? "z.frame" : "s.frame"}));
        // Armed between frames, it fires inside the next frame's walk.
        s->action = [&] { set(true); };
        g_calls.clear();
        local.frame(0.001);
        EXPECT_EQ(callsEnding(".frame"), c.frames);
        EXPECT_EQ(callsEnding(".late"), c.lates);
        g_calls.clear();
        local.frame(0.001);
        EXPECT_EQ(callsEnding(".frame"), c.nextFrames);
        // Off and on again between frames: called in its place.
        set(false);
        set(true);
        g_calls.clear();
        local.frame(0.001);
        EXPECT_EQ(callsEnding(".frame"), c.nextFrames);
    }
}

TEST_F(RuntimeTest, PhysicsStepsPerSecondAtCommonFrameRates) {
    for (double fps : {30.0, 60.0, 144.0}) {
        Runtime local;
        SceneObject* o = local.create("x");
        auto* r = o->add<Recorder>();
        // Frames and steps do not line up: at 30 fps the first frame of 0.033 s gives one step and
        // carries 0.013 s over, so the second gives two. At 144 fps many frames give none. The
        // total must still be 50.
        local.runSeconds(1.0, fps);
        EXPECT_EQ(r->steps, 50) << fps << " fps";
    }
}

TEST_F(RuntimeTest, FrameTimeIsCappedForTheAccumulator) {
    Recorder* r = make("x");
    rt.frame(1.0);  // a long hitch gains at most 0.1 s
    // 0.1 s divided by 0.02 s.
    EXPECT_EQ(r->steps, 5);
}

TEST_F(RuntimeTest, TimeScaleZeroFreezesScaledWorkButNotRealWaits) {
    auto* w = rt.create("w")->add<Waiter>();
    // Set before the first frame, so all three waits begin with game time already stopped.
    rt.setTimeScale(0);
    rt.runSeconds(2.0);
    EXPECT_EQ(w->scaled, 0);
    EXPECT_EQ(w->called, 0);
    EXPECT_EQ(w->steps, 0);
    EXPECT_EQ(w->real, 1);
    rt.setTimeScale(1);
    // A little over the half second the two game-time waits still need in full.
    rt.runSeconds(0.6);
    EXPECT_EQ(w->scaled, 1);
    EXPECT_EQ(w->called, 1);
    EXPECT_GT(w->steps, 0);
}

TEST_F(RuntimeTest, DelayedCallOnInactiveObjectStillFires) {
    Recorder* r = make("x");
    rt.frame(0.016);
    r->callLater("Ping", 0.1f);
    EXPECT_TRUE(r->isCallPending("Ping"));
    // Deactivation does not cancel a pending call; it is still due 0.1 s after it was asked for.
    r->object()->setActive(false);
    rt.runSeconds(0.2);
    EXPECT_EQ(r->pings, 1);
    EXPECT_FALSE(r->isCallPending("Ping"));
}

TEST_F(RuntimeTest, RepeatingCallRunsAtMostOnceAFrame) {
    Recorder* r = make("x");
    rt.frame(0.016);
    r->callRepeating("Ping", 0.0f, 0.001f);
    // Each frame of 0.1 s covers a hundred intervals, yet makes one call; the missed ones are not
    // made up later.
    rt.runFrames(10, 0.1);
    EXPECT_EQ(r->pings, 10);
    r->cancelCall("Ping");
    rt.runFrames(3);
    EXPECT_EQ(r->pings, 10);
}

TEST_F(RuntimeTest, UnknownOperationIsRefusedWithALogLine) {
    Recorder* r = make("x");
    // The name is checked when the call is requested, so nothing is left pending.
    r->callLater("Nope", 0.1f);
    EXPECT_FALSE(r->isCallPending());
    EXPECT_TRUE(log::contains("Nope"));
    // Finds the operation by name on the object's behaviours and passes the argument on; the
    // result tells whether one was found.
    EXPECT_TRUE(r->object()->runOperation("Add", OpArg{3}));
    EXPECT_EQ(r->pings, 3);
    EXPECT_FALSE(r->object()->runOperation("Missing"));
}

TEST_F(RuntimeTest, SequenceEndsWhenItsObjectIsDeactivated) {
    struct Looper : Behaviour {
        VR_CLASS_NO_OPS(Looper)
        int ticks = 0;
        SequenceHandle h;
        void onStart() override { h = startSequence(loop(), "loop"); }
        Sequence loop() {
            // Never returns by itself, so when it stops, something outside has stopped it.
            for (;;) {
                ++ticks;
                co_await NextFrame{};
            }
        }
    };
    auto* l = rt.create("l")->add<Looper>();
    rt.runFrames(5);
    int before = l->ticks;
    EXPECT_GE(before, 4);
    l->object()->setActive(false);
    // The handle reads as ended right away, without a frame in between.
    EXPECT_FALSE(l->isRunning(l->h));
    l->object()->setActive(true);
    rt.runFrames(5);
    EXPECT_EQ(l->ticks, before);  // not resumed by re-activation
    // Disabling the behaviour alone does not stop a sequence.
    l->h = l->startSequence(l->loop(), "loop");
    // Unlike deactivating the object, this leaves the sequence going.
    l->setEnabled(false);
    rt.runFrames(3);
    EXPECT_TRUE(l->isRunning(l->h));
    // Nor can one start on an inactive object.
    l->object()->setActive(false);
    // The refusal shows as a handle that tests false.
    EXPECT_FALSE(l->startSequence(l->loop()));
}

// Each mode makes one kind of bad access inside the frame hook. The call ends there with a log
// line naming object, class and hook, while the frame carries on.
TEST_F(RuntimeTest, MissingReferenceEndsOneCallAndLeavesOthersRunning) {
    struct Broken : Behaviour {
        VR_CLASS_NO_OPS(Broken)
        Ref<SceneObject> target;
        List<int> values;
        int mode = 0;
        void onFrame() override {
            if (mode == 0) target->setPosition({1, 2, 3});
            else (void)values[2];
        }
    };
    auto* bad = rt.create("bad")->add<Broken>();
    Recorder* good = make("good");
    rt.frame(0.016);
    EXPECT_EQ(log::count("bad/Broken.onFrame: empty reference"), 1u);
    // The good object was made after the bad one, so its call shows that the walk went on past the
    // failure.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "good.frame"), g_calls.end());
    bad->mode = 1;
    rt.frame(0.016);
    EXPECT_EQ(log::count("bad/Broken.onFrame: index 2 out of range (size 0)"), 1u);
    (void)good;
}

TEST_F(RuntimeTest, ReferenceToDestroyedObjectReadsEmpty) {
    SceneObject* o = rt.create("gone");
    // The reference does not keep the object alive; it checks on each use whether the object still
    // exists.
    Ref<SceneObject> ref = o;
    EXPECT_TRUE(ref);
    rt.destroy(o);
    EXPECT_FALSE(ref);
    SceneObject* reuse = rt.create("new");  // may reuse the slot, never the generation
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.get(), nullptr);
    (void)reuse;
}

TEST_F(RuntimeTest, SceneLoadsKeepSurvivorsAndStatics) {
    // Lives outside the runtime, so a scene load must not reset it; it also shows that scene A was
    // built exactly once.
    static int counter = 0;
    rt.addScene("A", [](Runtime& r) {
        r.create("fromA");
        ++counter;
    });
    rt.addScene("B", [](Runtime& r) { r.create("fromB"); });
    ASSERT_TRUE(rt.loadScene(0));
    // loadScene merely accepts the request; the scene is built when the frame runs.
    rt.frame(0.016);
    Recorder* keeper = make("keeper");
    rt.keepAcrossLoads(keeper->object());
    EXPECT_TRUE(rt.find("fromA"));
    ASSERT_TRUE(rt.loadScene("B"));
    rt.frame(0.016);
    EXPECT_EQ(rt.sceneName(), "B");
    EXPECT_EQ(rt.sceneIndex(), 1);
    EXPECT_FALSE(rt.find("fromA"));
    EXPECT_TRUE(rt.find("fromB"));
    EXPECT_TRUE(rt.find("keeper"));
    EXPECT_EQ(counter, 1);
    // No scene has this index, so the request is refused.
    EXPECT_FALSE(rt.loadScene(7));
}

// An unload takes a few behaviours out of the frame hooks one by one and
// many in one pass: either way those kept across the load go on being
// called, in the order they were made, and none of the others is.
TEST_F(RuntimeTest, SceneLoadsKeepTheSurvivorsFrameCallsInOrder) {
    rt.addScene("empty", [](Runtime&) {});
    std::vector<std::string> kept;
    // Of 6 objects two are kept, those at 1 and 4, and of 90 thirty are, so the two unloads remove
    // 4 and 60.
    for (int made : {6, 90}) {
        // The second round starts with the survivors of the first, whose lines must still come
        // first in the final list.
        const size_t before = rt.objects().size();
        for (int i = 0; i < made; ++i) {
            Recorder* r = make("m" + std::to_string(made) + "." + std::to_string(i));
            if (i % 3 == 1) {
                rt.keepAcrossLoads(r->object());
                kept.push_back(r->tag + ".frame");
            }
        }
        rt.frame(0.016);
        ASSERT_EQ(rt.objects().size(), before + static_cast<size_t>(made));
        ASSERT_TRUE(rt.loadScene(0));
        rt.frame(0.016);
        // Drops the calls of the frame that did the load, leaving one ordinary frame to compare.
        g_calls.clear();
        rt.frame(0.016);
        std::vector<std::string> frames;
        for (const std::string& c : g_calls)
            if (c.ends_with(".frame")) frames.push_back(c);
        EXPECT_EQ(frames, kept) << made << " made";
    }
}

TEST_F(RuntimeTest, ImmediateLoadDuringAFrameHappensAtItsEnd) {
    struct Loader : Behaviour {
        VR_CLASS_NO_OPS(Loader)
        void onFrame() override {
            // The asking object belongs to the scene being replaced, so a load carried out on the
            // spot would destroy it in the middle of its own call.
            runtime().loadScene(1);
            seen = runtime().sceneIndex();
        }
        int seen = -2;
    };
    rt.addScene("A", [](Runtime& r) { r.create("loader")->add<Loader>(); });
    rt.addScene("B", [](Runtime&) {});
    rt.loadScene(0);
    rt.frame(0.016);
    // One frame did both: it loaded the first scene, whose loader asked for the second, and ended
    // with the second in place.
    EXPECT_EQ(rt.sceneIndex(), 1);
    auto op = rt.loadSceneAsync(0);
    rt.frame(0.016);
    // An asynchronous load takes more than one frame, and its handle turns done once the scene is
    // in.
    EXPECT_FALSE(op->isDone);
    rt.runFrames(3);
    EXPECT_TRUE(op->isDone);
}

// Another screen over the app (a full-screen ad, as the ad network puts one up).
struct Curtain : System {
    // The runtime asks for this every frame through coversApp; while it is true, coveredFrame runs
    // in place of the game's frame.
    bool up = false;
    int framesUp = 0;
    bool coversApp() const override { return up; }
    void coveredFrame(double) override { ++framesUp; }
};

struct Lifecycle : Behaviour {
    VR_CLASS_NO_OPS(Lifecycle)
    Curtain* raiseOnResume = nullptr;
    void onFrame() override { g_calls.push_back("frame"); }
    void onAppPause(bool paused) override {
        g_calls.push_back(paused ? "pause" : "resume");
        // Puts the cover up in the middle of the resume notification, the awkward moment one of
        // the tests is about.
        if (!paused && raiseOnResume) raiseOnResume->up = true;
    }
    void onAppFocus(bool focused) override { g_calls.push_back(focused ? "focus gained" : "focus lost"); }
};

class CoverTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        rt.addSystem(&curtain);
        app = rt.create("app")->add<Lifecycle>();
        waiter = rt.create("waiter")->add<Waiter>();
        // Starts the waits and gets the first frame's calls out of the way; 1/60 s is too short
        // for a physics step.
        rt.frame(1.0 / 60);
        g_calls.clear();
    }
    // The runtime holds a plain pointer to the curtain. As a member of the derived fixture the
    // curtain is destroyed before the runtime, so it has to be taken out first.
    void TearDown() override { rt.removeSystem(&curtain); }
    // Returns the list and empties it, so each check sees only what happened since the last one.
    std::vector<std::string> calls() { return std::exchange(g_calls, {}); }
    Curtain curtain;
    Lifecycle* app = nullptr;
    Waiter* waiter = nullptr;
};

TEST_F(CoverTest, TheGameStandsStillBehindACoverAndGoesOnFromWhereItStopped) {
    rt.runFrames(6);  // 0.1 s of the game
    calls();
    const double gameTime = rt.time(), sinceLoad = rt.timeSinceLevelLoad(), real = rt.realtime();
    const uint64_t frames = rt.frameCount(), steps = rt.physicsStepCount();

    curtain.up = true;
    rt.frame(1.0 / 60);
    // The exact match also shows that the frame which finds the cover up runs no game frame.
    EXPECT_EQ(calls(), (std::vector<std::string>{"focus lost", "pause"}));
    EXPECT_TRUE(rt.covered());
    rt.runFrames(119);  // two seconds behind the cover
    EXPECT_TRUE(calls().empty()) << "no game frame, no notification";
    EXPECT_EQ(curtain.framesUp, 120);
    EXPECT_EQ(rt.time(), gameTime);
    EXPECT_EQ(rt.timeSinceLevelLoad(), sinceLoad);
    EXPECT_EQ(rt.frameCount(), frames);
    EXPECT_EQ(rt.physicsStepCount(), steps);
    EXPECT_EQ(rt.deltaTime(), 0);
    EXPECT_NEAR(rt.realtime() - real, 2.0, 1e-9) << "real time goes on";
    // Seven frames of 1/60 s make 0.117 s, hence five steps. The real-time wait has run out by
    // now, but its sequence is not resumed until the game is.
    EXPECT_EQ(waiter->scaled + waiter->real + waiter->called + waiter->steps, 5) << "5 steps before, none behind";

    curtain.up = false;
    rt.frame(1.0 / 60);
    // Both notifications arrive before the game's frame, within the same frame call.
    EXPECT_EQ(calls(), (std::vector<std::string>{"resume", "focus gained", "frame"}));
    EXPECT_FALSE(rt.covered());
    EXPECT_EQ(waiter->real, 1) << "its half second of real time passed behind the cover";
    EXPECT_EQ(waiter->scaled, 0) << "its half second of game time did not";
    // Half a second more, on top of the 0.1 s of game time already counted before the cover.
    rt.runFrames(30);
    EXPECT_EQ(waiter->scaled, 1);
    EXPECT_EQ(waiter->called, 1);
}

TEST_F(CoverTest, ThePlatformsNotificationsBehindACoverAreKeptAndTheAppComesBackIntoIt) {
    curtain.up = true;
    rt.frame(1.0 / 60);
    calls();
    // Minimised and restored, blurred and focused while the ad shows: the
    // game stays paused, and restoring comes back into the ad.
    rt.appPause(true);
    rt.appFocus(false);
    rt.appPause(false);
    rt.appFocus(true);
    rt.frame(1.0 / 60);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(rt.covered());
    // Sent to the background before the ad closes: the game hears nothing
    // until the app really comes back.
    rt.appPause(true);
    curtain.up = false;
    rt.frame(1.0 / 60);
    // In the background frames still run; what is held back is the resume.
    EXPECT_EQ(calls(), std::vector<std::string>{"frame"});
    rt.appPause(false);
    EXPECT_EQ(calls(), std::vector<std::string>{"resume"});

    // Already in the background when a cover goes up: only the focus goes.
    rt.appPause(true);
    // Discards the pause just sent, so the next check sees the effect of the cover alone.
    calls();
    curtain.up = true;
    rt.frame(1.0 / 60);
    EXPECT_EQ(calls(), std::vector<std::string>{"focus lost"});
    rt.appPause(false);  // back while the ad still shows
    // The return is remembered, not passed on, and is delivered with the focus once the cover is
    // down.
    EXPECT_TRUE(calls().empty());
    curtain.up = false;
    rt.frame(1.0 / 60);
    EXPECT_EQ(calls(), (std::vector<std::string>{"resume", "focus gained", "frame"}));
}

TEST_F(CoverTest, ACoverRaisedByTheResumeWaitsForTheNextFrame) {
    curtain.up = true;
    rt.frame(1.0 / 60);
    curtain.up = false;
    app->raiseOnResume = &curtain;  // an ad shown on the return from another
    calls();
    rt.frame(1.0 / 60);
    // The curtain is up again by the time the frame call runs, yet this frame is finished as a
    // normal one.
    EXPECT_EQ(calls(), (std::vector<std::string>{"resume", "focus gained", "frame"}));
    app->raiseOnResume = nullptr;
    rt.frame(1.0 / 60);
    EXPECT_EQ(calls(), (std::vector<std::string>{"focus lost", "pause"}));
}

TEST(MathTest, EulerReadBackTable) {
    struct Case {
        Vec3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},     {{-10, 0, 0}, {350, 0, 0}}, {{0, 370, 0}, {0, 10, 0}},
        {{30, 45, 60}, {30, 45, 60}}, {{0, -90, 0}, {0, 270, 0}}, {{10, 20, -30}, {10, 20, 330}},
    };
    for (const auto& c : cases) {
        // Angles come back between 0 and 360: -10 reads as 350 and 370 as 10. The cases stay clear
        // of a pitch of 90, where yaw and roll cannot be told apart.
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-2) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_NEAR(e.y, c.out.y, 1e-2);
        EXPECT_NEAR(e.z, c.out.z, 1e-2);
    }
    // z first, then x, then y: forward rotated by yaw 90 points right.
    Vec3 f = Quat::euler(0, 90, 0) * Vec3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    Vec3 u = Quat::euler(90, 0, 0) * Vec3::forward();  // pitch 90 points down
    EXPECT_NEAR(u.y, -1, 1e-5);
}

// A spinning wheel's turn about x is the general turn to the bit, zero
// signs included, before and after normalising.
TEST(MathTest, EulerXIsTheGeneralTurnBitForBit) {
    // Both zeros, values near zero, quarter and half turns, and angles beyond a full turn.
    const float angles[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 0.001f, 45.0f, 90.0f, 179.99f, 180.0f, 270.0f, 359.999f, -720.5f, 123456.7f};
    // Compares raw bits because float equality treats 0 and -0 as the same.
    auto bits = [](Quat q) {
        std::array<uint32_t, 4> b;
        const float f[] = {q.x, q.y, q.z, q.w};
        std::memcpy(b.data(), f, sizeof f);
        return b;
    };
    for (float a : angles) {
        EXPECT_EQ(bits(Quat::eulerX(a)), bits(Quat::euler(a, 0, 0))) << a;
        EXPECT_EQ(bits(Quat::eulerX(a).normalized()), bits(Quat::euler(a, 0, 0).normalized())) << a;
    }
}

TEST(MathTest, RoundHalvesToEven) {
    // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Values off the
    // half round as usual.
    const std::pair<float, float> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (auto [in, out] : cases) EXPECT_EQ(mathf::round(in), out) << in;
}

TEST(MathTest, SmoothDampSettlesWithoutOvershoot) {
    float v = 0, x = 0;
    for (int i = 0; i < 300; ++i) {
        // v carries the current speed from one call to the next, so it has to live outside the
        // loop. 300 steps are five seconds, long against a smoothing time of 0.3.
        x = mathf::smoothDamp(x, 10, v, 0.3f, 1 / 60.f);
        EXPECT_LE(x, 10.0f);
    }
    EXPECT_NEAR(x, 10, 1e-3);
}

TEST(MathTest, LookRotationAndTransforms) {
    Runtime rt;
    SceneObject* p = rt.create("p");
    SceneObject* c = rt.create("c", p);
    p->setPosition({1, 0, 0});
    p->setEulerAngles({0, 90, 0});
    c->setLocalPosition({0, 0, 2});
    // The parent's yaw of 90 turns the local (0, 0, 2) into (2, 0, 0); adding its position (1, 0,
    // 0) gives (3, 0, 0).
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 3, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    EXPECT_NEAR(p->inverseTransformPoint(w).z, 2, 1e-5);
    // The target lies straight ahead along world z, so the child must face that way in spite of
    // its parent's yaw.
    c->lookAt(Vec3{3, 0, 5});
    Vec3 f = c->forward();
    EXPECT_NEAR(f.z, 1, 1e-5);
}

TEST(RandomTest, SeededAndInRange) {
    random::seed(42);
    int a = random::range(0, 5);
    float f = random::range(1.0f, 2.0f);
    // The same seed repeats the same sequence, provided the draws are made in the same order.
    random::seed(42);
    EXPECT_EQ(random::range(0, 5), a);
    EXPECT_EQ(random::range(1.0f, 2.0f), f);
    for (int i = 0; i < 1000; ++i) {
        int v = random::range(3, 6);
        // For whole numbers the upper end is left out, so this gives 3, 4 or 5.
        EXPECT_TRUE(v >= 3 && v < 6);
        Vec2 p = random::insideUnitCircle();
        EXPECT_LE(p.magnitude(), 1.0001f);
    }
    // An empty range returns its lower end.
    EXPECT_EQ(random::range(4, 4), 4);
}

// A runtime made and ended inside another's life (a helper, a nested test)
// hands "current" back to the one made before it, whatever the order.
TEST(RuntimeCurrent, EndingRuntimeRestoresThePreviousOne) {
    auto outer = std::make_unique<Runtime>();
    // Holds only if no runtime from an earlier test is still alive.
    EXPECT_EQ(Runtime::currentOrNull(), outer.get());
    {
        Runtime inner;
        EXPECT_EQ(&Runtime::current(), &inner);
    }
    EXPECT_EQ(Runtime::currentOrNull(), outer.get());

    auto a = std::make_unique<Runtime>();
    auto b = std::make_unique<Runtime>();
    // Ending one that is not current must not change the current one, nor leave b pointing back to
    // it: ending b next has to reach outer.
    a.reset();  // out of order: the newest stays current
    EXPECT_EQ(Runtime::currentOrNull(), b.get());
    b.reset();
    EXPECT_EQ(Runtime::currentOrNull(), outer.get());
    outer.reset();
    EXPECT_EQ(Runtime::currentOrNull(), nullptr);
}

}  // namespace
}  // namespace vr
