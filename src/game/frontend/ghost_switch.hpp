#pragma once
// The ghost switch in the settings: whether the level's best run rides along
// as a ghost, kept in keys::Ghost (on unless 0).
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class GhostSwitch : public Behaviour {
    VR_CLASS(GhostSwitch)

    Ref<SceneObject> GhostOn;  // the switch's two faces
    Ref<SceneObject> GhostOff;

    // Scene-bound: true switches the ghost on.
    void SwitchGhost(bool on);

    void onStart() override;

private:
    void showFaces(bool on);
};

}  // namespace vr::game
