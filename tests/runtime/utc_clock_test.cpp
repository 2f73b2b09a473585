/*
 * Pins down a per-runtime UTC clock that reads the system clock until followRuntime() ties it to
 * the runtime's own time, and the ISO text made from a time. Seconds given to advance() are added
 * on top in both modes, and of() must hand back the same clock for the same runtime.
 */
#include "platform/runtime/utc_clock.hpp"

#include <gtest/gtest.h>

namespace vr {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(UtcClock, HeadlessTimeFollowsTheRuntimesRealTimeWhateverTheTimeScale) {
    Runtime rt;
    rt.runFrames(7);  // time before following does not count
    UtcTime start = UtcTime{} + std::chrono::hours(24 * 365 * 57);
    UtcClock& clock = UtcClock::of(rt);
    clock.followRuntime(start);
    EXPECT_TRUE(clock.followsRuntime());
    EXPECT_EQ(clock.now(), start);
    rt.runSeconds(10);
    EXPECT_NEAR(std::chrono::duration<double>(clock.now() - start).count(), 10.0, 1e-6);
    rt.setTimeScale(0);  // a paused game's real time still moves
    rt.runSeconds(2);
    EXPECT_NEAR(std::chrono::duration<double>(clock.now() - start).count(), 12.0, 1e-6);
    clock.advance(3600);
    EXPECT_NEAR(std::chrono::duration<double>(clock.now() - start).count(), 3612.0, 1e-6);
    EXPECT_EQ(&UtcClock::of(rt), &clock);
}

TEST(UtcClock, TheSystemClockCanBeMovedOnToo) {
    Runtime rt;
    UtcClock& clock = UtcClock::of(rt);
    EXPECT_FALSE(clock.followsRuntime());
    clock.advance(86400);
    // The reading is bracketed by two system readings, so with one day added it lies at least a
    // day past the first and at most a day past the last.
    UtcTime before = std::chrono::system_clock::now();
    UtcTime read = clock.now();
    UtcTime after = std::chrono::system_clock::now();
    EXPECT_GE(read - before, std::chrono::hours(24));
    EXPECT_LE(read - after, std::chrono::hours(24));
}

TEST(UtcClock, TextIsIsoUtcWithMilliseconds) {
    EXPECT_EQ(utcText(UtcTime{}), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(utcText(UtcTime{} + seconds(1798165223) + milliseconds(45)), "2026-12-25T02:20:23.045Z");
    // A time before the epoch has to round down to the previous second, not toward zero.
    EXPECT_EQ(utcText(UtcTime{} - milliseconds(1)), "1969-12-31T23:59:59.999Z");
}

}  // namespace
}  // namespace vr
