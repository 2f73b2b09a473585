#include "platform/audio/synth.hpp"
#include "platform/runtime/math.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace vr::audio {

namespace synth {

float sine(float phase) {
    static const std::array<float, 4097> table = [] {
        std::array<float, 4097> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = std::sin(kTau * static_cast<float>(i) / 4096.0f);
        return t;
    }();
    if (phase < 0 || phase >= 1) phase -= std::floor(phase);
    float x = phase * 4096.0f;
    auto i = static_cast<size_t>(x);
    if (i >= 4096) i = 4095;
    float f = x - static_cast<float>(i);
    return table[i] + (table[i + 1] - table[i]) * f;
}

uint32_t hash(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace synth

namespace {

using synth::kTau;
using synth::Noise;

Pcm blank(float seconds) {
    Pcm p;
    p.samples.assign(static_cast<size_t>(seconds * kSampleRate), 0.0f);
    return p;
}

// Adds a decaying sine: partial of a struck or plucked sound.
void partial(Pcm& p, float start, float freq, float amp, float decay, float attack = 0.002f) {
    auto s0 = static_cast<size_t>(start * kSampleRate);
    const float dt = 1.0f / kSampleRate, fall = std::exp(-dt / decay), inc = freq * dt;
    float env = 1, phase = 0;
    for (size_t i = s0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i - s0) * dt;
        float rise = t < attack ? t / attack : 1.0f;
        if (env < 1e-4f && t > attack) break;
        p.samples[i] += amp * rise * env * synth::sine(phase);
        env *= fall;
        phase += inc;
        if (phase >= 1) phase -= 1;
    }
}

// Noise through a one-pole low-pass, shaped by a decay.
void noiseBurst(Pcm& p, float start, float length, float amp, float decay, float cutoff, uint32_t seed) {
    Noise n{seed | 1u};
    auto s0 = static_cast<size_t>(start * kSampleRate);
    auto s1 = std::min(p.samples.size(), s0 + static_cast<size_t>(length * kSampleRate));
    float a = 1 - std::exp(-kTau * cutoff / kSampleRate), lp = 0;
    const float fall = std::exp(-1.0f / (decay * kSampleRate));
    float env = 1;
    for (size_t i = s0; i < s1; ++i) {
        lp += a * (n.next() - lp);
        p.samples[i] += amp * lp * env;
        env *= fall;
    }
}

void sweep(Pcm& p, float start, float length, float f0, float f1, float amp) {
    auto s0 = static_cast<size_t>(start * kSampleRate);
    auto s1 = std::min(p.samples.size(), s0 + static_cast<size_t>(length * kSampleRate));
    double phase = 0;
    for (size_t i = s0; i < s1; ++i) {
        float t = static_cast<float>(i - s0) / (length * kSampleRate);
        float f = f0 + (f1 - f0) * t;
        phase += static_cast<double>(f) / kSampleRate;
        float env = synth::sine(0.5f * t);
        p.samples[i] += amp * env * synth::sine(static_cast<float>(phase - std::floor(phase)));
    }
}

void normalise(Pcm& p, float peak) {
    float m = 0;
    for (float s : p.samples) m = std::max(m, std::fabs(s));
    if (m > 0)
        for (float& s : p.samples) s *= peak / m;
}

// Crossfades the last `fade` seconds into the start, so the clip loops
// without a seam; the clip gets that much shorter.
void loopSeam(Pcm& p, float fade) {
    size_t len = p.samples.size(), n = std::min(len / 2, static_cast<size_t>(fade * kSampleRate));
    for (size_t i = 0; i < n; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(n);
        p.samples[i] = p.samples[i] * w + p.samples[len - n + i] * (1 - w);
    }
    p.samples.resize(len - n);
}

// ------------------------------------------------------------ the Parts' clips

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

// Four seconds of wind and birdsong that loop without a seam (the old
// all-purpose background; places have their own ambience streams).
Pcm ambience() {
    Pcm p = blank(4.0f);
    Noise n{51};
    float lp = 0;
    size_t len = p.samples.size();
    for (size_t i = 0; i < len; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(len);
        lp += 0.02f * (n.next() - lp);
        float slow = 0.5f + 0.5f * synth::sine(t * 2) * synth::sine(t);
        p.samples[i] = lp * (0.4f + 0.6f * slow);
    }
    for (float at : {0.6f, 0.75f, 1.9f, 2.05f, 2.2f, 3.1f}) sweep(p, at, 0.07f, 3200, 4200, 0.08f);
    loopSeam(p, 0.1f);
    normalise(p, 0.35f);
    return p;
}

Pcm skid() {
    Pcm p = blank(1.0f);
    Noise n{61};
    float lp = 0;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        lp += 0.3f * (n.next() - lp);
        p.samples[i] = lp * (0.7f + 0.3f * synth::sine(13 * static_cast<float>(i) / kSampleRate));
    }
    normalise(p, 0.35f);
    return p;
}

Pcm tone(std::string_view name) {
    uint32_t h = synth::hash(name);
    Pcm p = blank(0.25f);
    partial(p, 0, 400 + static_cast<float>(h % 800), 0.6f, 0.06f);
    normalise(p, 0.4f);
    return p;
}

// ------------------------------------------------------------ riding loops
// Each is made at the pitch of a moderate ride; the riding code sets the
// source's pitch and volume from the speed and cadence.

// Rubber on asphalt: low rumble with a faint grain of the tread.
Pcm tyreRoll() {
    Pcm p = blank(2.1f);
    Noise n{71};
    float lp1 = 0, lp2 = 0;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        lp1 += 0.05f * (n.next() - lp1);
        lp2 += 0.05f * (lp1 - lp2);
        float tread = 0.8f + 0.2f * synth::sine(t * 38.0f);
        p.samples[i] = lp2 * tread + 0.15f * lp1;
    }
    loopSeam(p, 0.1f);
    normalise(p, 0.5f);
    return p;
}

