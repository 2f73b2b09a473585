#pragma once
// Sound for a run: the mixer as the audio model's backend, kept in step with
// the frames, and with --audio-out its output written to a WAV file.
#include <memory>
#include <string>

#include "platform/audio/capture.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::app {

class RunAudio {
public:
    // Attaches `mixer` to the runtime's audio model. `wavPath` non-empty:
    // everything mixed goes there. `devicePulls`: an output device mixes
    // from its own thread; otherwise the frames do (when there is a file).
    // Null, with `error` naming the file, when the file cannot be made.
    static std::unique_ptr<RunAudio> attach(Runtime& rt, std::shared_ptr<audio::Mixer> mixer,
                                            const std::string& wavPath, bool devicePulls, std::string& error);
    ~RunAudio();
    RunAudio(const RunAudio&) = delete;
    RunAudio& operator=(const RunAudio&) = delete;

    audio::Mixer& mixer() { return *mixer_; }

private:
    RunAudio(Runtime& rt, std::shared_ptr<audio::Mixer> mixer) : rt_(rt), mixer_(std::move(mixer)) {}
    Runtime& rt_;
    std::shared_ptr<audio::Mixer> mixer_;
    std::unique_ptr<audio::MixerPump> pump_;
};

// A mixer with the standard clips made, the time it took logged.
std::shared_ptr<audio::Mixer> preloadedMixer();

}  // namespace vr::app
