#pragma once
// The sound switch: mutes or unmutes the whole game through the listener's
// pause and remembers the choice in "audio".
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class Sound : public Behaviour {
    VR_CLASS(Sound)

    static Ref<Sound> instance;  // registered before the first frame
    Ref<SceneObject> SoundOn;    // the switch's two faces
    Ref<SceneObject> SoundOff;

    // Scene-bound operations.
    void audioStatus();                // applies the stored choice
    void AudioController(bool _isOn);  // true: sound off

    void onStart() override;
};

}  // namespace vr::game
