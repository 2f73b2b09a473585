// One frame of the endless scene at 60 frames a second, headless, physics
// steps included: the endless fixture with 40 pooled vehicles and 30 road
// segments, the real bicycle riding, the level controller, the timer and
// the endless rider's three rays a step. Reports the median and 99th
// percentile frame, where the time goes, and how resident memory and the
// heap grow over ten minutes of play (after the first two minutes they
// should not: the pools create and destroy nothing while playing).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "content/fixtures/endless_fixture.hpp"
#include "game/core/keys.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "game/levels/game_manager.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_internal.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace {

using namespace vr;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kTenMinutes = 60 * 60 * 10;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;  // 4 KiB pages
}

// Lanes either side of a free middle, as many as keep about ten vehicles a lane.
std::vector<float> lanesFor(int vehicles) {
    if (vehicles <= 40) return {-5.5f, -3.5f, 3.5f, 5.5f};  // busy traffic, a wide middle
    std::vector<float> x;
    for (int i = 0; static_cast<int>(x.size()) * 10 < vehicles; ++i) {
        x.push_back(-3.5f - 3.0f * static_cast<float>(i));
        x.push_back(3.5f + 3.0f * static_cast<float>(i));
    }
    return x;
}

// The physics world's contacts and pairs as the run stands.
void countContacts(benchmark::State& state) {
    auto& w = physics::world()->impl();
    int pts = 0;
    for (int i = 0; i < w.dispatcher.getNumManifolds(); ++i) pts += w.dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    state.counters["manifolds"] = w.dispatcher.getNumManifolds();
    state.counters["points"] = pts;
    state.counters["pairs"] = w.broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
}

struct Scene {
    Runtime rt;
    content::EndlessFixture fx;
    const int vehicles;

    explicit Scene(int vehicleCount = 40) : vehicles(vehicleCount) {
        ProgressStore::instance().resetForTests();
        ProgressStore& store = ProgressStore::instance();
        store.setString(keys::Mode, "EndlessButton");
        store.setInt(keys::Levels, 2);
        store.setInt(keys::Initial1, keys::TutorialShownValue);
        installServices(rt);
        game::RewardOfferManager::Instance()->pauseDuringOffer = false;
        rt.addScene("endless", [this](Runtime& r) {
            content::EndlessFixtureOptions o;
            o.vehicles = vehicles;
            o.roadKinds = 3;
            o.roadAmountInPool = 10;
            o.watch = false;
            o.laneX = lanesFor(vehicles);
            o.roadWidth = std::max(o.roadWidth, 2 * (o.laneX.back() + 2));
            fx = content::buildEndlessFixture(r, o);
            fx.riding.level.manager->TotalCollisionChances = 1 << 30;
        });
        rt.addScene("empty", [](Runtime&) {});
        rt.frame(kFrame);
        rt.loadScene(0);
        rt.frame(kFrame);
    }
    // The scripted rider does not steer: keep it in the middle of the road,
    // as a player would, and ride on after a hit, as a revive would.
    void keepCentred() {
        SceneObject& bike = *fx.riding.bicycle.root;
        Vec3 p = bike.position();
        if (p.x > 0.3f || p.x < -0.3f) bike.setPosition({0, p.y, p.z});
        RigidBody& body = *bike.get<RigidBody>();
        if (body.isKinematic()) body.setIsKinematic(false);
    }
    bool riding() const { return rt.timeScale() == 1.0f; }
    void frame() { rt.frame(kFrame); }
};

