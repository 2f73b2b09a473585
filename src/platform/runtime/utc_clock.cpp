/*
 * Tells the UTC time from one of two bases: the system clock, or after followRuntime a fixed start
 * plus the runtime's real time elapsed since that call. What advance has added sits on top of
 * either base until followRuntime clears it. The text functions at the end turn such a time into a
 * millisecond stamp.
 */
#include "platform/runtime/utc_clock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vr {
namespace {
using Duration = std::chrono::system_clock::duration;
Duration toDuration(double seconds) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

UtcClock& UtcClock::of(Runtime& rt) {
    if (UtcClock* c = rt.service<UtcClock>()) return *c;
    return rt.setService(std::make_shared<UtcClock>(rt));
}

UtcTime UtcClock::now() const {
    UtcTime base = followRuntime_ ? start_ + toDuration(rt_.realtime() - realtimeAtStart_)
                                  : std::chrono::system_clock::now();
    return base + advanced_;
}

void UtcClock::followRuntime(UtcTime start) {
    followRuntime_ = true;
    start_ = start;
    realtimeAtStart_ = rt_.realtime();
    advanced_ = {};
}

void UtcClock::advance(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e9) return;
    // Whole microseconds, as a recorded run keeps them: whole seconds and the rest.
    const long long us = std::llround(seconds * 1e6);
    // 2.5 s travels as 2 and 500000; the rest stays below a million, which a float holds exactly.
    // The clock moves only when the feed is accepted.
    const Feed f{Feed::Kind::ClockAdvance, 0, static_cast<int32_t>(us / 1'000'000), static_cast<float>(us % 1'000'000)};
    if (rt_.feed(f)) advanced_ += std::chrono::duration_cast<Duration>(std::chrono::microseconds(us));
}

std::string utcText(UtcTime t) {
    char buf[96];
    return std::string(buf, formatUtc(t, buf, sizeof buf));
}

size_t formatUtc(UtcTime t, char* buf, size_t size) {
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    long long secs = ms / 1000, rem = ms % 1000;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest: -1 ms gives 0 s
    // and -1, turned here into -1 s and 999 ms.
    if (rem < 0) {
        rem += 1000;
        --secs;
    }
    std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    int n = std::snprintf(buf, size, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(rem));
    // snprintf returns the length it wanted, so a short buffer is reported by what it really
    // holds, less the terminator.
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), size ? size - 1 : 0);
}

}  // namespace vr
