// Start-up and memory, headless, inside one process: the time from nothing
// to the splash scene's first frame, and the resident memory of 30 minutes
// of endless play per mode (the autopilot restarts the run after a crash, as
// a player would), sampled after its first minute and at its end.
#include <chrono>
#include <optional>

#include "bench_game.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto game = std::make_unique<bench::Game>();
        game->rt().loadScene(0);
        game->rt().frame(1.0 / 60);
        state.PauseTiming();  // tearing down is not start-up
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_EndlessMemory(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    constexpr double kPlay = 30 * 60, kWarm = 60;
    for (auto _ : state) {
        bench::Game game;
        Runtime& rt = game.rt();
        double played = 0, warm = 0;
        int runs = 0;
        while (played < kPlay) {
            content::Autopilot pilot(rt, bench::endlessPilot(mode, kPlay - played));
            pilot.start();
            ++runs;
            double t0 = rt.realtime();
            while (!pilot.done() && played + (rt.realtime() - t0) < kPlay) {
                rt.frame(1.0 / 50);
                if (warm == 0 && played + (rt.realtime() - t0) >= kWarm) warm = bench::residentMiB();
            }
            played += rt.realtime() - t0;
        }
        double end = bench::residentMiB();
        state.counters["rss_1min_MiB"] = warm;
        state.counters["rss_30min_MiB"] = end;
        state.counters["growth_KiB"] = (end - warm) * 1024;
        state.counters["runs"] = runs;
        state.counters["objects"] = static_cast<double>(rt.objects().size());
        state.counters["log_lines"] = static_cast<double>(log::lines().size());
    }
    state.counters["peak_MiB"] = bench::peakResidentMiB();
}
BENCHMARK(BM_EndlessMemory)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