// The rear hub's pawls: a dry tick, twenty-four a second at this pitch.
Pcm freewheel() {
    Pcm p = blank(1.0f);
    for (int k = 0; k < 24; ++k) {
        float at = static_cast<float>(k) / 24.0f;
        // Every other tick a touch softer: two pawls never quite alike.
        float a = k % 2 ? 0.8f : 1.0f;
        partial(p, at, 3100, 0.5f * a, 0.0025f, 0.0002f);
        partial(p, at, 2100, 0.3f * a, 0.004f, 0.0002f);
        noiseBurst(p, at, 0.006f, 0.25f, 0.0015f, 9000, 80 + static_cast<uint32_t>(k));
    }
    normalise(p, 0.45f);
    return p;
}

// One turn of the crank: two soft pedal strokes over the chain's whirr.
Pcm chain() {
    Pcm p = blank(1.0f);
    for (float at : {0.0f, 0.5f}) {
        partial(p, at, 110, 0.35f, 0.06f, 0.01f);
        noiseBurst(p, at, 0.08f, 0.12f, 0.03f, 900, 91);
    }
    // Links over the teeth: a quiet rattle, forty a turn.
    for (int k = 0; k < 40; ++k) partial(p, static_cast<float>(k) / 40.0f, 1900, 0.06f, 0.003f, 0.0003f);
    normalise(p, 0.4f);
    return p;
}

// Air past the ears at speed: broad noise with a slow swirl.
Pcm windRush() {
    Pcm p = blank(3.1f);
    Noise n{101};
    float lp = 0, lp2 = 0;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        lp += 0.12f * (n.next() - lp);
        lp2 += 0.02f * (lp - lp2);
        float swirl = 0.75f + 0.25f * synth::sine(t * 0.66f) * synth::sine(t * 1.7f);
        p.samples[i] = (lp - lp2) * swirl;  // a band around a few hundred hertz
    }
    loopSeam(p, 0.1f);
    normalise(p, 0.45f);
    return p;
}

// A thump of the tyres and frame meeting the ground.
Pcm landing() {
    Pcm p = blank(0.4f);
    partial(p, 0, 62, 0.9f, 0.09f, 0.003f);
    partial(p, 0, 124, 0.3f, 0.05f, 0.003f);
    noiseBurst(p, 0, 0.12f, 0.5f, 0.03f, 700, 111);
    partial(p, 0.01f, 2400, 0.05f, 0.02f);  // a rattle of the frame
    normalise(p, 0.7f);
    return p;
}

// A car engine at a steady trot: a low buzz of harmonics and some intake
// noise, one second that loops.
Pcm engine() {
    Pcm p = blank(1.0f);
    Noise n{121};
    float lp = 0, lpOut = 0;
    const float f0 = 46.0f;  // whole cycles a second, so the loop has no seam
    for (size_t i = 0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float s = 0;
        for (int h = 1; h <= 6; ++h) s += synth::sine(f0 * static_cast<float>(h) * t) / static_cast<float>(h * h);
        lp += 0.08f * (n.next() - lp);
        float firing = 0.7f + 0.3f * synth::sine(f0 * 0.5f * t);
        lpOut += 0.3f * (s * firing + 0.3f * lp - lpOut);
        p.samples[i] = lpOut;
    }
    normalise(p, 0.5f);
    return p;
}

// Two-tone car horn: squarish tones through a soft filter.
Pcm horn() {
    Pcm p = blank(0.55f);
    float lp = 0;
    size_t len = p.samples.size();
    for (size_t i = 0; i < len; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float s = 0;
        for (float f : {415.0f, 523.0f})
            for (int h = 1; h <= 7; h += 2) s += synth::sine(f * static_cast<float>(h) * t) / static_cast<float>(h);
        float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (0.55f - t) / 0.06f);
        lp += 0.25f * (s * env - lp);
        p.samples[i] = lp;
    }
    normalise(p, 0.55f);
    return p;
}

// ------------------------------------------------------------ interface

