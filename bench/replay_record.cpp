// What recording a run costs a frame: the recorder's own work at 60 frames
// a second on the busiest level (its frame time as a window measures it, a physics step five frames
// in six with a pose every fifth step, an outside feed now and then), for
// an hour of play; and the recording's size a minute.
#include "bench_game.hpp"
#include "content/game_scenes.hpp"
#include "game/replay/recorder.hpp"

namespace vr::bench {
namespace {

constexpr int kFramesAnHour = 60 * 60 * 60;

void BM_RecordingFrame(benchmark::State& state) {
    Game game;
    Runtime& rt = game.rt();
    content::Autopilot pilot(rt, levelPilot(20));
    pilot.start();
    for (int i = 0; i < 120; ++i) rt.frame(1.0 / 50);  // riding, the bicycle found
    auto* rec = game::replay::Recorder::of(rt);
    if (!rec || !rec->recording()) {
        state.SkipWithError("no run being recorded");
        return;
    }
    const Feed touch{Feed::Kind::PointerDown, 0, 7102, 200, 300};
    int i = 0;
    for (auto _ : state) {
        // A window's frame times: whole microseconds, a few hundred either side of 1/60 s.
        const int jitter = (i * 7919) % 401 - 200;
        rec->frameBegins(static_cast<double>(16667 + jitter) / 1e6);
        if (i % 6 != 5) rec->physicsWorldStep(Runtime::kPhysicsStep);
        if (i % 90 == 0) rec->fed(touch, false);
        ++i;
    }
    const double minutes = static_cast<double>(rec->stepsDone()) * Runtime::kPhysicsStep / 60;
    state.counters["KB_a_minute"] = static_cast<double>(rec->encoded().size()) / 1000 / minutes;
}
BENCHMARK(BM_RecordingFrame)->Iterations(kFramesAnHour)->Unit(benchmark::kNanosecond);

// A whole level by the autopilot: the recording's size a minute of play.
void BM_RecordingSize(benchmark::State& state) {
    for (auto _ : state) {
        Game game;
        content::Autopilot pilot(game.rt(), levelPilot(static_cast<int>(state.range(0))));
        pilot.run();
        auto* rec = game::replay::Recorder::of(game.rt());
        const game::replay::Recording r = rec->recordingNow();
        const double minutes = static_cast<double>(r.totalSteps) * Runtime::kPhysicsStep / 60;
        state.counters["KB_a_minute"] = static_cast<double>(rec->encoded().size()) / 1000 / minutes;
    }
}
BENCHMARK(BM_RecordingSize)->Arg(1)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vr::bench

BENCHMARK_MAIN();
