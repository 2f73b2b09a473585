// What drawing the ghost rider costs a frame on this machine's GL (llvmpipe
// here) at 1280 x 720, the ghost posed beside the rider a few metres ahead
// (large on screen, the costly case), frames with and without it
// interleaved so drift falls on both alike. The cost is the difference of
// the medians (whole frames, glFinish included), in wall time and in the
// process's CPU time (llvmpipe's threads are the GPU here).
//   BM_GhostDrawAlone: the ghost and a camera, nothing else: its own cost,
//     clear of the level's frame-to-frame spread (the figure to quote).
//   BM_GhostDraw: in a level ridden by the autopilot, as a player sees it.
// Run with LP_NUM_THREADS=2 to stand for a phone-sized machine.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "platform/device/device.hpp"
#include "platform/services.hpp"
#include "platform/visual/camera.hpp"
#include "platform/visual/ghost_figure.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

#include "render_stage.hpp"

namespace {

using namespace vr;
using Clock = std::chrono::steady_clock;

using bench::cpuMs;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// An offscreen window with a fresh runtime and renderer at its size.
// The window comes first: the renderer needs its GL context.
struct Stage {
    std::unique_ptr<render::Window> window;
    std::unique_ptr<bench::RenderGame> game;
    Stage(benchmark::State& state, int w, int h) : window(bench::openWindow(state, w, h)) {
        if (window) game = std::make_unique<bench::RenderGame>(w, h);
    }
};

// Frames with the ghost shown and hidden in turn; `place` poses it before each.
template <class Place>
void timeGhost(benchmark::State& state, Stage& stage, visual::GhostFigure& ghost, Place place) {
    std::vector<double> with, without, cpuWith, cpuWithout;
    int drawCalls[2] = {0, 0};
    bool on = false;
    for (auto _ : state) {
        on = !on;
        place();
        ghost.pose.crankAngle += 6;
        ghost.pose.wheelAngle += 9;
        ghost.opacity = on ? 0.4f : 0;
        auto t0 = Clock::now();
        const double c0 = cpuMs();
        stage.game->rt.frame(1.0 / 60.0);
        glFinish();
        (on ? with : without).push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        (on ? cpuWith : cpuWithout).push_back(cpuMs() - c0);
        drawCalls[on ? 1 : 0] = stage.game->renderer->scene().stats().drawCalls;
    }
    state.counters["with_ms"] = median(with);
    state.counters["without_ms"] = median(without);
    state.counters["ghost_ms"] = median(with) - median(without);
    state.counters["ghost_cpu_ms"] = median(cpuWith) - median(cpuWithout);
    state.counters["ghost_draw_calls"] = drawCalls[1] - drawCalls[0];
}

// Args: level, width, height.
void BM_GhostDraw(benchmark::State& state) {
    Stage stage(state, static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    if (!stage.window) return;
    content::AutopilotOptions plan;
    plan.plan = content::AutopilotOptions::Plan::Level;
    plan.level = static_cast<int>(state.range(0));
    plan.print = [](const std::string&) {};
    content::Autopilot pilot(stage.game->rt, plan);
    pilot.start();
    stage.game->rt.runFrames(200, 1.0 / 50);  // past the start fade and offer, riding
    SceneObject* bike = stage.game->rt.find("rigid_bike");
    SceneObject* ghostObj = stage.game->rt.find("Ghost");
    visual::GhostFigure* ghost = ghostObj ? ghostObj->get<visual::GhostFigure>() : nullptr;
    if (!bike || !ghost) {
        state.SkipWithError("the level has no rider or no ghost");
        return;
    }
    timeGhost(state, stage, *ghost, [&] {
        ghost->pose.position = bike->position() + bike->rotation() * Vec3{2.0f, 0, 3.0f};
        ghost->pose.rotation = bike->rotation();
    });
}

// The camera where the follow camera would be, the ghost ahead and to the side.
void BM_GhostDrawAlone(benchmark::State& state) {
    Stage stage(state, 1280, 720);
    if (!stage.window) return;
    SceneObject* cam = stage.game->rt.create("Camera");
    cam->add<visual::Camera>()->clearFlags = visual::ClearFlags::SolidColor;
    cam->setPosition({0, 2.4f, -4.5f});
    cam->lookAt(Vec3{0, 1, 3});
    stage.game->rt.create("Sun")->add<visual::Light>()->type = visual::LightType::Directional;
    auto* ghost = stage.game->rt.create("Ghost")->add<visual::GhostFigure>();
    ghost->pose.position = {2.0f, 1.1f, 3.0f};
    stage.game->rt.runFrames(10);
    timeGhost(state, stage, *ghost, [] {});
}

}  // namespace

BENCHMARK(BM_GhostDrawAlone)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_GhostDraw)->ArgNames({"level", "w", "h"})->Args({2, 1280, 720})->Unit(benchmark::kMillisecond)->Iterations(600);

BENCHMARK_MAIN();
