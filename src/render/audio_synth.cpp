/*
 * Builds sound effects as single-channel samples from arithmetic alone. synthesize() picks a
 * builder by words in the clip's name, and a builder fills a blank buffer with decaying sines,
 * filtered noise and sweeps. The helpers add to the buffer instead of overwriting it, so layers
 * can overlap and normalise() has to come last. Noise seeds are fixed, so a name gives the same
 * samples on every run.
 */
#include "render/audio_synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/runtime/math.hpp"
#include "render/texture_gen.hpp"

namespace vr::render {
namespace {

constexpr float kTau = 2 * kPi;

// An xorshift generator. The state must not be zero, because shifts and xors would then keep it at
// zero forever.
struct Noise {
    uint32_t state;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The low 24 bits, 0 to 16777215, over 8388607 give 0 to about 2, so the result spans -1
        // to 1.
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0x7fffff) - 1.0f;
    }
};

// The length set here is the limit for every layer: the helpers stop at the buffer's end, and a
// start beyond it adds nothing.
Pcm blank(float seconds) {
    Pcm p;
    p.samples.assign(static_cast<size_t>(seconds * kSampleRate), 0.0f);
    return p;
}

// Adds a decaying sine: partial of a struck or plucked sound.
void partial(Pcm& p, float start, float freq, float amp, float decay, float attack = 0.002f) {
    auto s0 = static_cast<size_t>(start * kSampleRate);
    for (size_t i = s0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i - s0) / kSampleRate;
        // The linear attack starts the sine from silence without a click; decay is the time in
        // which the level falls to 1/e, about 37%.
        float env = std::min(1.0f, t / attack) * std::exp(-t / decay);
        // The envelope is also tiny at the very start, so the attack must be over before a low
        // level may end the loop. With a decay of 0.01 s that happens after about 0.092 s.
        if (env < 1e-4f && t > attack) break;
        p.samples[i] += amp * env * std::sin(kTau * freq * t);
    }
}

// Noise through a one-pole low-pass, shaped by a decay.
void noiseBurst(Pcm& p, float start, float length, float amp, float decay, float cutoff, uint32_t seed) {
    // Setting the lowest bit rules out a zero state. An even seed therefore gives the same noise
    // as the odd one after it, such as 20 and 21.
    Noise n{seed | 1u};
    auto s0 = static_cast<size_t>(start * kSampleRate);
    auto s1 = std::min(p.samples.size(), s0 + static_cast<size_t>(length * kSampleRate));
    // The filter's step toward each new noise value: near 0 for a low, dull cutoff and nearer 1
    // for a bright one. A cutoff at a tenth of the sample rate gives about 0.47.
    float a = 1 - std::exp(-kTau * cutoff / kSampleRate), lp = 0;
    for (size_t i = s0; i < s1; ++i) {
        float t = static_cast<float>(i - s0) / kSampleRate;
        lp += a * (n.next() - lp);
        p.samples[i] += amp * lp * std::exp(-t / decay);
    }
}

void sweep(Pcm& p, float start, float length, float f0, float f1, float amp) {
    auto s0 = static_cast<size_t>(start * kSampleRate);
    auto s1 = std::min(p.samples.size(), s0 + static_cast<size_t>(length * kSampleRate));
    // Phase is summed sample by sample because the frequency changes. Using sin(kTau * f * time)
    // would overshoot: a sweep from 300 to 900 would end sounding at 1500.
    double phase = 0;
    for (size_t i = s0; i < s1; ++i) {
        float t = static_cast<float>(i - s0) / (length * kSampleRate);
        float f = f0 + (f1 - f0) * t;
        phase += kTau * f / kSampleRate;
        // Half a sine wave, zero at both ends, so a sweep starts and stops without a click.
        float env = std::sin(kPi * t);
        p.samples[i] += amp * env * static_cast<float>(std::sin(phase));
    }
}

void normalise(Pcm& p, float peak) {
    float m = 0;
    for (float s : p.samples) m = std::max(m, std::fabs(s));
    // A silent buffer has no peak to divide by and stays as it is.
    if (m > 0)
        for (float& s : p.samples) s *= peak / m;
}

bool has(const std::string& n, std::initializer_list<std::string_view> words) {
    for (auto w : words)
        if (n.find(w) != std::string::npos) return true;
    return false;
}

// Two strikes a quarter of a second apart, the second over the ringing first. The upper partials
// are not whole multiples of the base, which sounds metallic, and they fade sooner.
Pcm bell() {
    Pcm p = blank(1.4f);
    for (float f : {0.0f, 0.25f}) {
        partial(p, f, 1318.5f, 0.6f, 0.35f);
        partial(p, f, 1318.5f * 2.76f, 0.25f, 0.15f);
        partial(p, f, 1318.5f * 5.4f, 0.1f, 0.06f);
    }
    normalise(p, 0.7f);
    return p;
}

Pcm camera() {
    Pcm p = blank(0.5f);
    noiseBurst(p, 0.0f, 0.05f, 1.0f, 0.012f, 6000, 11);
    noiseBurst(p, 0.12f, 0.06f, 0.8f, 0.015f, 4000, 12);
    sweep(p, 0.18f, 0.3f, 300, 900, 0.25f);
    normalise(p, 0.6f);
    return p;
}

Pcm click() {
    Pcm p = blank(0.06f);
    partial(p, 0, 2200, 0.8f, 0.008f, 0.0005f);
    noiseBurst(p, 0, 0.01f, 0.4f, 0.003f, 8000, 21);
    normalise(p, 0.5f);
    return p;
}

