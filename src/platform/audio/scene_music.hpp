#pragma once
// The music a scene declares. One player per launch, on an object that
// survives scene loads, plays it: a scene declaring the loop already playing
// lets it go on (a restart, the splash into the menu), another loop
// crossfades in, and a scene declaring none fades the music out. Being an
// audio source like any other, it follows the listener's volume and pause.
#include "platform/audio/audio.hpp"

namespace vr::audio {

class SceneMusic : public Behaviour {
    VR_CLASS(SceneMusic)
    VR_CLONABLE(SceneMusic)

    const AudioClip* loop = nullptr;  // none: the music fades out
    float volume = 0.3f;

    void onStart() override;
};

class MusicPlayer : public Behaviour {
    VR_CLASS(MusicPlayer)

    static constexpr float kFadeSeconds = 1.5f;

    // The launch's player: the one on the "Music" object, made on first use.
    static MusicPlayer& of(Runtime& rt);

    // Plays `loop` at `volume` (real time fades, so a paused game crossfades too).
    void request(const AudioClip* loop, float volume);
    const AudioClip* current() const { return wanted_; }

    void onFrame() override;

private:
    Ref<AudioSource> sources_[2];
    int active_ = 0;  // the source that plays what is wanted
    const AudioClip* wanted_ = nullptr;
    float volume_ = 0;
};

}  // namespace vr::audio
