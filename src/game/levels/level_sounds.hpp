#pragma once
// The gameplay scene's one-shot sounds, played on the level controller's own
// source. Part of GameManager: the field names are the scene's.
#include "platform/audio/audio.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

struct LevelSounds {
    // audioClip entries.
    static constexpr int kBellSound = 0;
    static constexpr int kCameraEffectSound = 1;
    static constexpr int kClickSound = 2;  // also the coin
    static constexpr int kCrashSound = 3;
    static constexpr int kClockSound = 4;

    Ref<::vr::audio::AudioSource> audio;             // own source, fetched at set-up
    List<const ::vr::audio::AudioClip*> audioClip;   // sounds, by the index above
    List<const ::vr::audio::AudioClip*> JumpSounds;  // entry 0: the ramp sound

    // Silent before set-up has fetched the source.
    void play(int index, float volume = 1.0f) {
        if (::vr::audio::AudioSource* source = audio.get()) source->playOneShot(audioClip[index], volume);
    }
};

}  // namespace vr::game
