// The mixer's work for one frame of the busiest scene: endless two-way
// traffic ridden by the autopilot (music, the city's ambience, every riding
// loop, twelve vehicles' engines and their horns, the game's one-shots), as
// the output device would ask for it at 60 frames a second; and the
// synthesis of every clip at start-up.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_game.hpp"
#include "platform/audio/mixer.hpp"

namespace {

using namespace vr;

constexpr int kFrameSamples = audio::kSampleRate / 60;

void BM_MixBusiestFrame(benchmark::State& state) {
    bench::Game game;
    Runtime& rt = game.rt();
    auto mixer = std::make_shared<audio::Mixer>();
    mixer->preload();
    audio::AudioSystem::of(rt).setBackend(mixer);
    content::Autopilot pilot(rt, bench::endlessPilot(1, 600));
    pilot.start();
    std::vector<float> buf(2 * kFrameSamples);
    // Twenty seconds in: the traffic is all around, every loop is going.
    for (int i = 0; i < 20 * 60; ++i) {
        rt.frame(1.0 / 60);
        mixer->mix(buf.data(), kFrameSamples);
    }
    audio::AudioSource* effects = rt.find("GameManager")->get<audio::AudioSource>();
    const audio::AudioClip* coin = audio::clip("coin");
    int frame = 0;
    for (auto _ : state) {
        // A coin every third of a second on top, as a coin line gives.
        if (++frame % 20 == 0) effects->playOneShot(coin);
        mixer->update();
        mixer->mix(buf.data(), kFrameSamples);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["voices"] = static_cast<double>(mixer->voiceCount());
    audio::AudioSystem::of(rt).setBackend(nullptr);
}
BENCHMARK(BM_MixBusiestFrame)->Unit(benchmark::kMicrosecond);

void BM_SynthesiseEveryClip(benchmark::State& state) {
    for (auto _ : state) {
        audio::Mixer mixer;
        benchmark::DoNotOptimize(mixer.preload());
    }
}
BENCHMARK(BM_SynthesiseEveryClip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
