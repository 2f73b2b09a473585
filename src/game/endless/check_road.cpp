/*
 * Recycles three road clones in step with the rider: a CheckTrigger zone entered by the Player
 * reads the shared check, has CheckRoad::ins move that piece, and advances check to the next. A
 * CheckRoad must have started before a zone moves a piece, since ins is set there.
 */
#include "game/endless/check_road.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<CheckRoad> CheckRoad::ins;
int32_t CheckTrigger::check = 0;

void CheckRoad::onStart() {
    ins = this;
    Runtime& rt = runtime();
    for (int i = 0; i < 3; ++i)
        roads.push_back(rt.clone(*RoadPieces[i], {0, 0, kPieceSpacing * static_cast<float>(i)}, Quat::identity()));
}

void CheckRoad::roadUpdate() { leap(0); }
void CheckRoad::roadUpdate1() { leap(1); }
void CheckRoad::roadUpdate2() { leap(2); }

void CheckRoad::leap(int piece) {
    SceneObject& p = *roads[piece];
    const Vec3 at = p.position();
    // The leap equals three spacings, so piece 0 goes from z 0 to 300, one spacing beyond piece 2
    // at 200.
    p.setPosition({0, at.y, at.z + kLeap});
}

void CheckTrigger::onStart() { ischeck = false; }

void CheckTrigger::Bool_OFf() { ischeck = false; }

void CheckTrigger::onTriggerEnter(Collider& other) {
    if (ischeck || !other.object()->compareTag("Player")) return;
    switch (check) {
        case 1:
            CheckRoad::ins->roadUpdate();
            check = 2;
            break;
        case 2:
            CheckRoad::ins->roadUpdate1();
            check = 3;
            break;
        case 3:
            CheckRoad::ins->roadUpdate2();
            check = 1;
            break;
        default:
            check = 1;  // the first zone after start-up only starts the cycle
            break;
    }
    // The guard belongs to this zone alone; another zone can still fire meanwhile.
    callLater("Bool_OFf", kGuardSeconds);
    ischeck = true;
}

VR_OPERATIONS(CheckRoad) {
    ops.add("roadUpdate", &CheckRoad::roadUpdate);
    ops.add("roadUpdate1", &CheckRoad::roadUpdate1);
    ops.add("roadUpdate2", &CheckRoad::roadUpdate2);
}

VR_OPERATIONS(CheckTrigger) { ops.add("Bool_OFf", &CheckTrigger::Bool_OFf); }

}  // namespace vr::game
