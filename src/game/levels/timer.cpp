#include "game/levels/timer.hpp"

#include <climits>

#include "game/core/play_session.hpp"
#include "game/core/level_api.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

Ref<Timer> Timer::GlobalRefrence;
Timer* Timer::Instance() { return singleInstance(GlobalRefrence); }

void Timer::onStart() {
    // The first level has no time limit, in either family.
    const PlaySession session = PlaySession::read();
    if (session.level < 2) return;
    TimerBtn->setActive(true);
    if (session.levels()) {
        const int level = runningLevel().currentLevel();
        if (level < 1 || level > TotalTime.count()) {
            log::warn("Timer: no time limit for level " + std::to_string(level) + ", no countdown");
            return;
        }
        x = TotalTime[level - 1];
        startSequence(countDown(), "countDown");
    } else if (session.endless()) {
        x = 0;
        startSequence(countUp(), "countUp");
    }
}

void Timer::Stop() { stopSequences(); }

void Timer::start() { startSequence(countUp(), "countUp"); }

// Each second is its own sequence, so stopping the timer between seconds
// or failing the run at 0 leaves the next second already on its way: after
// a revive it goes on below zero.
Sequence Timer::countDown() {
    co_await WaitSeconds{1};
    if (x > INT_MIN) --x;
    TimerText->text = ":" + std::to_string(x);
    startSequence(countDown(), "countDown");
    if (x == 0) {
        if (LevelApi level = runningLevel()) level.fail();
        log::info("<b><color=green> TimeUp </color></b>");
    }
}

Sequence Timer::countUp() {
    co_await WaitSeconds{1};
    if (x < INT_MAX) ++x;
    TimerText->text = ":" + std::to_string(x);
    startSequence(countUp(), "countUp");
}

VR_OPERATIONS(Timer) {
    ops.add("Stop", &Timer::Stop);
    ops.add("start", &Timer::start);
    ops.field("x", &Timer::x);
}

}  // namespace vr::game
