#include "game/riding/collision_status.hpp"

#include <algorithm>
#include <vector>

#include "game/riding/bicycle_code.hpp"
#include "game/core/level_api.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
constexpr float kBonusSpeed = 30;  // playerSpeed above which a close pass scores
constexpr float kBonus = 10;

SceneObject& bicycleObject(Runtime& rt) { return *Ref<SceneObject>(rt.find("rigid_bike")); }

// A course has dozens of posts and only the rider to see, and a ray costs
// far more than a box test. What a post looks for is a collider tagged
// "Player", and the rider's are all on the bicycle, which its prefab builds
// once: one box around those a ray can hit, shared by every post, tells a
// post whether its rays could reach the rider at all. It is remade whenever
// one of them has moved or been switched on or off.
class RiderBox {
public:
    // Room for a bicycle's colliders from the start, not at the first post passed.
    RiderBox() {
        found_.reserve(64);
        colliders_.reserve(64);
    }
    // The box around the bicycle's "Player" colliders now; null when none is on.
    const Bounds* of(SceneObject& bike) {
        if (&bike != bike_.get()) {
            bike_ = &bike;
            found_.clear();
            bike.getAllInChildren(found_, true);
            colliders_.clear();
            for (Collider* c : found_)
                if (c->object()->compareTag("Player") && !dynamic_cast<WheelCollider*>(c)) colliders_.push_back(c);
            stamp_ = ~uint64_t{0};
        }
        uint64_t stamp = 0, on = 0;
        for (size_t i = 0; i < colliders_.size(); ++i)
            if (Collider* c = colliders_[i].get(); c && c->isActiveAndEnabled()) {
                stamp = std::max(stamp, c->object()->worldStamp());
                on |= uint64_t{1} << (i % 64);
            }
        if (stamp != stamp_ || on != on_ || colliders_.size() > 64) {
            stamp_ = stamp;
            on_ = on;
            any_ = false;
            for (const Ref<Collider>& c : colliders_) {
                if (!c || !c->isActiveAndEnabled()) continue;
                Bounds b = c->bounds();
                if (any_) box_.encapsulate(b);
                else box_ = b, any_ = true;
            }
        }
        return any_ ? &box_ : nullptr;
    }

private:
    Ref<SceneObject> bike_;
    std::vector<Collider*> found_;  // kept with its room for the next bicycle
    std::vector<Ref<Collider>> colliders_;
    uint64_t stamp_ = 0, on_ = 0;  // what the box was made from: newest stamp, which colliders were on
    Bounds box_;
    bool any_ = false;
};

// Made before main with its room, not in the frame that first needs it.
RiderBox g_rider;

float distanceToBox(Vec3 p, const Bounds& b) {
    Vec3 lo = b.min(), hi = b.max();
    Vec3 d{std::max({lo.x - p.x, 0.0f, p.x - hi.x}), std::max({lo.y - p.y, 0.0f, p.y - hi.y}),
           std::max({lo.z - p.z, 0.0f, p.z - hi.z})};
    return d.magnitude();
}
}  // namespace

void CollisionStatus::onStart() {
    Player = bicycleObject(runtime()).get<bicycle_code>();
    ScoreUpdate = runningLevel().closePassText();
    Range = 5;
}

void CollisionStatus::onFrame() {
    SceneObject& self = *object();
    Vec3 origin = self.position();
    if (bicycle_code* bike = Player.get()) {
        const Bounds* box = g_rider.of(*bike->object());
        constexpr float kSlack = 0.1f;  // shapes' collision margins
        if (!box || distanceToBox(origin, *box) > Range + kSlack) return;
    }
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
            runningLevel().addScore(kBonus);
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