void BM_EndlessFrame(benchmark::State& state) {
    Scene s;
    for (int i = 0; i < 600; ++i) {  // ten seconds: everything started and recycling
        s.frame();
        if (i % 60 == 0) s.keepCentred();
    }
    if (s.fx.traffic->_trafficCars.count() != 40 || s.fx.road->roads.count() != 30) {
        state.SkipWithError("the pools are not 40 vehicles and 30 segments");
        return;
    }
    const size_t objects = s.rt.objects().size();
    std::vector<double> us(kTenMinutes + 1024, 0.0);  // touched now, so it does not count as growth
    size_t timed = 0;
    const long rssBefore = residentKb();
    int frames = 0;
    long rssAtTwoMinutes = 0;
    size_t heapAtTwoMinutes = 0;
    s.rt.setProfiling(true);
    Runtime::Profile sum;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.frame();
        const auto t1 = std::chrono::steady_clock::now();
        if (timed < us.size()) us[timed++] = std::chrono::duration<double, std::micro>(t1 - t0).count();
        const Runtime::Profile& p = s.rt.lastProfile();
        sum.physics += p.physics;
        sum.behaviours += p.behaviours;
        sum.calls += p.calls;
        sum.sequences += p.sequences;
        sum.input += p.input;
        if (++frames % 60 == 0) s.keepCentred();
        if (frames == kTenMinutes / 5) {
            rssAtTwoMinutes = residentKb();
            heapAtTwoMinutes = mallinfo2().uordblks;
        }
        if (!s.riding()) {
            const Vec3 p = s.fx.riding.bicycle.root->position();
            std::fprintf(stderr, "the run ended after %d frames at (%g, %g, %g)\n", frames, p.x, p.y, p.z);
            state.SkipWithError("the run ended");
            return;
        }
    }
    us.resize(timed);
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[timed / 2];
    state.counters["p99_us"] = us[timed * 99 / 100];
    state.counters["frames"] = frames;
    state.counters["physics_us"] = sum.physics * 1e6 / frames;
    state.counters["behaviours_us"] = sum.behaviours * 1e6 / frames;
    state.counters["input_us"] = sum.input * 1e6 / frames;
    state.counters["calls_us"] = (sum.calls + sum.sequences) * 1e6 / frames;
    countContacts(state);
    state.counters["behaviour_count"] = static_cast<double>(s.rt.behaviourCount());
    const long rssAfter = residentKb();
    state.counters["rss_growth_kb"] = static_cast<double>(rssAfter - rssBefore);
    state.counters["rss_growth_last8min_kb"] = static_cast<double>(rssAfter - rssAtTwoMinutes);
    state.counters["heap_growth_last8min_kb"] = (static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapAtTwoMinutes)) / 1024;
    state.counters["objects_added"] = static_cast<double>(s.rt.objects().size()) - static_cast<double>(objects);
    state.counters["rider_z"] = s.fx.riding.bicycle.root->position().z;
}
// Ten minutes of play at 60 frames a second.
BENCHMARK(BM_EndlessFrame)->Iterations(kTenMinutes)->Unit(benchmark::kMicrosecond);


// The traffic pool at 40, 200 and 1000 vehicles on lanes widened to keep
// about ten a lane: a frame (with the delayed calls' share of it) and the
// unload of the whole scene should grow with the count, no faster.
void BM_EndlessTraffic(benchmark::State& state) {
    Scene s(static_cast<int>(state.range(0)));
    for (int i = 0; i < 600; ++i) {
        s.frame();
        if (i % 60 == 0) s.keepCentred();
    }
    s.rt.setProfiling(true);
    double calls = 0, physics = 0;
    int frames = 0;
    for (auto _ : state) {
        s.frame();
        calls += s.rt.lastProfile().calls;
        physics += s.rt.lastProfile().physics;
        if (++frames % 60 == 0) s.keepCentred();
        if (!s.riding()) {
            state.SkipWithError("the run ended");
            return;
        }
    }
    s.rt.setProfiling(false);
    countContacts(state);
    state.counters["vehicles"] = static_cast<double>(s.fx.traffic->_trafficCars.count());
    state.counters["delayed_calls"] = static_cast<double>(s.rt.delayedCallCount());
    state.counters["calls_us"] = calls * 1e6 / frames;
    state.counters["physics_us"] = physics * 1e6 / frames;
    state.counters["objects"] = static_cast<double>(s.rt.objects().size());
    const auto t0 = std::chrono::steady_clock::now();
    s.rt.loadScene(1);
    s.frame();
    state.counters["unload_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
BENCHMARK(BM_EndlessTraffic)->Arg(40)->Arg(200)->Arg(1000)->Iterations(1200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
