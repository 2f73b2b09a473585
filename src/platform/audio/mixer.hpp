#pragma once
// The audio model's backend: voices of synthesised clips and streams, mixed
// with each source's volume, mute, pitch and pan and the listener's volume
// and pause; music ducks under the effects. It needs no device: the model
// calls it on the main thread, and whoever wants samples pulls them through
// mix() (the window's output device from its own thread, or the frame pump
// of platform/audio/capture.hpp in step with the frames).
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.hpp"
#include "platform/audio/synth.hpp"

namespace vr::audio {

class Mixer : public AudioBackend {
public:
    static constexpr size_t kMaxVoices = 64;
    static constexpr float kDuckedMusic = 0.4f;  // music gain while effects play

    Mixer();

    // The synthesised clip of that name (made on first use, kept after).
    std::shared_ptr<const Pcm> pcm(const std::string& clipName);
    // Synthesises the standard clips (so no frame waits for one); the
    // milliseconds it took.
    double preload();

    // AudioBackend, main thread.
    void play(const AudioSource& src, const AudioClip& c, float volume, bool loop, bool oneShot) override;
    void stop(const AudioSource& src) override;
    void listenerChanged(float volume, bool paused) override;

    // Main thread, once a frame: follows the sources' volume, mute, pitch
    // and pan and lets go of the voices of sources that are gone or disabled.
    void update();

    // Any thread: writes `frames` interleaved stereo frames.
    void mix(float* stereo, int frames);

    // Keeps a copy of everything mixed until taken (for --audio-out).
    void setCapture(bool on);
    // Moves what was mixed since the last call into `out` (interleaved stereo).
    void takeCaptured(std::vector<float>& out);

    size_t voiceCount() const;
    float musicDuck() const;  // the music's current gain from ducking, 0..1

private:
    struct Voice {
        Ref<AudioSource> source;  // read on the main thread only
        std::shared_ptr<const Pcm> pcm;
        std::unique_ptr<Stream> stream;
        double position = 0;  // samples
        float pitch = 1;
        float scale = 1;      // one-shot volume over the source's volume
        float gain = 1;       // the target the output side ramps toward
        float applied = 1;    // the gain at the end of the last block
        float pan = 0;        // -1 left .. 1 right
        MixGroup group = MixGroup::Effects;
        bool loop = false;
        bool oneShot = false;
        bool ignorePause = false;
        bool done = false;
    };
    void mixVoice(Voice& v, float* stereo, int frames, float listener0, float listener1, float duck0, float duck1);
    static float targetGain(const AudioSource& s, float scale, bool oneShot);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    std::unordered_map<std::string, std::shared_ptr<const Pcm>> clips_;
    std::vector<float> scratch_;  // one voice's mono block
    float listenerVolume_ = 1, listenerApplied_ = 1;
    float duck_ = 1;
    bool paused_ = false;
    bool capture_ = false;
    std::vector<float> captured_;
};

}  // namespace vr::audio