// Two quick notes, the second a fourth higher, longer and brightened by its octave.
Pcm coin() {
    Pcm p = blank(0.45f);
    partial(p, 0, 987.8f, 0.6f, 0.05f);
    partial(p, 0.07f, 1318.5f, 0.7f, 0.18f);
    partial(p, 0.07f, 2637.0f, 0.15f, 0.08f);
    normalise(p, 0.55f);
    return p;
}

Pcm crash() {
    Pcm p = blank(1.0f);
    noiseBurst(p, 0, 1.0f, 1.0f, 0.25f, 1200, 31);
    noiseBurst(p, 0.02f, 0.4f, 0.6f, 0.08f, 5000, 32);
    partial(p, 0, 70, 0.8f, 0.2f);
    normalise(p, 0.8f);
    return p;
}

Pcm clockTick() {
    Pcm p = blank(0.6f);
    partial(p, 0, 3000, 0.6f, 0.01f, 0.0005f);
    partial(p, 0.3f, 2500, 0.6f, 0.01f, 0.0005f);
    partial(p, 0.05f, 1567.98f, 0.3f, 0.12f);
    normalise(p, 0.5f);
    return p;
}

Pcm checkpoint() {
    Pcm p = blank(0.8f);
    // A rising C major chord; the notes start 0.09 s apart, the last at 0.27 s, and ring into each
    // other.
    float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) partial(p, 0.09f * static_cast<float>(i), notes[i], 0.5f, 0.2f);
    normalise(p, 0.6f);
    return p;
}

Pcm jump() {
    Pcm p = blank(0.35f);
    sweep(p, 0, 0.3f, 250, 700, 0.7f);
    noiseBurst(p, 0, 0.08f, 0.3f, 0.03f, 2000, 41);
    normalise(p, 0.55f);
    return p;
}

// Four seconds of wind and birdsong that loop without a seam.
Pcm ambience() {
    Pcm p = blank(4.0f);
    Noise n{51};
    float lp = 0, slow = 0;
    size_t len = p.samples.size();
    for (size_t i = 0; i < len; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(len);
        lp += 0.02f * (n.next() - lp);
        // The product of the sines lies within -1 and 1, so slow stays in 0 to 1 and the wind
        // swells between 0.4 and 1 of its level.
        slow = 0.5f + 0.5f * std::sin(kTau * t * 2) * std::sin(kTau * t);
        p.samples[i] = lp * (0.4f + 0.6f * slow);
    }
    // A few chirps, kept clear of the loop point.
    for (float at : {0.6f, 0.75f, 1.9f, 2.05f, 2.2f, 3.1f}) sweep(p, at, 0.07f, 3200, 4200, 0.08f);
    // Crossfade the ends so the loop is seamless.
    size_t fade = kSampleRate / 10;
    // At i = 0 the head is wholly the sample at len - fade, the one that follows the last sample
    // kept, so the jump back to the start is continuous. The head's own sound then takes over by
    // the end of the fade.
    for (size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        float a = p.samples[i], b = p.samples[len - fade + i];
        p.samples[i] = a * w + b * (1 - w);
    }
    // The tail now lives in the head and would be heard twice if kept; 3.9 s remain.
    p.samples.resize(len - fade);
    normalise(p, 0.35f);
    return p;
}

Pcm skid() {
    Pcm p = blank(1.0f);
    Noise n{61};
    float lp = 0;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        lp += 0.3f * (n.next() - lp);
        // A 13 Hz flutter moves the level between 0.4 and 1. It makes 13 whole cycles in the
        // one-second buffer, so it meets itself when looped.
        p.samples[i] = lp * (0.7f + 0.3f * std::sin(kTau * 13 * static_cast<float>(i) / kSampleRate));
    }
    normalise(p, 0.35f);
    return p;
}

Pcm tone(std::string_view name) {
    uint32_t h = nameHash(name);
    Pcm p = blank(0.25f);
    // The hash picks a pitch from 400 to 1199 Hz: 1234 % 800 = 434 gives 834 Hz. Unrecognised
    // names thus tend to sound different from one another.
    partial(p, 0, 400 + static_cast<float>(h % 800), 0.6f, 0.06f);
    normalise(p, 0.4f);
    return p;
}

}  // namespace

const std::vector<std::string_view>& standardClips() {
    static const std::vector<std::string_view> names{"bell", "camera", "click", "coin", "crash",
                                                     "clock", "checkpoint", "jump", "ambience"};
    return names;
}

Pcm synthesize(std::string_view clipName) {
    std::string n(clipName);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The first match wins and words match anywhere in the name, so the order matters:
    // "Button_Coin" gives a click and "brake_hit" a crash.
    if (has(n, {"checkpoint", "check"})) return checkpoint();
    if (has(n, {"bell"})) return bell();
    if (has(n, {"camera", "shutter", "effect"})) return camera();
    if (has(n, {"click", "button", "tap"})) return click();
    if (has(n, {"coin"})) return coin();
    if (has(n, {"crash", "hit", "bomb", "explo"})) return crash();
    if (has(n, {"clock", "tick", "time"})) return clockTick();
    if (has(n, {"jump", "hop", "ramp"})) return jump();
    if (has(n, {"ambien", "wind", "bird", "background", "music"})) return ambience();
    if (has(n, {"skid", "brake", "tyre", "tire"})) return skid();
    return tone(clipName);
}

}  // namespace vr::render
