/*
 * Keeps the stored audio key, the listener's pause and the two switch faces in agreement. At start
 * the stored value drives the other two; a press sets all three from its argument.
 */
#include "game/frontend/sound.hpp"

#include "game/core/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {
namespace {

void showFaces(Sound& s, bool on) {
    s.SoundOn->setActive(on);
    s.SoundOff->setActive(!on);
}

}  // namespace

Ref<Sound> Sound::instance;

void Sound::onStart() {
    instance = this;
    audioStatus();
}

void Sound::audioStatus() {
    bool on = ProgressStore::instance().getInt(keys::Audio, keys::AudioDefault) == 1;
    audio::AudioSystem::of(runtime()).setListenerPaused(!on);
    showFaces(*this, on);
}

void Sound::AudioController(bool _isOn) {
    // The listener's pause silences every source at once; the key keeps the choice across launches.
    audio::AudioSystem::of(runtime()).setListenerPaused(_isOn);
    // The argument means muted, so true is stored as 0, which audioStatus reads as off at the next
    // start.
    ProgressStore::instance().setInt(keys::Audio, _isOn ? 0 : 1);
    showFaces(*this, !_isOn);
}

VR_OPERATIONS(Sound) {
    ops.add("audioStatus", &Sound::audioStatus);
    ops.add("AudioController", &Sound::AudioController);
}

}  // namespace vr::game
