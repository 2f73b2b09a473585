#pragma once
// The SDL audio device the mixer plays through.
#include <SDL2/SDL.h>

#include <string>

#include "render/audio_mixer.hpp"

namespace vr::render {

class AudioOutput {
public:
    // Opens the default output device for `mixer`; ok() is false (with the
    // reason in error()) when there is none, and the game plays on silent.
    explicit AudioOutput(Mixer& mixer);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool ok() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    void pause(bool on);

private:
    static void callback(void* user, Uint8* stream, int len);
    Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
    std::string error_;
};

}  // namespace vr::render
