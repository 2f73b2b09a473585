// Frame times of the window build on this machine's GL (llvmpipe here),
// render included: the runtime's whole frame, then glFinish so the picture is
// really drawn. The busiest level (20, the most objects and draw calls) and
// endless modes are played by the autopilot as a player would, at 1280 x 720
// and 1920 x 1080; the menu and the renderer's own showcase and traffic
// fixtures stand still or drive themselves. Also the time from nothing to the
// first drawn frame. Run with LP_NUM_THREADS=2 to stand for a phone-sized
// machine: the figures follow pixels. The last argument is the render scale
// in percent; 0 lets it follow the frame times as the window does (after
// four seconds to settle), and scale_lo/scale_hi say where it went.
// cpu_p95_ms is the slow end of a frame's processor time: when it stays near
// cpu_ms while p95_ms runs far above median_ms, the spikes were other work
// on the machine, not the game's.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <numeric>
#include <vector>

#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "render/render_scale.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

#include "render_stage.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;

using bench::cpuMs;
using bench::openWindow;
using Game = bench::RenderGame;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Run {
    const char* scene = nullptr;                   // a scene standing still, or
    const content::AutopilotOptions* plan = nullptr;  // a ride by the autopilot
    int width = 1280, height = 720;
    int scalePercent = 100;  // the render scale pinned, or 0: chosen as the window chooses it
    bool uiCache = true;     // the UI pass keeps its picture between frames
    bool uiCover = true;     // the scene leaves unshaded what opaque UI covers
};

void frames(benchmark::State& state, const Run& run) {
    auto window = openWindow(state, run.width, run.height);
    if (!window) return;
    Game g(run.width, run.height);
    std::unique_ptr<content::Autopilot> pilot;
    bool ok = true;
    render::RenderScaler scaler(1000.0 / 60.0, render::kMinRenderScale);
    g.renderer->setRenderScale(run.scalePercent > 0 ? static_cast<float>(run.scalePercent) / 100.0f : 1.0f);
    g.renderer->ui().setCaching(run.uiCache);
    g.renderer->ui().setCovering(run.uiCover);
    double frameCpu = 0;
    // One frame as the window times it: the game's frame and its picture finished.
    auto timed = [&] {
        auto t0 = Clock::now();
        double c0 = cpuMs();
        g.rt.frame(1.0 / 60.0);
        glFinish();
        double t = ms(Clock::now() - t0);
        frameCpu = cpuMs() - c0;
        if (run.scalePercent == 0) g.renderer->setRenderScale(scaler.frame(t));
        return t;
    };
    if (run.plan) {
        pilot = std::make_unique<content::Autopilot>(g.rt, *run.plan);
        pilot->start();
        // Past the start fade, the held start and the offer (declined near 7.5 s), riding.
        g.rt.runFrames(600, 1.0 / 50);
        if (run.scalePercent == 0)
            for (int i = 0; i < 240; ++i) timed();  // the scale settles as it would in the window's first seconds
    } else {
        ok = g.rt.sceneIndexOf(run.scene) >= 0 && g.rt.loadScene(run.scene);
        g.rt.runFrames(30);  // settle: the first frames bake glyphs and upload textures
    }
    // The settling frames' pictures are still queued: finished here, not in the first timed frame.
    glFinish();
    if (!ok || g.rt.objects().size() < 20) {
        state.SkipWithError("the scene does not exist or holds no course yet");
        return;
    }
    std::vector<double> times, cpus;
    int drawCalls = 0;
    float lowest = 1, highest = 0;
    double cpu0 = cpuMs();
    for (auto _ : state) {
        times.push_back(timed());
        cpus.push_back(frameCpu);
        drawCalls = std::max(drawCalls, g.renderer->scene().stats().drawCalls + g.renderer->ui().stats().drawCalls);
        lowest = std::min(lowest, g.renderer->renderScale());
        highest = std::max(highest, g.renderer->renderScale());
    }
    double mean = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    state.counters["cpu_ms"] = (cpuMs() - cpu0) / static_cast<double>(times.size());
    auto at = [](std::vector<double>& v, size_t percent) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, v.size() * percent / 100)];
    };
    state.counters["mean_ms"] = mean;
    state.counters["median_ms"] = at(times, 50);
    state.counters["p95_ms"] = at(times, 95);
    state.counters["p99_ms"] = at(times, 99);
    // The slow end of each frame's processor time (every thread): what the
    // game asks of the machine, where the wall clock also counts what other
    // processes took from the two cores.
    state.counters["cpu_p95_ms"] = at(cpus, 95);
    state.counters["objects"] = static_cast<double>(g.rt.objects().size());
    state.counters["draw_calls"] = drawCalls;
    state.counters["ui_covers"] = g.renderer->ui().stats().covers;
    state.counters["scale_lo"] = lowest;
    state.counters["scale_hi"] = highest;
}

