#include "game/riding/collision_status.hpp"

#include "game/riding/bicycle_code.hpp"

namespace vr::game {

void CollisionStatus::StatusUpdate() {}
void CollisionStatus::DisbaleObject() {}
void CollisionStatus::Enableboolen() { isPlus = false; }
void CollisionStatus::onStart() {}
void CollisionStatus::onFrame() {}

VR_OPERATIONS(CollisionStatus) {
    ops.add("StatusUpdate", &CollisionStatus::StatusUpdate);
    ops.add("DisbaleObject", &CollisionStatus::DisbaleObject);
    ops.add("Enableboolen", &CollisionStatus::Enableboolen);
}

void cycleboystop::onCreate() {}

}  // namespace vr::game
