/*
 * Sums the time split of every profiled frame and prints it as means per frame when a stretch is
 * over. The constructor subscribes add and turns profiling on; add calls flush once kPeriod has
 * passed, and flush prints and starts the next stretch. The destructor flushes the unfinished
 * stretch before it undoes the subscription.
 */
#include "app/profile_report.hpp"

#include <algorithm>

namespace vr::app {

ProfileReport::ProfileReport(Runtime& rt, std::FILE* out) : rt_(rt), out_(out), since_(rt.realtime()) {
    subscription_ = rt_.frameProfiled.add([this](const Runtime::Profile& p) { add(p); });
    rt_.setProfiling(true);
}

ProfileReport::~ProfileReport() {
    flush();
    rt_.setProfiling(false);
    rt_.frameProfiled.remove(subscription_);
}

void ProfileReport::add(const Runtime::Profile& p) {
    sum_.physics += p.physics;
    sum_.behaviours += p.behaviours;
    sum_.calls += p.calls;
    sum_.sequences += p.sequences;
    sum_.input += p.input;
    sum_.render += p.render;
    sum_.other += p.other;
    sum_.physicsSteps += p.physicsSteps;
    slowest_ = std::max(slowest_, p.total());
    ++frames_;
    // The 1e-9 absorbs floating-point rounding: a stretch measured as 4.9999999999 s ends on this
    // frame, not one frame later.
    if (rt_.realtime() - since_ + 1e-9 >= kPeriod) flush();
}

void ProfileReport::flush() {
    if (frames_ > 0) {
        // Turns summed seconds into microseconds per frame: 0.6 s over 300 frames gives 2000 us.
        const double us = 1e6 / frames_;
        std::fprintf(out_,
                     "profile %.1f s, %d frames, mean frame %.1f us: physics %.1f (%.2f steps), behaviours %.1f, "
                     "sequences %.1f, delayed calls %.1f, UI %.1f, render %.1f, loads and other %.1f; "
                     "slowest frame %.1f us\n",
                     rt_.realtime() - since_, frames_, sum_.total() * us, sum_.physics * us,
                     static_cast<double>(sum_.physicsSteps) / frames_, sum_.behaviours * us, sum_.sequences * us,
                     sum_.calls * us, sum_.input * us, sum_.render * us, sum_.other * us, slowest_ * 1e6);
        std::fflush(out_);
    }
    sum_ = {};
    slowest_ = 0;
    frames_ = 0;
    since_ = rt_.realtime();
}

}  // namespace vr::app
