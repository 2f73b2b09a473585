#include "game/frontend/sound.hpp"

namespace vr::game {

Ref<Sound> Sound::instance;

void Sound::audioStatus() {}
void Sound::AudioController(bool) {}
void Sound::onStart() { instance = this; }

VR_OPERATIONS(Sound) {
    ops.add("audioStatus", &Sound::audioStatus);
    ops.add("AudioController", &Sound::AudioController);
}

}  // namespace vr::game
