#pragma once
// The audio model's backend for the window build: voices of synthesised
// clips mixed with each source's volume, mute and pitch and the listener's
// volume and pause. The model calls it on the main thread; the output
// device pulls mixed samples from its own thread through mix().
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.hpp"
#include "render/audio_synth.hpp"

namespace vr::render {

class Mixer : public audio::AudioBackend {
public:
    static constexpr size_t kMaxVoices = 48;

    Mixer();

    // The synthesised clip of that name (made on first use, kept after).
    std::shared_ptr<const Pcm> pcm(const std::string& clipName);
    // Synthesises the standard clips and gives the audio model their lengths.
    void preload();

    // AudioBackend, main thread.
    void play(const audio::AudioSource& src, const audio::AudioClip& c, float volume, bool loop, bool oneShot) override;
    void stop(const audio::AudioSource& src) override;
    void listenerChanged(float volume, bool paused) override;

    // Main thread, once a frame: follows the sources' volume, mute and pitch
    // and lets go of the voices of sources that are gone or disabled.
    void update();

    // Output thread: adds nothing, writes `frames` interleaved stereo frames.
    void mix(float* stereo, int frames);

    size_t voiceCount() const;

private:
    struct Voice {
        Ref<audio::AudioSource> source;  // read on the main thread only
        std::shared_ptr<const Pcm> pcm;
        double position = 0;  // samples
        float pitch = 1;
        float scale = 1;      // one-shot volume over the source's volume
        float gain = 1;       // what the output thread applies
        bool loop = false;
        bool oneShot = false;
        bool ignorePause = false;
        bool done = false;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<std::string, std::shared_ptr<const Pcm>> clips_;
    float listenerVolume_ = 1;
    bool paused_ = false;
};

}  // namespace vr::render
