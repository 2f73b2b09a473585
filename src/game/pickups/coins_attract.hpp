#pragma once
// The magnet pickup: taking it shows the magnet effect and switches on the
// coin attraction zone; the pickup is gone for the rest of the scene.
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CoinsAttract : public Behaviour {
    VR_CLASS_NO_OPS(CoinsAttract)
    VR_CLONABLE(CoinsAttract)

    Ref<SceneObject> Effect;           // magnet effect to show
    Ref<SceneObject> Coins_Activator;  // attraction zone to switch on
    bool isonce = false;               // set before the first frame; unused otherwise

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace vr::game
