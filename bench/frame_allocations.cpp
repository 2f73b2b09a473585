// Heap allocations of a frame in steady play, counted by a counting global
// allocator: a level and an endless mode ridden by the autopilot, its own work
// left out (ToolScope). Bullet's memory comes from the physics layer's pool,
// which takes its chunks through the same operator new: a frame that grows
// the pool counts, and the pool's own figure tells them apart. Scene loads
// and the first seconds after them are not steady play and are skipped.
#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "bench_game.hpp"
#include "platform/physics/bullet_pool.hpp"
#include "platform/runtime/tool_scope.hpp"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
std::atomic<size_t> g_largest{0};  // bytes of the largest allocation counted: a rare big one is a spike
// VELOROAD_ALLOC_STACKS=N prints the call stacks of the first N allocations
// counted, to stderr: one "file +offset" a frame, for addr2line -f -C -e file.
// A frame's stacks are kept until it ends and dropped if it loaded a scene,
// so only the allocations the figures count are printed.
long g_stacksLeft = [] {
    const char* v = std::getenv("VELOROAD_ALLOC_STACKS");
    return v ? std::atol(v) : 0L;
}();
thread_local bool t_inStack = false;
constexpr int kStackDepth = 24, kStacksKept = 64;
struct Stack {
    void* frames[kStackDepth];
    int depth;
};
Stack g_stacks[kStacksKept];
int g_stacksTaken = 0;

void takeStack() {
    if (g_stacksTaken >= kStacksKept || g_stacksTaken >= g_stacksLeft) return;
    t_inStack = true;
    Stack& s = g_stacks[g_stacksTaken++];
    s.depth = backtrace(s.frames, kStackDepth);
    t_inStack = false;
}

void printStacks(bool keep) {
    t_inStack = true;
    for (int k = 0; keep && k < g_stacksTaken; ++k, --g_stacksLeft) {
        std::fprintf(stderr, "---- allocation in a frame\n");
        for (int i = 1; i < g_stacks[k].depth; ++i) {
            void* f = g_stacks[k].frames[i];
            Dl_info info{};
            if (dladdr(f, &info) && info.dli_fname)
                std::fprintf(stderr, "%s +0x%zx %s\n", info.dli_fname,
                             static_cast<size_t>(static_cast<char*>(f) - static_cast<char*>(info.dli_fbase)),
                             info.dli_sname ? info.dli_sname : "");
        }
    }
    g_stacksTaken = 0;
    t_inStack = false;
}

void* counted(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed) && !vr::ToolScope::active() && !t_inStack) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (n > g_largest.load(std::memory_order_relaxed)) g_largest.store(n, std::memory_order_relaxed);
        if (g_stacksLeft > 0) takeStack();
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {
using namespace vr;

constexpr double kWarmUp = 8;  // seconds after the load before counting

void count(benchmark::State& state, const content::AutopilotOptions& plan) {
    bench::Game game;
    Runtime& rt = game.rt();
    std::optional<content::Autopilot> pilot;
    bool loaded = false;
    rt.sceneLoaded.add([&](int) { loaded = true; });
    auto settle = [&] {
        while (rt.timeSinceLevelLoad() < kWarmUp && !pilot->done()) rt.frame(1.0 / 60);
        loaded = false;
    };
    auto begin = [&] {
        pilot.reset();
        pilot.emplace(rt, plan);
        pilot->start();
        settle();
    };
    begin();
    size_t largest = 0;
    long frames = 0, total = 0, worst = 0, withAny = 0, bullet = 0;
    for (auto _ : state) {
        if (pilot->done()) {
            state.PauseTiming();
            begin();
            state.ResumeTiming();
        }
        g_allocations = 0;
        g_largest = 0;
        const auto poolTakes = physics::bulletPool().stats().heapTakes;
        g_counting = true;
        rt.frame(1.0 / 60);
        g_counting = false;
        printStacks(!loaded);
        if (loaded) {
            // A frame that loaded a scene (a level's end going on to the
            // next screen), and the seconds after it, are not steady play.
            settle();
            continue;
        }
        long n = g_allocations;
        largest = std::max(largest, g_largest.load());
        bullet += static_cast<long>(physics::bulletPool().stats().heapTakes - poolTakes);
        ++frames;
        total += n;
        worst = std::max(worst, n);
        withAny += n > 0;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(total) / static_cast<double>(frames) : 0;
    state.counters["bullet_per_frame"] = frames ? static_cast<double>(bullet) / static_cast<double>(frames) : 0;
    state.counters["frames_with_allocs"] = static_cast<double>(withAny);
    state.counters["worst_frame"] = static_cast<double>(worst);
    state.counters["largest_bytes"] = static_cast<double>(largest);
    state.counters["frames"] = static_cast<double>(frames);
}

void BM_LevelAllocations(benchmark::State& state) { count(state, bench::levelPilot(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_LevelAllocations)->DenseRange(1, 20)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_EndlessAllocations(benchmark::State& state) {
    count(state, bench::endlessPilot(static_cast<int>(state.range(0)), 120));
}
BENCHMARK(BM_EndlessAllocations)->DenseRange(0, 3)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Ten minutes of one run: what grows by design (the run's recording) shows
// here as the few frames that take more room for it, and how large they are.
void BM_EndlessLongRunAllocations(benchmark::State& state) {
    count(state, bench::endlessPilot(static_cast<int>(state.range(0)), 660));
}
BENCHMARK(BM_EndlessLongRunAllocations)->Arg(1)->Iterations(36000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
