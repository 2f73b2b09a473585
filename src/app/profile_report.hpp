#pragma once
// --profile: every 5 s of the game's real-time clock (wall time in a window,
// simulated time headless) prints where the frames of that stretch went, as
// a mean per frame in microseconds; the last stretch is printed at exit.
#include <cstdint>
#include <cstdio>

#include "platform/runtime/runtime.hpp"

namespace vr::app {

class ProfileReport {
public:
    static constexpr double kPeriod = 5.0;

    explicit ProfileReport(Runtime& rt, std::FILE* out = stdout);
    ~ProfileReport();
    ProfileReport(const ProfileReport&) = delete;
    ProfileReport& operator=(const ProfileReport&) = delete;

    // Prints what is gathered since the last line (nothing when no frame ran).
    void flush();

private:
    void add(const Runtime::Profile& p);

    Runtime& rt_;
    std::FILE* out_;
    uint64_t subscription_;
    Runtime::Profile sum_;
    double slowest_ = 0;
    int frames_ = 0;
    double since_ = 0;  // realtime at the start of the stretch
};

}  // namespace vr::app
