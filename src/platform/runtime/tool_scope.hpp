#pragma once
// Work done for a tool that drives the game (the autopilot, the scenario
// runner) rather than by the game itself: benchmarks that count what a frame
// of play costs (heap allocations) leave it out.
namespace vr {

struct ToolScope {
    static inline thread_local int depth = 0;
    ToolScope() { ++depth; }
    ~ToolScope() { --depth; }
    ToolScope(const ToolScope&) = delete;
    ToolScope& operator=(const ToolScope&) = delete;
    static bool active() { return depth > 0; }
};

}  // namespace vr
