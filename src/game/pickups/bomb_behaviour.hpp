#pragma once
// A bomb: touching it fails the run. It hides (after 1 s in Levels, at once
// in Endless) and comes back armed 25 s after the touch. Child 0 is the
// armed look, child 1 the blast; re-arming shows 0 and hides 1.
//
// The recovery operations (off_Rotate, off_Rotate1, revive, resetplayer)
// are for scene wiring: buttons or animation events.
#include <cstdint>

#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class BombBehaviour : public Behaviour {
    VR_CLASS(BombBehaviour)
    VR_CLONABLE(BombBehaviour)

    static constexpr float kHideLevels = 1.0f;
    static constexpr float kRespawn = 25.0f;
    static constexpr float kResetPlayerDelay = 2.0f;

    bool isonce = false;   // armed; set before the first frame
    bool isBlast = false;  // nothing sets it; while set, logs "Blast" every frame
    Vec3 pos{};            // local position at the start
    float jumpSpeed = 0;   // unused
    bool ishit = false;    // set at set-up and by revive / resetplayer; not read
    static int32_t count;  // zeroed at set-up; not read
    Ref<SceneObject> smooth;  // the object named "Camera"; unused otherwise

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void coin();     // shows and re-arms the bomb: child 0 on, child 1 off
    void Check();    // hides the bomb
    void noBlast();  // clears isBlast

    void off_Rotate();
    void off_Rotate1();
    void revive();
    void resetplayer();
};

}  // namespace vr::game
