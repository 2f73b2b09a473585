#pragma once
// What the drawing benchmarks share: an offscreen window, a game runtime
// with a renderer at its size, and the process's processor time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "content/scene_table.hpp"
#include "platform/device/device.hpp"
#include "platform/services.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

namespace vr::bench {

// The offscreen window, or none with the benchmark skipped.
inline std::unique_ptr<render::Window> openWindow(benchmark::State& state, int w, int h) {
    std::string error;
    auto win = render::Window::open(render::WindowConfig::offscreenOf(w, h), error);
    if (!win) state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return win;
}

// A runtime with the game's services and scenes, drawn at w x h.
struct RenderGame {
    Runtime rt;
    std::unique_ptr<render::Renderer> renderer;
    RenderGame(int w, int h) {
        installServices(rt);
        content::registerScenes(rt);
        device::Device::of(rt).setScreenSize(w, h);
        device::Device::of(rt).setDpi(160);
        renderer = std::make_unique<render::Renderer>(rt);
        renderer->setSize(w, h);
    }
};

// The process's processor time, every thread (the rasteriser's too), in ms:
// steadier than the wall clock on a machine shared with other work.
inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace vr::bench
