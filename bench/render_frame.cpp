// Frame times of the window build on this machine's GL (llvmpipe here) at
// 1280 x 720, render included: the runtime's whole frame, then glFinish so
// the picture is really drawn. The level (level 2) and endless (two-way
// traffic) runs are played by the autopilot as a player would; the menu and
// the renderer's own showcase and traffic fixtures stand still or drive
// themselves. Also the time from nothing to the first drawn frame.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;
constexpr int kW = 1280, kH = 720;

// The offscreen window, or none with the benchmark skipped.
std::unique_ptr<render::Window> openWindow(benchmark::State& state) {
    std::string error;
    auto w = render::Window::open(render::WindowConfig::offscreenOf(kW, kH), error);
    if (!w) state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return w;
}

struct Game {
    Runtime rt;
    std::unique_ptr<render::Renderer> renderer;
    Game() {
        installServices(rt);
        content::registerScenes(rt);
        device::Device::of(rt).setScreenSize(kW, kH);
        device::Device::of(rt).setDpi(160);
        renderer = std::make_unique<render::Renderer>(rt);
        renderer->setSize(kW, kH);
    }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void frames(benchmark::State& state, const char* scene, const content::AutopilotOptions* plan = nullptr) {
    auto window = openWindow(state);
    if (!window) return;
    Game g;
    std::unique_ptr<content::Autopilot> pilot;
    bool ok = true;
    if (plan) {
        pilot = std::make_unique<content::Autopilot>(g.rt, *plan);
        pilot->start();
        g.rt.runFrames(200, 1.0 / 50);  // past the start fade and offer, riding
    } else {
        ok = g.rt.sceneIndexOf(scene) >= 0 && g.rt.loadScene(scene);
        g.rt.runFrames(30);  // settle: the first frames bake glyphs and upload textures
    }
    if (!ok || g.rt.objects().size() < 20) {
        state.SkipWithError("the scene does not exist or holds no course yet");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = Clock::now();
        g.rt.frame(1.0 / 60.0);
        glFinish();
        times.push_back(ms(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    state.counters["objects"] = static_cast<double>(g.rt.objects().size());
    state.counters["draw_calls"] = g.renderer->scene().stats().drawCalls + g.renderer->ui().stats().drawCalls;
}

content::AutopilotOptions quiet(content::AutopilotOptions::Plan plan) {
    content::AutopilotOptions o;
    o.plan = plan;
    o.level = 2;
    o.endlessMode = 1;  // two-way traffic
    o.endlessSeconds = 1e9;
    o.print = [](const std::string&) {};
    return o;
}

void BM_FrameShowcase(benchmark::State& s) { frames(s, "Render Showcase"); }
void BM_FrameTraffic(benchmark::State& s) { frames(s, "Render Traffic"); }
void BM_FrameLevel(benchmark::State& s) {
    auto plan = quiet(content::AutopilotOptions::Plan::Level);
    frames(s, nullptr, &plan);
}
void BM_FrameEndless(benchmark::State& s) {
    auto plan = quiet(content::AutopilotOptions::Plan::Endless);
    frames(s, nullptr, &plan);
}
void BM_FrameMenu(benchmark::State& s) { frames(s, "MainMenu"); }

// From nothing to the first frame on screen: SDL and the GL context, the
// services and scene table, the renderer (shaders), the first scene and its
// first frame drawn.
void BM_FirstFrame(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto window = openWindow(state);
        if (!window) return;
        {
            Game g;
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
BENCHMARK(BM_FrameLevel)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameEndless)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FrameMenu)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
