#pragma once
// The game's one source of UTC time: what the ad manager measures its
// cooldown and suppression windows in and what analytics stamps its events
// with. It follows the runtime's real-time clock from the instant the launch
// started, so a wait of 10 s moves it 10 s however fast the machine plays
// the frames, and a run is as repeatable as its seed and its input. The
// window moves it on by the time it spent minimised (no frames run then);
// advance() moves it on by itself, in whole microseconds, as a feed.
#include <chrono>
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr {

using UtcTime = std::chrono::system_clock::time_point;

class UtcClock {
public:
    static UtcClock& of(Runtime& rt);  // installed on first use, reading the system clock
    explicit UtcClock(Runtime& rt) : rt_(rt) {}

    UtcTime now() const;
    // From now on: `start` plus the runtime's real time since this call.
    void followRuntime(UtcTime start);
    bool followsRuntime() const { return followRuntime_; }
    void advance(double seconds);

private:
    Runtime& rt_;
    bool followRuntime_ = false;
    UtcTime start_{};
    double realtimeAtStart_ = 0;
    std::chrono::system_clock::duration advanced_{};
};

// "2026-12-25T02:00:23.123Z"
std::string utcText(UtcTime t);
// The same into buf (room for 32 is plenty); its length.
size_t formatUtc(UtcTime t, char* buf, size_t size);

}  // namespace vr
