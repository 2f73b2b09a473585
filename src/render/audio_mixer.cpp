/*
 * Mixes a capped list of voices into stereo for the output thread while the main thread starts,
 * stops and adjusts them. One mutex guards the voices and the listener state. Sources are read
 * only in play() and update(), which copy gain, pitch and loop into the voice, so mix() never
 * touches a source. mix() merely marks a finished voice done; update() erases it, and so has to
 * keep running.
 */
#include "render/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {

// Room for the cap up front, so adding a voice under the lock never reallocates.
Mixer::Mixer() { voices_.reserve(kMaxVoices); }

// clips_ is used without the lock, so this must stay on the main thread. The output thread reaches
// samples through the pointer each voice holds.
std::shared_ptr<const Pcm> Mixer::pcm(const std::string& clipName) {
    auto it = clips_.find(clipName);
    if (it != clips_.end()) return it->second;
    auto p = std::make_shared<const Pcm>(synthesize(clipName));
    clips_.emplace(clipName, p);
    return p;
}

void Mixer::preload() {
    for (std::string_view name : standardClips()) {
        auto p = pcm(std::string(name));
        audio::clip(name, p->seconds());
    }
}

void Mixer::play(const audio::AudioSource& src, const audio::AudioClip& c, float volume, bool loop, bool oneShot) {
    Voice v;
    v.source = const_cast<audio::AudioSource*>(&src);
    // Fetched before the lock is taken: a first use synthesises the clip, which would keep the
    // output thread waiting.
    v.pcm = pcm(c.name);
    // Only the magnitude counts, and a pitch near zero becomes 1, so the position always moves
    // forward.
    v.pitch = std::fabs(src.pitch) > 1e-3f ? std::fabs(src.pitch) : 1.0f;
    // Kept as a ratio so a one-shot can follow its source: volume 0.2 on a source at 0.5 gives
    // 0.4, and raising the source to 1 makes the gain 0.4. The test avoids dividing by zero.
    v.scale = src.volume > 1e-6f ? volume / src.volume : 0.0f;
    v.gain = src.mute ? 0.0f : volume;
    v.loop = loop;
    v.oneShot = oneShot;
    v.ignorePause = src.ignoreListenerPause;
    std::lock_guard lock(mutex_);
    // play() restarts a source's clip; one-shots add to whatever plays.
    if (!oneShot)
        std::erase_if(voices_, [&](const Voice& o) { return !o.oneShot && o.source.get() == &src; });
    if (voices_.size() >= kMaxVoices) {
        // Drop the oldest one-shot (or else the oldest voice) to make room.
        auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& o) { return o.oneShot; });
        // Voices are appended and erasing keeps their order, so the first match is the oldest.
        voices_.erase(it != voices_.end() ? it : voices_.begin());
    }
    voices_.push_back(std::move(v));
}

void Mixer::stop(const audio::AudioSource& src) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [&](const Voice& o) { return o.source.get() == &src; });
}

void Mixer::listenerChanged(float volume, bool paused) {
    std::lock_guard lock(mutex_);
    listenerVolume_ = volume;
    paused_ = paused;
}

void Mixer::update() {
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        audio::AudioSource* s = v.source.get();
        if (!s || !s->isActiveAndEnabled()) {
            v.done = true;
            continue;
        }
        float base = v.oneShot ? s->volume * v.scale : s->volume;
        v.gain = s->mute ? 0.0f : std::clamp(base, 0.0f, 1.0f);
        v.pitch = std::fabs(s->pitch) > 1e-3f ? std::fabs(s->pitch) : 1.0f;
        // One-shots are left out, since taking the flag of a looping source would make them
        // repeat.
        if (!v.oneShot) v.loop = s->loop;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void Mixer::mix(float* stereo, int frames) {
    std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    for (Voice& v : voices_) {
        if (v.done) continue;
        bool held = paused_ && !v.ignorePause;
        if (held) continue;  // a paused listener holds the voice where it is
        const std::vector<float>& s = v.pcm->samples;
        if (s.empty()) {
            v.done = true;
            continue;
        }
        float g = v.gain * listenerVolume_;
        auto n = static_cast<double>(s.size());
        for (int i = 0; i < frames; ++i) {
            if (v.position >= n) {
                if (!v.loop) {
                    v.done = true;
                    break;
                }
                // fmod keeps the fraction, so a loop doesn't drift: with 100 samples, position
                // 100.5 becomes 0.5.
                v.position = std::fmod(v.position, n);
            }
            auto i0 = static_cast<size_t>(v.position);
            // The last sample blends toward the first in a loop and toward itself otherwise, which
            // keeps the index in range.
            size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
            auto f = static_cast<float>(v.position - static_cast<double>(i0));
            float sample = (s[i0] + (s[i1] - s[i0]) * f) * g;
            stereo[2 * i] += sample;
            stereo[2 * i + 1] += sample;
            v.position += v.pitch;
        }
    }
    // A soft knee instead of hard clipping when many sounds pile up.
    for (int i = 0; i < frames * 2; ++i) {
        float x = stereo[i];
        // Up to 0.8 samples pass unchanged; beyond that tanh squeezes the excess so the result
        // stays within 1. An input of 1.0 becomes about 0.95.
        stereo[i] = std::fabs(x) < 0.8f ? x : std::copysign(0.8f + 0.2f * std::tanh((std::fabs(x) - 0.8f) / 0.2f), x);
    }
}

}  // namespace vr::render
