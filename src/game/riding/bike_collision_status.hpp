#pragma once
// On the bicycle: hits against vehicles tagged "UseableCars" count down the
// level's chances, with a 2 s grace period after each counted hit; the level
// fails when they run out.
#include <cstdint>

#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class bicycle_code;

class BikeCollisionStatus : public Behaviour {
    VR_CLASS(BikeCollisionStatus)

    void UpdateText();

    void onStart() override;
    void onContactEnter(const Contact& c) override;

private:
    friend struct RidingProbe;
    Sequence UpdateStatus();   // the failure sequence
    Sequence CollisionFalse(); // the grace period

    Ref<bicycle_code> Player;
    int32_t TotalChance = 0;
    int32_t CurrentChance = 0;  // chances left
    bool CanCollide = false;    // grace period running
};

}  // namespace vr::game
