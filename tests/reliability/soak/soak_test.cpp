// The soak: one launch of the game, headless, played by the autopilot for an
// hour of endless two-way traffic (a failed run starts again, as the player
// would), then every level twice. Throughout: no error line in the device
// log, every object at a finite position, and no growth in the object,
// behaviour and pool counts or in the heap once the first runs are behind.
// VELOROAD_SOAK_MINUTES shortens (or lengthens) the endless hour.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/autopilot.hpp"
#include "content/course.hpp"
#include "content/scene_table.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "../reliability_support.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (freed blocks it holds back
// for checking do not count); GCC ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vr {
namespace {

constexpr double kFrame = 1.0 / 50;  // one physics step a frame, as the autopilot plays
constexpr int kTwoWay = 1;
constexpr int kSamples = 120;  // over the endless play: every 30 s of the hour
// Heap growth allowed from the first quarter of the hour to the last: the
// services' bounded histories (platform/runtime/history.hpp) fill up over it.
constexpr double kHeapSlackBytes = 1 << 20;

size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // small blocks in use and the large ones mapped apart
#endif
}

struct Sample {
    double at = 0;  // game time
    size_t objects = 0, behaviours = 0, traffic = 0, roads = 0, heap = 0;
};

Sample sample(Runtime& rt, double at) {
    Sample s;
    s.at = at;
    s.objects = rt.objects().size();
    s.behaviours = rt.behaviourCount();
    if (auto* t = game::TrafficPooling::Instance()) s.traffic = t->_trafficCars.count();
    if (auto* r = game::RoadPooling::ins.get()) s.roads = r->roads.count();
    s.heap = heapInUse();
    return s;
}

// The first object at a non-finite position, or empty.
std::string nonFinite(Runtime& rt) {
    for (const auto& o : rt.objects()) {
        Vec3 p = o->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return o->name;
    }
    return {};
}

std::vector<std::string> errorLines(const std::string& logFile) {
    std::vector<std::string> out;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);)
        if (line.find(" error ") != std::string::npos) out.push_back(line);
    return out;
}

double soakMinutes() {
    const char* v = std::getenv("VELOROAD_SOAK_MINUTES");
    double m = v ? std::atof(v) : 60;
    return m > 0 ? m : 60;
}

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        logFile = dir.path() + "/device.log";
        ASSERT_TRUE(log::openFile(logFile));
        ASSERT_TRUE(ProgressStore::instance().open(dir.path()));
        installServices(rt, dir.path());
        content::registerScenes(rt);
    }
    void TearDown() override {
        ProgressStore::instance().close();
        log::closeFile();
    }
    // Plays with a fresh autopilot until it is done; the frames it took.
    long play(content::AutopilotOptions options, const std::function<void(double)>& eachFrame = {}) {
        options.print = [](const std::string&) {};
        content::Autopilot pilot(rt, options);
        pilot.start();
        long frames = 0;
        while (!pilot.done()) {
            rt.frame(kFrame);
            ++frames;
            if (eachFrame) eachFrame(static_cast<double>(frames) * kFrame);
        }
        lastStatus = pilot.status();
        pilot.letGo();
        return frames;
    }

    reliability::TempDir dir;
    std::string logFile;
    Runtime rt;
    int lastStatus = 0;
};

TEST_F(Soak, AnHourOfEndlessTrafficThenEveryLevelTwice) {
    const double total = soakMinutes() * 60;
    std::vector<Sample> samples;
    const double sampleEvery = total / kSamples;
    double played = 0, nextSample = sampleEvery;
    int runs = 0;
    std::string badPosition;
    while (played < total) {
        content::AutopilotOptions o;
        o.plan = content::AutopilotOptions::Plan::Endless;
        o.endlessMode = kTwoWay;
        o.endlessSeconds = total - played;
        const double base = played;
        long frames = play(o, [&](double t) {
            if (base + t < nextSample) return;
            nextSample += sampleEvery;
            samples.push_back(sample(rt, base + t));
            if (badPosition.empty()) badPosition = nonFinite(rt);
        });
        played += static_cast<double>(frames) * kFrame;
        ++runs;
        ASSERT_LT(runs, 2000) << "every run fails at once";
    }
    EXPECT_EQ(badPosition, "") << "an object at a non-finite position";
    ASSERT_GE(samples.size(), kSamples / 2u);

    // The first quarter against the last: nothing may have grown.
    size_t q = samples.size() / 4;
    auto maxOf = [](auto first, auto last, size_t Sample::*field) {
        size_t m = 0;
        for (auto it = first; it != last; ++it) m = std::max(m, (*it).*field);
        return m;
    };
    auto early = samples.begin() + static_cast<std::ptrdiff_t>(q), late = samples.end() - static_cast<std::ptrdiff_t>(q);
    for (auto [field, name] : {std::pair{&Sample::objects, "objects"}, {&Sample::behaviours, "behaviours"},
                               {&Sample::traffic, "traffic pool"}, {&Sample::roads, "road pool"}})
        EXPECT_LE(maxOf(late, samples.end(), field), maxOf(samples.begin(), early, field)) << name << " grew";
    size_t heapEarly = maxOf(samples.begin(), early, &Sample::heap), heapLate = maxOf(late, samples.end(), &Sample::heap);
    EXPECT_LE(static_cast<double>(heapLate), static_cast<double>(heapEarly) + kHeapSlackBytes)
        << "the heap grew from " << heapEarly << " to " << heapLate << " bytes";

    // Every level, twice: each level starts the second time with what it
    // had the first (counted a few frames in, before play makes them differ).
    constexpr double kSettled = 10 * kFrame;
    std::vector<Sample> starts[2];
    std::vector<int> outcomes;
    for (int loop = 0; loop < 2; ++loop)
        for (int level = 1; level <= content::kLevelCount; ++level) {
            content::AutopilotOptions o;
            o.plan = content::AutopilotOptions::Plan::Level;
            o.level = level;
            play(o, [&](double t) {
                if (std::fabs(t - kSettled) < kFrame / 2) starts[loop].push_back(sample(rt, level));
            });
            outcomes.push_back(lastStatus);
            if (std::string bad = nonFinite(rt); !bad.empty()) ADD_FAILURE() << "level " << level << ": " << bad;
        }
    ASSERT_EQ(starts[0].size(), static_cast<size_t>(content::kLevelCount));
    ASSERT_EQ(starts[1].size(), static_cast<size_t>(content::kLevelCount));
    for (size_t i = 0; i < starts[0].size(); ++i) {
        EXPECT_EQ(starts[1][i].objects, starts[0][i].objects) << "level " << i + 1;
        EXPECT_EQ(starts[1][i].behaviours, starts[0][i].behaviours) << "level " << i + 1;
    }
    EXPECT_LE(static_cast<double>(starts[1].back().heap), static_cast<double>(starts[0].back().heap) + kHeapSlackBytes);

    EXPECT_EQ(errorLines(logFile), std::vector<std::string>{});
    int completed = static_cast<int>(std::count(outcomes.begin(), outcomes.end(), 0));
    std::printf("[ soak ] %.0f min of endless play in %d runs; %d of %zu levels completed; "
                "objects %zu..%zu, heap %.1f..%.1f MB\n",
                total / 60, runs, completed, outcomes.size(), maxOf(samples.begin(), early, &Sample::objects),
                maxOf(late, samples.end(), &Sample::objects), static_cast<double>(heapEarly) / (1 << 20),
                static_cast<double>(heapLate) / (1 << 20));
}

}  // namespace
}  // namespace vr
