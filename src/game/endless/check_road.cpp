#include "game/endless/check_road.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<CheckRoad> CheckRoad::ins;
int32_t CheckTrigger::check = 0;

void CheckRoad::roadUpdate() { leap(0); }
void CheckRoad::roadUpdate1() { leap(1); }
void CheckRoad::roadUpdate2() { leap(2); }
void CheckRoad::onStart() {}
void CheckRoad::leap(int) {}

void CheckTrigger::Bool_OFf() { ischeck = false; }
void CheckTrigger::onStart() {}
void CheckTrigger::onTriggerEnter(Collider&) {}

VR_OPERATIONS(CheckRoad) {
    ops.add("roadUpdate", &CheckRoad::roadUpdate);
    ops.add("roadUpdate1", &CheckRoad::roadUpdate1);
    ops.add("roadUpdate2", &CheckRoad::roadUpdate2);
}

VR_OPERATIONS(CheckTrigger) { ops.add("Bool_OFf", &CheckTrigger::Bool_OFf); }

}  // namespace vr::game
