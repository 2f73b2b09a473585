/*
 * Turns play requests into voices and sums them into interleaved stereo. play() gives a voice
 * either a cached clip or an open stream, update() copies the source's present settings into it,
 * and mix() renders in blocks, ramping gains, lowering music under effects and limiting the sum.
 * One mutex guards the voices, listener state, duck level and capture buffer. Mixing reads only
 * values stored in the voice, not the source, so a changed volume is heard only after update() has
 * run.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vr::audio {
namespace {

constexpr int kBlock = 512;  // frames mixed at a time
// Ducking: down in 30 ms when an effect starts, back up over 0.6 s.
const float kDuckAttack = 1 - std::exp(-1.0f / (0.03f * kSampleRate));
const float kDuckRelease = 1 - std::exp(-1.0f / (0.6f * kSampleRate));

// Playback only runs forward: -2 becomes 2 and 20 becomes 8, while 0, NaN and infinity become 1,
// so a voice's position always advances.
float sanePitch(float p) { return std::fabs(p) > 1e-3f && std::isfinite(p) ? std::min(std::fabs(p), 8.0f) : 1.0f; }

}  // namespace

Mixer::Mixer() {
    voices_.reserve(kMaxVoices);
    scratch_.resize(kBlock * 2);
}

std::shared_ptr<const Pcm> Mixer::pcm(const std::string& clipName) {
    auto it = clips_.find(clipName);
    if (it != clips_.end()) return it->second;
    auto p = std::make_shared<const Pcm>(synthesize(clipName));
    clips_.emplace(clipName, p);
    return p;
}

double Mixer::preload() {
    auto t0 = std::chrono::steady_clock::now();
    for (std::string_view name : standardClips()) pcm(std::string(name));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

float Mixer::targetGain(const AudioSource& s, float scale, bool oneShot) {
    if (s.mute) return 0.0f;
    float base = oneShot ? s.volume * scale : s.volume;
    return std::isfinite(base) ? std::clamp(base, 0.0f, 1.0f) : 0.0f;
}

void Mixer::play(const AudioSource& src, const AudioClip& c, float volume, bool loop, bool oneShot) {
    Voice v;
    v.source = const_cast<AudioSource*>(&src);
    if (isStream(c.name)) v.stream = openStream(c.name);
    // Also the fallback when a stream name could not be opened, so a voice always has one of the
    // two.
    if (!v.stream) v.pcm = pcm(c.name);
    v.pitch = sanePitch(src.pitch);
    // A one-shot keeps its ratio to the source's volume: played at 0.25 on a source at 0.5 it
    // stores 0.5, and raising the source to 1 later gives a gain of 0.5.
    v.scale = src.volume > 1e-6f ? volume / src.volume : 0.0f;
    // Setting both makes the first block start at the right gain instead of ramping from the
    // default 1.
    v.gain = v.applied = targetGain(src, v.scale, oneShot);
    v.pan = std::isfinite(src.panStereo) ? std::clamp(src.panStereo, -1.0f, 1.0f) : 0.0f;
    v.group = src.group;
    v.loop = loop;
    v.oneShot = oneShot;
    v.ignorePause = src.ignoreListenerPause;
    // Taken only now, so that synthesising a clip or opening a stream above does not hold up
    // mix().
    std::lock_guard lock(mutex_);
    // play() restarts a source's clip; one-shots add to whatever plays.
    if (!oneShot) std::erase_if(voices_, [&](const Voice& o) { return !o.oneShot && o.source.get() == &src; });
    if (voices_.size() >= kMaxVoices) {
        // Drop the oldest one-shot (or else the oldest voice) to make room.
        auto it = std::find_if(voices_.begin(), voices_.end(), [](const Voice& o) { return o.oneShot; });
        // Voices are appended and erased in order, so the first match is the oldest.
        voices_.erase(it != voices_.end() ? it : voices_.begin());
    }
    voices_.push_back(std::move(v));
}

void Mixer::stop(const AudioSource& src) {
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
        AudioSource* s = v.source.get();
        if (!s || !s->isActiveAndEnabled()) {
            v.done = true;
            continue;
        }
        // Only the target moves here; applied stays, and the next block ramps from it.
        v.gain = targetGain(*s, v.scale, v.oneShot);
        v.pitch = sanePitch(s->pitch);
        v.pan = std::isfinite(s->panStereo) ? std::clamp(s->panStereo, -1.0f, 1.0f) : 0.0f;
        if (!v.oneShot) v.loop = s->loop;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

size_t Mixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

float Mixer::musicDuck() const {
    std::lock_guard lock(mutex_);
    return duck_;
}

void Mixer::setCapture(bool on) {
    std::lock_guard lock(mutex_);
    capture_ = on;
    if (!on) captured_.clear();
}

void Mixer::takeCaptured(std::vector<float>& out) {
    std::lock_guard lock(mutex_);
    out.clear();
    // The caller's emptied buffer becomes the next capture buffer, so no samples are copied under
    // the lock and its capacity is reused.
    out.swap(captured_);
}

// Adds one voice's block to `stereo`, its gain ramping from the last block's
// to the current target so volume changes never click.
void Mixer::mixVoice(Voice& v, float* stereo, int frames, float listener0, float listener1, float duck0,
                     float duck1) {
    float g0 = v.applied * listener0, g1 = v.gain * listener1;
    if (v.group == MixGroup::Music) g0 *= duck0, g1 *= duck1;
    v.applied = v.gain;
    float step = (g1 - g0) / static_cast<float>(frames);
    if (v.stream) {
        // A stream renders stereo itself; ramp by rendering at the mean and
        // correcting, which is exact for the constant case and inaudible else.
        std::fill(scratch_.begin(), scratch_.begin() + frames * 2, 0.0f);
        // Rendered at unit gain because the ramp and pan are applied below. The scratch is cleared
        // first since a stream may add to what is there, as the music does.
        v.stream->render(scratch_.data(), frames, 1.0f);
        // Balance rather than the clips' pan law: the near side stays at 1 and only the far side
        // falls, so pan 0.5 gives left 0.71 and right 1.
        float l = std::sqrt(std::min(1.0f, 1 - v.pan)), r = std::sqrt(std::min(1.0f, 1 + v.pan));
        for (int i = 0; i < frames; ++i) {
            float g = g0 + step * static_cast<float>(i);
            stereo[2 * i] += scratch_[static_cast<size_t>(2 * i)] * g * l;
            stereo[2 * i + 1] += scratch_[static_cast<size_t>(2 * i + 1)] * g * r;
        }
        return;
    }
    const std::vector<float>& s = v.pcm->samples;
    if (s.empty()) {
        v.done = true;
        return;
    }
    // Equal power, centre at 1/sqrt(2) a side, scaled so the centre is 1.
    float angle = (v.pan + 1) * 0.25f * kPi;
    float l = std::cos(angle) * 1.41421356f, r = std::sin(angle) * 1.41421356f;
    auto n = static_cast<double>(s.size());
    for (int i = 0; i < frames; ++i) {
        if (v.position >= n) {
            if (!v.loop) {
                v.done = true;
                break;
            }
            // Keeps the fraction, so a loop stays in step at any pitch: position 103.5 in a
            // 100-sample clip becomes 3.5. The remainder also copes with a clip shorter than one
            // pitch step.
            v.position = std::fmod(v.position, n);
        }
        auto i0 = static_cast<size_t>(v.position);
        // The last sample blends into the first when looping, and otherwise into itself, which
        // avoids reading past the end.
        size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
        auto f = static_cast<float>(v.position - static_cast<double>(i0));
        float x = (s[i0] + (s[i1] - s[i0]) * f) * (g0 + step * static_cast<float>(i));
        stereo[2 * i] += x * l;
        stereo[2 * i + 1] += x * r;
        v.position += v.pitch;
    }
}

void Mixer::mix(float* stereo, int frames) {
    std::fill(stereo, stereo + static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    std::lock_guard lock(mutex_);
    // The scratch buffer holds one block, so longer requests are split: 1200 frames become 512,
    // 512 and 176.
    for (int at = 0; at < frames; at += kBlock) {
        int n = std::min(kBlock, frames - at);
        float* out = stereo + 2 * at;
        // The listener's volume glides over the block, like the sources'.
        float listener0 = listenerApplied_, listener1 = listenerVolume_;
        listenerApplied_ = listenerVolume_;
        bool effects = false;
        for (const Voice& v : voices_)
            effects = effects || (!v.done && v.group == MixGroup::Effects && v.gain > 0 && (!paused_ || v.ignorePause));
        float duck0 = duck_;
        float k = effects ? kDuckAttack : kDuckRelease;
        float target = effects ? kDuckedMusic : 1.0f;
        // Closed form of n one-sample smoothing steps, so the speed does not depend on block size.
        // After 30 ms of effects from 1, the duck is about 0.4 + 0.6 * 0.37 = 0.62.
        duck_ = target + (duck_ - target) * std::pow(1 - k, static_cast<float>(n));
        for (Voice& v : voices_) {
            if (v.done) continue;
            if (paused_ && !v.ignorePause) continue;  // a paused listener holds the voice where it is
            mixVoice(v, out, n, listener0, listener1, duck0, duck_);
        }
    }
    // A soft knee instead of hard clipping when many sounds pile up.
    for (int i = 0; i < frames * 2; ++i) {
        float x = stereo[i];
        if (!std::isfinite(x)) x = 0;
        // Continuous at 0.8 and bounded by 1: an input of 1.0 comes out near 0.95.
        stereo[i] = std::fabs(x) < 0.8f ? x : std::copysign(0.8f + 0.2f * std::tanh((std::fabs(x) - 0.8f) / 0.2f), x);
    }
    if (capture_) captured_.insert(captured_.end(), stereo, stereo + static_cast<size_t>(std::max(frames, 0)) * 2);
}

}  // namespace vr::audio