// A soft, low press: the tip of a finger on glass.
Pcm press() {
    Pcm p = blank(0.09f);
    partial(p, 0, 660, 0.6f, 0.018f, 0.001f);
    partial(p, 0, 1320, 0.15f, 0.008f, 0.001f);
    normalise(p, 0.3f);
    return p;
}

// A round pop for each step of a count-up.
Pcm pop() {
    Pcm p = blank(0.1f);
    double phase = 0;
    for (size_t i = 0; i < p.samples.size(); ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float f = 700.0f + 900.0f * std::min(1.0f, t / 0.03f);
        phase += f / kSampleRate;
        float env = std::min(1.0f, t / 0.002f) * std::exp(-t / 0.025f);
        p.samples[i] = env * synth::sine(static_cast<float>(phase - std::floor(phase)));
    }
    normalise(p, 0.35f);
    return p;
}

// A rising major chord of bells for a finished level.
Pcm chime() {
    Pcm p = blank(2.2f);
    float notes[] = {783.99f, 987.77f, 1174.66f, 1567.98f};
    for (int i = 0; i < 4; ++i) {
        float at = 0.12f * static_cast<float>(i);
        partial(p, at, notes[i], 0.5f, 0.6f);
        partial(p, at, notes[i] * 2.0f, 0.15f, 0.25f);
        partial(p, at, notes[i] * 3.01f, 0.06f, 0.12f);
    }
    normalise(p, 0.55f);
    return p;
}

std::string lower(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

struct Recipe {
    float seconds;  // as the maker makes it
    Pcm (*make)();
};

const Recipe* exactRecipe(const std::string& n) {
    static const std::vector<std::pair<std::string_view, Recipe>> table{
        {"tyre roll", {2.0f, tyreRoll}}, {"freewheel", {1.0f, freewheel}}, {"chain", {1.0f, chain}},
        {"wind rush", {3.0f, windRush}}, {"landing", {0.4f, landing}},     {"engine", {1.0f, engine}},
        {"horn", {0.55f, horn}},         {"press", {0.09f, press}},        {"pop", {0.1f, pop}},
        {"chime", {2.2f, chime}},         {"impact", {1.0f, crash}},
    };
    for (const auto& [name, r] : table)
        if (n == name) return &r;
    return nullptr;
}

const Recipe& wordRecipe(const std::string& n) {
    static const std::vector<std::pair<std::vector<std::string_view>, Recipe>> table{
        {{"checkpoint", "check"}, {0.8f, checkpoint}},
        {{"bell"}, {1.4f, bell}},
        {{"camera", "shutter", "effect"}, {0.5f, camera}},
        {{"click", "button", "tap"}, {0.06f, click}},
        {{"coin"}, {0.45f, coin}},
        {{"crash", "hit", "bomb", "explo"}, {1.0f, crash}},
        {{"clock", "tick", "time"}, {0.6f, clockTick}},
        {{"jump", "hop", "ramp"}, {0.35f, jump}},
        {{"ambien", "wind", "bird", "background", "music"}, {3.9f, ambience}},
        {{"skid", "brake", "tyre", "tire"}, {1.0f, skid}},
    };
    for (const auto& [words, r] : table)
        for (auto w : words)
            if (n.find(w) != std::string::npos) return r;
    static const Recipe none{0.25f, nullptr};
    return none;
}

// "music meadow" -> "meadow"; empty when the name has no such prefix.
std::string_view after(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return {};
    return name.substr(prefix.size());
}

}  // namespace

const std::vector<std::string_view>& standardClips() {
    static const std::vector<std::string_view> names{
        "bell",  "camera",    "click", "coin",      "crash",   "clock",  "checkpoint", "jump", "ambience",
        "skid",  "tyre roll", "freewheel", "chain", "wind rush", "landing", "engine", "horn", "press",
        "pop",   "chime", "impact"};
    return names;
}

Pcm synthesize(std::string_view clipName) {
    std::string n = lower(clipName);
    if (const Recipe* r = exactRecipe(n)) return r->make();
    const Recipe& r = wordRecipe(n);
    return r.make ? r.make() : tone(clipName);
}

std::unique_ptr<Stream> openStream(std::string_view clipName) {
    std::string n = lower(clipName);
    if (auto place = after(n, "music "); !place.empty()) return openMusic(place);
    if (auto place = after(n, "ambience "); !place.empty()) return openAmbience(place);
    return nullptr;
}

bool isStream(std::string_view clipName) {
    std::string n = lower(clipName);
    if (auto place = after(n, "music "); !place.empty()) return musicSeconds(place) > 0;
    if (auto place = after(n, "ambience "); !place.empty()) return openAmbience(place) != nullptr;
    return false;
}

float clipSeconds(std::string_view clipName) {
    std::string n = lower(clipName);
    if (auto place = after(n, "music "); !place.empty())
        if (float s = musicSeconds(place); s > 0) return s;
    if (isStream(n)) return 60.0f;  // an ambience has no loop of its own
    if (const Recipe* r = exactRecipe(n)) return r->seconds;
    return wordRecipe(n).seconds;
}

}  // namespace vr::audio
