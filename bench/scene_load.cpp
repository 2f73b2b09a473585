// Scene loads of the game (target: 20 ms): a long level with its course
// file read and checked, a bonus level on the road pool, an endless scene;
// and one frame of a level in play with the autopilot's rays.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/autopilot.hpp"
#include "content/course.hpp"
#include "content/data_root.hpp"
#include "content/fixtures/limits_course.hpp"
#include "content/game_scenes.hpp"
#include "content/scene_table.hpp"
#include "game/core/keys.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace {

using namespace vr;

struct Game {
    Game() {
        ProgressStore::instance().resetForTests();
        ProgressStore::instance().setInt(keys::Initial1, 1);
        installServices(rt);
        content::registerScenes(rt);
    }
    void level(int n) {
        ProgressStore::instance().setString(keys::Mode, "LevelsButton");
        ProgressStore::instance().setInt(keys::Levels, n);
        rt.loadScene(content::levelSceneIndex(n));
    }
    Runtime rt;
};

void BM_LoadLevelScene(benchmark::State& state) {
    Game g;
    for (auto _ : state) {
        g.level(static_cast<int>(state.range(0)));
        g.rt.frame(1.0 / 50);  // the load, creation and first frame
    }
    state.counters["objects"] = static_cast<double>(g.rt.objects().size());
}
BENCHMARK(BM_LoadLevelScene)->Arg(1)->Arg(13)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_LoadEndlessScene(benchmark::State& state) {
    Game g;
    ProgressStore::instance().setString(keys::Mode, "EndlessBomb");
    for (auto _ : state) {
        g.rt.loadScene(content::kFirstEndlessScene + 3);
        g.rt.frame(1.0 / 50);
    }
    state.counters["objects"] = static_cast<double>(g.rt.objects().size());
}
BENCHMARK(BM_LoadEndlessScene)->Unit(benchmark::kMillisecond);

void BM_RidingFrameWithAutopilot(benchmark::State& state) {
    Game g;
    g.level(20);
    g.rt.frame(1.0 / 50);
    content::setAutopilotRiding(g.rt, true, [](const std::string&) {});
    g.rt.setTimeScale(1);
    g.rt.runSeconds(10, 50);  // past the start, riding
    for (auto _ : state) g.rt.frame(1.0 / 50);
}
BENCHMARK(BM_RidingFrameWithAutopilot)->Unit(benchmark::kMicrosecond);

// A course at every limit the loader allows (the longest length, every kind
// at its most), in place of level 20 in a copy of the content folder.
class LimitsContent {
public:
    LimitsContent() {
        namespace fs = std::filesystem;
        char tmpl[] = "/tmp/veloroad-limits-XXXXXX";
        if (!mkdtemp(tmpl)) std::perror("mkdtemp");
        dir_ = tmpl;
        fs::copy(content::dataRoot(), dir_, fs::copy_options::recursive);
        std::ofstream(dir_ + "/" + content::courseFileName(20)) << content::courseAtTheLimits(20);
        content::setDataRoot(dir_);
    }
    ~LimitsContent() {
        content::setDataRoot("");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

void BM_LoadCourseAtTheLimits(benchmark::State& state) {
    LimitsContent limits;
    Game g;
    for (auto _ : state) {
        g.level(20);
        g.rt.frame(1.0 / 50);
    }
    state.counters["objects"] = static_cast<double>(g.rt.objects().size());
}
BENCHMARK(BM_LoadCourseAtTheLimits)->Unit(benchmark::kMillisecond);

void BM_RidingFrameOnACourseAtTheLimits(benchmark::State& state) {
    LimitsContent limits;
    Game g;
    g.level(20);
    g.rt.frame(1.0 / 50);
    content::setAutopilotRiding(g.rt, true, [](const std::string&) {});
    g.rt.setTimeScale(1);
    g.rt.runSeconds(10, 50);
    for (auto _ : state) g.rt.frame(1.0 / 50);
}
BENCHMARK(BM_RidingFrameOnACourseAtTheLimits)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
