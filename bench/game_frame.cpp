// The game as a player plays it, headless, driven by the autopilot: the
// cost of one 60 Hz frame (game logic, physics steps, UI; no render) in every
// level and every endless mode, and how much faster than real time a whole
// level plays. game_us leaves out the autopilot's own work.
#include <chrono>
#include <optional>

#include "bench_game.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;
constexpr int kLevels = 20;

// Frames of 1/60 s of a run, restarted whenever the autopilot ends it; the
// frame that carries out the load is left out (it is a scene load).
void frames(benchmark::State& state, content::AutopilotOptions plan) {
    bench::Game game;
    Runtime& rt = game.rt();
    double pilotSeconds = 0, total = 0;
    plan.ownSeconds = &pilotSeconds;
    std::optional<content::Autopilot> pilot;
    int runs = 0, completed = 0;
    auto begin = [&] {
        if (pilot) completed += pilot->status() == 0;
        pilot.reset();
        pilot.emplace(rt, plan);
        pilot->start();
        const double before = pilotSeconds;
        rt.frame(1.0 / 60);
        pilotSeconds = before;
        ++runs;
    };
    begin();
    std::vector<double> frames;
    for (auto _ : state) {
        if (pilot->done()) {
            state.PauseTiming();
            begin();
            state.ResumeTiming();
        }
        auto t0 = Clock::now();
        rt.frame(1.0 / 60);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        frames.push_back(s * 1e6);
        total += s;
    }
    state.counters["game_us"] = frames.empty() ? 0 : (total - pilotSeconds) * 1e6 / static_cast<double>(frames.size());
    state.counters["p50_us"] = bench::quantile(frames, 0.5);
    state.counters["p99_us"] = bench::quantile(frames, 0.99);
    state.counters["max_us"] = frames.empty() ? 0 : frames.back();
    state.counters["objects"] = static_cast<double>(rt.objects().size());
    state.counters["runs"] = runs;
    state.counters["completed"] = completed + (pilot->done() && pilot->status() == 0);
}

void BM_LevelFrame(benchmark::State& state) { frames(state, bench::levelPilot(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_LevelFrame)->DenseRange(1, kLevels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Endless modes 0..3: OneWay, TwoWay, TimeAttack, Bomb.
void BM_EndlessFrame(benchmark::State& state) {
    frames(state, bench::endlessPilot(static_cast<int>(state.range(0)), 60));
}
BENCHMARK(BM_EndlessFrame)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A whole level from its load to the autopilot's finish, at the autopilot's
// own frames; x_realtime is game seconds per wall second.
void BM_LevelPlaythrough(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    bench::Game game;
    Runtime& rt = game.rt();
    double played = 0;
    int completed = 0;
    for (auto _ : state) {
        double t0 = rt.realtime();
        content::Autopilot pilot(rt, bench::levelPilot(level));
        completed += pilot.run() == 0;
        played += rt.realtime() - t0;
    }
    state.counters["x_realtime"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
    state.counters["level_s"] = played / static_cast<double>(state.iterations());
    state.counters["completed"] = completed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelPlaythrough)->DenseRange(1, kLevels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
