#include "game/levels/timer.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<Timer> Timer::GlobalRefrence;
Timer* Timer::Instance() { return singleInstance(GlobalRefrence); }

void Timer::onStart() {}
void Timer::Stop() { stopSequences(); }
void Timer::start() {}
Sequence Timer::countDown() { co_return; }
Sequence Timer::countUp() { co_return; }

VR_OPERATIONS(Timer) {
    ops.add("Stop", &Timer::Stop);
    ops.add("start", &Timer::start);
}

}  // namespace vr::game
