/*
 * Ties a mixer to the runtime's audio model for the length of a run. attach makes it the backend
 * and creates the pump that takes over the WAV file, if there is one; the destructor ends the pump
 * first and then detaches the mixer.
 */
#include "app/run_audio.hpp"

#include <cstdio>

#include "platform/runtime/log.hpp"

namespace vr::app {

std::unique_ptr<RunAudio> RunAudio::attach(Runtime& rt, std::shared_ptr<audio::Mixer> mixer,
                                           const std::string& wavPath, bool devicePulls, std::string& error) {
    std::unique_ptr<audio::WavWriter> wav;
    if (!wavPath.empty()) {
        wav = std::make_unique<audio::WavWriter>();
        // Opened before anything is attached, so a failure returns null with the backend
        // unchanged.
        if (!wav->open(wavPath, error)) return nullptr;
        log::info("audio: writing the mix to " + wavPath + " (" + std::to_string(audio::kSampleRate) +
                  " Hz, 16-bit stereo)");
    }
    std::unique_ptr<RunAudio> run(new RunAudio(rt, std::move(mixer)));
    audio::AudioSystem& sound = audio::AudioSystem::of(rt);
    sound.setBackend(run->mixer_);
    // A new backend has not seen earlier volume or pause changes, so it is given the current
    // state.
    run->mixer_->listenerChanged(sound.listenerVolume(), sound.listenerPaused());
    // Must be worked out before the next line moves wav away.
    bool drive = !devicePulls && wav;
    run->pump_ = std::make_unique<audio::MixerPump>(rt, run->mixer_, drive, std::move(wav));
    return run;
}

RunAudio::~RunAudio() {
    pump_.reset();  // writes the last of the capture
    audio::AudioSystem& sound = audio::AudioSystem::of(rt_);
    // Clears the backend only if it is still this run's mixer; one set later stays.
    if (sound.backend() == mixer_.get()) sound.setBackend(nullptr);
}

std::shared_ptr<audio::Mixer> preloadedMixer() {
    auto mixer = std::make_shared<audio::Mixer>();
    double ms = mixer->preload();
    char text[96];
    std::snprintf(text, sizeof text, "audio: %zu clips synthesised in %.1f ms", audio::standardClips().size(), ms);
    log::info(text);
    return mixer;
}

}  // namespace vr::app
