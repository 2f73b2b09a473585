#include "game/pickups/spinners.hpp"

#include <cstring>

#include "platform/runtime/runtime.hpp"

namespace vr::game {

void SpinStep::turn(SceneObject& o, Vec3 step) {
    if (std::memcmp(&step, &last_, sizeof step) != 0) {
        last_ = step;
        turn_ = Quat::euler(step);
    }
    o.setLocalRotation(o.localRotation() * turn_);
}

void RotateBehaviour::onFrame() { spin_.turn(*object(), RotationAmount * runtime().deltaTime()); }

void RotateG::onFrame() { spin_.turn(*object(), RotationAmount * runtime().deltaTime()); }

}  // namespace vr::game
