/*
 * Opens an SDL playback device whose callback has the mixer fill each buffer, and times every
 * fill. SDL runs the callback on its own thread, so the counters are atomics; stats() loads them
 * one by one, and a callback may land in between. Playback starts as the constructor's last step,
 * and the destructor closes the device before it reads the totals.
 */
#include "render/audio_output.hpp"

#include <chrono>
#include <cstdio>

#include "platform/runtime/log.hpp"

namespace vr::render {

// The mixer is held by reference and must outlive this object, as the callback uses it until the
// device closes.
AudioOutput::AudioOutput(audio::Mixer& mixer) : mixer_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = audio::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    // No changes allowed: the mixer makes exactly this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error_ = SDL_GetError();
        // Undone here because the destructor returns early when there is no device.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_ = have.freq;
    log::info(std::string("audio: output on ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") +
              ", " + std::to_string(have.freq) + " Hz, " + std::to_string(have.samples) + " frames a buffer");
    // SDL opens devices paused. Starting last means rate_ is set before the callback reads it.
    SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
    if (!device_) return;
    // Closing ends the callback, so the totals logged below are final.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Stats s = stats();
    char text[200];
    std::snprintf(text, sizeof text,
                  "audio: %llu callbacks, %llu frames; slowest mix %.3f ms of a %.1f ms buffer; %llu late",
                  static_cast<unsigned long long>(s.callbacks), static_cast<unsigned long long>(s.frames),
                  s.slowestMs, s.bufferMs, static_cast<unsigned long long>(s.late));
    log::info(text);
}

AudioOutput::Stats AudioOutput::stats() const {
    Stats s;
    s.callbacks = callbacks_.load();
    s.frames = frames_.load();
    s.late = late_.load();
    s.slowestMs = static_cast<double>(slowestNs_.load()) / 1e6;
    s.bufferMs = 1000.0 * kBufferFrames / rate_;
    return s;
}

void AudioOutput::pause(bool on) {
    if (device_) SDL_PauseAudioDevice(device_, on ? 1 : 0);
}

void AudioOutput::callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<AudioOutput*>(user);
    auto t0 = std::chrono::steady_clock::now();
    // len is in bytes and a stereo float frame takes 8, so 8192 bytes are 1024 frames.
    int frames = len / static_cast<int>(2 * sizeof(float));
    self->mixer_.mix(reinterpret_cast<float*>(stream), frames);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    self->callbacks_.fetch_add(1);
    self->frames_.fetch_add(static_cast<uint64_t>(frames));
    // Late means slower than the buffer plays: 480 frames at 48000 Hz allow 10 ms.
    if (ns > static_cast<int64_t>(1e9 * frames / self->rate_)) self->late_.fetch_add(1);
    int64_t prev = self->slowestNs_.load();
    // A failed exchange reloads prev, so the loop retries only while this time is still the
    // longest.
    while (ns > prev && !self->slowestNs_.compare_exchange_weak(prev, ns)) {
    }
}

}  // namespace vr::render
