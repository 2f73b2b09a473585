#include "game/riding/bike_collision_status.hpp"

#include "game/riding/bicycle_code.hpp"

namespace vr::game {

void BikeCollisionStatus::UpdateText() {}
void BikeCollisionStatus::onStart() {}
void BikeCollisionStatus::onContactEnter(const Contact&) {}
Sequence BikeCollisionStatus::UpdateStatus() { co_return; }
Sequence BikeCollisionStatus::CollisionFalse() { co_return; }

VR_OPERATIONS(BikeCollisionStatus) { ops.add("UpdateText", &BikeCollisionStatus::UpdateText); }

}  // namespace vr::game
