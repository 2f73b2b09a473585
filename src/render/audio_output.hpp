#pragma once
// The SDL audio device the mixer plays through. It counts its callbacks and
// how long each mix took against the time the device's buffer lasts, so a
// run shows whether the mixer ever kept the device waiting.
#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/audio/mixer.hpp"

namespace vr::render {

class AudioOutput {
public:
    static constexpr int kBufferFrames = 1024;

    // Opens the default output device for `mixer`; ok() is false (with the
    // reason in error()) when there is none, and the game plays on silent.
    explicit AudioOutput(audio::Mixer& mixer);
    ~AudioOutput();  // logs the callback count
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    bool ok() const { return device_ != 0; }
    const std::string& error() const { return error_; }
    void pause(bool on);

    struct Stats {
        uint64_t callbacks = 0;
        uint64_t frames = 0;
        uint64_t late = 0;        // mixes that took longer than their buffer lasts
        double slowestMs = 0;     // the longest mix
        double bufferMs = 0;      // how long one buffer plays
    };
    Stats stats() const;

private:
    static void callback(void* user, Uint8* stream, int len);
    audio::Mixer& mixer_;
    SDL_AudioDeviceID device_ = 0;
    int rate_ = audio::kSampleRate;
    std::string error_;
    std::atomic<uint64_t> callbacks_{0}, frames_{0}, late_{0};
    std::atomic<int64_t> slowestNs_{0};
};

}  // namespace vr::render
