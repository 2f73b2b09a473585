#include "game/levels/check_point.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<CheckPoint> CheckPoint::ins;

void CheckPoint::onStart() { ins = this; }
void CheckPoint::onTriggerEnter(Collider&) {}
void CheckPoint::SpwanPlayer() {}
void CheckPoint::no() {}

VR_OPERATIONS(CheckPoint) {
    ops.add("SpwanPlayer", &CheckPoint::SpwanPlayer);
    ops.add("no", &CheckPoint::no);
}

}  // namespace vr::game
