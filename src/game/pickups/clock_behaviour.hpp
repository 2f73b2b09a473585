#pragma once
// A clock pickup: adds 10 s to the level timer and comes back 12 s later at
// its start place. Absent on level 1.
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class ClockBehaviour : public Behaviour {
    VR_CLASS(ClockBehaviour)
    VR_CLONABLE(ClockBehaviour)

    static constexpr int kBonusSeconds = 10;
    static constexpr float kRespawn = 12.0f;

    bool isonce = false;  // can be taken; set before the first frame
    Vec3 pos{};           // local position at the start

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

    void coin();  // shows the clock again and re-arms it
};

}  // namespace vr::game
