#pragma once
// Where the physics layer's time goes, set against Bullet's own step: off
// unless a benchmark turns it on (bench/physics_step.cpp), then two clock
// reads at each outermost entry into the layer and around Bullet's calls.
// The behaviours' own contact and trigger calls are left out, and so is work
// a tool does (ToolScope: the autopilot's rays).
#include <chrono>
#include <cstdint>

#include "platform/runtime/tool_scope.hpp"

namespace vr::physics {

struct CostMeter {
    using Clock = std::chrono::steady_clock;
    bool on = false;
    double layer = 0;   // seconds inside the layer's entry points, Bullet's calls included
    double step = 0;    // of that, in Bullet's world step
    double rays = 0;    // of that, in Bullet's broadphase walks for ray casts (our shape tests included)
    uint64_t entries = 0;  // outermost entries timed (each costs two clock reads)
    uint64_t steps = 0, raycasts = 0;

    void reset() { layer = step = rays = 0, entries = steps = raycasts = 0; }

    // Times one entry point; nested entries count once.
    class Scope {
    public:
        explicit Scope(CostMeter& m, uint64_t* count = nullptr) : m_(m.on && !ToolScope::active() ? &m : nullptr) {
            if (!m_) return;
            if (count) ++*count;
            if (m_->depth_++ == 0) m_->since_ = Clock::now();
        }
        ~Scope() {
            if (m_ && --m_->depth_ == 0) {
                m_->layer += seconds(Clock::now() - m_->since_);
                ++m_->entries;
            }
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CostMeter* m_;
    };

    // Leaves a behaviour's call out: what it asks of the layer in turn counts.
    class Pause {
    public:
        explicit Pause(CostMeter& m) : m_(m.on && m.depth_ > 0 ? &m : nullptr) {
            if (!m_) return;
            m_->layer += seconds(Clock::now() - m_->since_);
            depth_ = m_->depth_;
            m_->depth_ = 0;
        }
        ~Pause() {
            if (!m_) return;
            m_->depth_ = depth_;
            m_->since_ = Clock::now();
        }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        CostMeter* m_;
        int depth_ = 0;
    };

    // Times one call into Bullet inside an entry point, adding it to total.
    template <class F>
    void bullet(double& total, F&& f) {
        if (!on || depth_ == 0) return f();
        Clock::time_point t0 = Clock::now();
        f();
        total += seconds(Clock::now() - t0);
    }

private:
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    int depth_ = 0;
    Clock::time_point since_{};
};

}  // namespace vr::physics
