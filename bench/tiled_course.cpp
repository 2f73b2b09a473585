// Level 20's course tiled to 1.8, 3.6 and 5 km: the same first 100 s of the
// autopilot's ride, on a longer and longer course. A frame's cost follows
// what is near the rider, not the length of the course, so the three should
// cost about the same. game_us leaves out the autopilot's own work (its
// look-ahead rays and its walk over every pickup).
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>

#include "bench_game.hpp"
#include "content/course.hpp"
#include "content/data_root.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;
constexpr int kLevel = 20;
constexpr int kFrames = 6000;  // 100 s of play at 60 frames a second

// The course's objects repeated every `length` metres up to `metres`, the
// finish as far from the end as it was; one checkpoint, where it was.
std::string tiledCourse(const std::string& text, float metres) {
    nlohmann::json course = nlohmann::json::parse(text);
    const float length = course["length"].get<float>();
    const nlohmann::json objects = course["objects"];
    nlohmann::json out = nlohmann::json::array();
    for (int tile = 0; static_cast<float>(tile) * length < metres; ++tile) {
        const float shift = static_cast<float>(tile) * length;
        for (nlohmann::json o : objects) {
            const std::string kind = o["kind"];
            if (kind == "finish" || (kind == "checkpoint" && tile > 0)) continue;
            o["z"] = o["z"].get<float>() + shift;
            if (o["z"].get<float>() < metres - 20) out.push_back(o);
        }
    }
    for (const nlohmann::json& o : objects)
        if (o["kind"] == "finish") {
            nlohmann::json f = o;
            f["z"] = metres - (length - o["z"].get<float>());
            out.push_back(f);
        }
    course["objects"] = out;
    course["length"] = metres;
    course["timeLimit"] = static_cast<int>(course["timeLimit"].get<float>() * metres / length);
    return course.dump(1);
}

// A copy of the content folder with level 20 tiled.
class TiledContent {
public:
    explicit TiledContent(float metres) {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/veloroad-tiled-XXXXXX";
        if (!mkdtemp(tmpl)) std::perror("mkdtemp");
        dir_ = tmpl;
        fs::copy(content::dataRoot(), dir_, fs::copy_options::recursive);
        const std::string file = dir_ + "/" + content::courseFileName(kLevel);
        std::stringstream original;
        original << std::ifstream(file).rdbuf();
        std::ofstream(file) << tiledCourse(original.str(), metres);
        content::setDataRoot(dir_);
        std::string error;
        if (!content::loadCourse(kLevel, error)) std::fprintf(stderr, "tiled course refused: %s\n", error.c_str());
    }
    ~TiledContent() {
        content::setDataRoot("");
        std::filesystem::remove_all(dir_);
    }
    TiledContent(const TiledContent&) = delete;
    TiledContent& operator=(const TiledContent&) = delete;

private:
    std::string dir_;
};

void BM_TiledCourseFrame(benchmark::State& state) {
    const float metres = static_cast<float>(state.range(0));
    TiledContent tiled(metres);
    bench::Game game;
    Runtime& rt = game.rt();
    double pilotSeconds = 0;
    content::AutopilotOptions plan = bench::levelPilot(kLevel);
    plan.ownSeconds = &pilotSeconds;
    content::Autopilot pilot(rt, plan);
    pilot.start();
    rt.frame(1.0 / 60);  // the load
    pilotSeconds = 0;
    double total = 0;
    int frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        rt.frame(1.0 / 60);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        ++frames;
    }
    if (pilot.done()) state.SkipWithError("the ride ended before its 100 s");
    state.counters["game_us"] = (total - pilotSeconds) * 1e6 / frames;
    state.counters["autopilot_us"] = pilotSeconds * 1e6 / frames;
    state.counters["objects"] = static_cast<double>(rt.objects().size());
    state.counters["in_window"] = static_cast<double>(rt.windowCount());
    state.counters["with_reach"] = static_cast<double>(rt.reachCount());
}
BENCHMARK(BM_TiledCourseFrame)
    ->Arg(1800)
    ->Arg(3600)
    ->Arg(5000)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
