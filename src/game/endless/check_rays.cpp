#include "game/endless/check_rays.hpp"

#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

void CheckRays::TurnMoveOff() {}
void CheckRays::TurnMoveOn() {}
void CheckRays::range() {}
void CheckRays::range_off() { movement = false; }
void CheckRays::moveOpponentRight() {}
void CheckRays::moveOpponentLeft() {}
void CheckRays::onStart() {}
void CheckRays::onFrame() {}
void CheckRays::onPhysicsStep() {}

VR_OPERATIONS(CheckRays) {
    ops.add("TurnMoveOff", &CheckRays::TurnMoveOff);
    ops.add("TurnMoveOn", &CheckRays::TurnMoveOn);
    ops.add("range", &CheckRays::range);
    ops.add("range_off", &CheckRays::range_off);
    ops.add("moveOpponentRight", &CheckRays::moveOpponentRight);
    ops.add("moveOpponentLeft", &CheckRays::moveOpponentLeft);
}

}  // namespace vr::game