content::AutopilotOptions quiet(content::AutopilotOptions::Plan plan, int level, int mode) {
    content::AutopilotOptions o;
    o.plan = plan;
    o.level = level;
    o.endlessMode = mode;
    o.endlessSeconds = 1e9;
    o.print = [](const std::string&) {};
    return o;
}

void BM_FrameShowcase(benchmark::State& s) { frames(s, {"Render Showcase"}); }
void BM_FrameTraffic(benchmark::State& s) { frames(s, {"Render Traffic"}); }
// Args: the UI kept between frames (1) or drawn straight every frame (0);
// the scene left unshaded under opaque UI (1) or shaded everywhere (0).
void BM_FrameMenu(benchmark::State& s) {
    Run run{"MainMenu"};
    run.uiCache = s.range(0) != 0;
    run.uiCover = s.range(1) != 0;
    frames(s, run);
}
// Args: level, width, height, render scale in percent (0: the window's own choice).
void BM_FrameLevel(benchmark::State& s) {
    auto plan = quiet(content::AutopilotOptions::Plan::Level, static_cast<int>(s.range(0)), 0);
    frames(s, {nullptr, &plan, static_cast<int>(s.range(1)), static_cast<int>(s.range(2)), static_cast<int>(s.range(3))});
}
// Args: endless mode (0 one-way, 1 two-way, 2 time attack, 3 bomb), width, height, render scale as above.
void BM_FrameEndless(benchmark::State& s) {
    auto plan = quiet(content::AutopilotOptions::Plan::Endless, 1, static_cast<int>(s.range(0)));
    frames(s, {nullptr, &plan, static_cast<int>(s.range(1)), static_cast<int>(s.range(2)), static_cast<int>(s.range(3))});
}

// From nothing to the first frame on screen: SDL and the GL context, the
// services and scene table, the renderer (shaders), the first scene and its
// first frame drawn.
void BM_FirstFrame(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto window = openWindow(state, 1280, 720);
        if (!window) return;
        {
            Game g(1280, 720);
            g.rt.loadScene(0);
            g.rt.frame(1.0 / 60.0);
            glFinish();
            times.push_back(ms(Clock::now() - t0));
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
}

}  // namespace

BENCHMARK(BM_FrameShowcase)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameTraffic)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameMenu)->ArgNames({"ui_cache", "cover"})->Args({1, 1})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameLevel)
    ->ArgNames({"level", "w", "h", "scale"})
    ->Args({20, 1280, 720, 100})
    ->Args({20, 1920, 1080, 100})
    ->Args({20, 1920, 1080, 70})
    ->Args({20, 1920, 1080, 50})
    ->Args({20, 1920, 1080, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK(BM_FrameEndless)
    ->ArgNames({"mode", "w", "h", "scale"})
    ->Args({0, 1280, 720, 100})
    ->Args({1, 1280, 720, 100})
    ->Args({2, 1280, 720, 100})
    ->Args({3, 1280, 720, 100})
    ->Args({1, 1920, 1080, 100})
    ->Args({3, 1920, 1080, 100})
    ->Args({1, 1920, 1080, 70})
    ->Args({1, 1920, 1080, 50})
    ->Args({1, 1920, 1080, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
