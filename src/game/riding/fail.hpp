#pragma once
// On the obstacles of the levels: a counted touch by the rider costs half of
// the health bar, fails the level on this obstacle's first counted hit, stops
// the bicycle, drifts the camera and then resets at the checkpoint or offers
// a revive.
#include <cstdint>

#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class fail : public Behaviour {
    VR_CLASS(fail)
    VR_CLONABLE(fail)  // obstacles on pooled road pieces are cloned

    bool isonce = true;    // this obstacle may still fail the level
    bool isEnter = false;
    bool ismove = false;   // the camera drift is running
    bool isCount = true;
    static bool ishit;     // shared by all obstacles: the next hit is counted
    static int32_t count;  // shared hit counter of the obstacles

    // Operations.
    void fail_();
    void off();
    void revive();
    void resetplayer();
    void CheckHit();
    void checkTrail();
    void Active();

    void onStart() override;
    void onFrame() override;
    void onContactEnter(const Contact& c) override;

private:
    friend struct RidingProbe;
    Ref<SceneObject> smooth;   // "Camera"
    Ref<SceneObject> manager;  // "VPD-Panel", the on-screen controls panel
};

}  // namespace vr::game
