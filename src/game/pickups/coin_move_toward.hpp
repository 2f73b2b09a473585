#pragma once
// A coin's flight toward the rider, switched on by the magnet's attraction
// zone and off when the coin is collected.
#include "platform/runtime/object.hpp"

namespace vr::game {

class coinMoveToward : public Behaviour {
    VR_CLASS_NO_OPS(coinMoveToward)
    VR_CLONABLE(coinMoveToward)

    float speed = 1;            // units per second
    Ref<SceneObject> target;    // the rider, looked up by tag every frame
    Ref<SceneObject> manager;   // unused
    bool ischeck = false;       // the flight runs while set

    void onEnable() override;
    void onStart() override;
    void onFrame() override;
};

}  // namespace vr::game
