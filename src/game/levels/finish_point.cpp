#include "game/levels/finish_point.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<FinishPoint> FinishPoint::GlobalRefrence;
FinishPoint* FinishPoint::Instance() { return singleInstance(GlobalRefrence); }

void FinishPoint::onStart() {}
void FinishPoint::onTriggerEnter(Collider&) {}
void FinishPoint::cam1() {}
void FinishPoint::cam2() {}
void FinishPoint::cam3() {}
Sequence FinishPoint::rewardAfterRealDelay() { co_return; }

VR_OPERATIONS(FinishPoint) {
    ops.add("cam1", &FinishPoint::cam1);
    ops.add("cam2", &FinishPoint::cam2);
    ops.add("cam3", &FinishPoint::cam3);
}

}  // namespace vr::game
