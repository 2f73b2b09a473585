// Scene loads, headless: unloading the scene in place, building the next,
// and the frame that carries the load out (creation and first-frame calls)
// for every game scene. first_ms is the process's first load of the scene
// (cold caches, course data read for the first time).
#include <chrono>

#include "bench_game.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;

void sceneLoad(benchmark::State& state, int index) {
    bench::Game game;
    Runtime& rt = game.rt();
    auto t0 = Clock::now();
    rt.loadScene(index);
    rt.frame(1.0 / 60);
    state.counters["first_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    for (auto _ : state) {
        rt.loadScene(index);
        rt.frame(1.0 / 60);
    }
    state.counters["objects"] = static_cast<double>(rt.objects().size());
    state.counters["behaviours"] = static_cast<double>(rt.behaviourCount());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    auto scenes = content::GameScenes::items();
    std::sort(scenes.begin(), scenes.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    for (const content::GameScene& s : scenes)
        benchmark::RegisterBenchmark(("BM_SceneLoad/" + std::to_string(s.index) + " " + s.name).c_str(),
                                     [i = s.index](benchmark::State& st) { sceneLoad(st, i); })
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
