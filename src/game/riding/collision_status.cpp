#include "game/riding/collision_status.hpp"

#include "game/riding/bicycle_code.hpp"
#include "game/riding/level_links.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
constexpr float kBonusSpeed = 30;  // playerSpeed above which a close pass scores
constexpr float kBonus = 10;

SceneObject& bicycleObject(Runtime& rt) { return *Ref<SceneObject>(rt.find("rigid_bike")); }
}  // namespace

void CollisionStatus::onStart() {
    Player = bicycleObject(runtime()).get<bicycle_code>();
    ScoreUpdate = levelController().ScoreUpdate;
    Range = 5;
}

void CollisionStatus::onFrame() {
    SceneObject& self = *object();
    Vec3 origin = self.position();
    for (Vec3 dir : {self.right(), -self.right()}) {
        RaycastHit hit;
        if (physics::raycast(origin, dir, hit, Range) && hit.collider->object()->compareTag("Player")) StatusUpdate();
    }
}

void CollisionStatus::StatusUpdate() {
    if (Player->playerSpeed > kBonusSpeed) {
        ScoreUpdate->text = "10 + ";
        ScoreUpdate->object()->setActive(true);
        if (!isPlus) {
            levelController().score += kBonus;
            isPlus = true;
            callLater("Enableboolen", 0.5f);
        }
    }
    callLater("DisbaleObject", 1);
}

void CollisionStatus::DisbaleObject() { ScoreUpdate->object()->setActive(false); }
void CollisionStatus::Enableboolen() { isPlus = false; }

VR_OPERATIONS(CollisionStatus) {
    ops.add("StatusUpdate", &CollisionStatus::StatusUpdate);
    ops.add("DisbaleObject", &CollisionStatus::DisbaleObject);
    ops.add("Enableboolen", &CollisionStatus::Enableboolen);
}

void cycleboystop::onCreate() { Player = bicycleObject(runtime()).get<bicycle_code>(); }

}  // namespace vr::game
