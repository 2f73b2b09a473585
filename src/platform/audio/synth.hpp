#pragma once
// The game's sounds, made by its own code: no sound files ship with it.
// Short clips are synthesised once into samples; music and ambience are
// streams, generated as they play, so they never repeat within their loop
// and cost nothing at start-up.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vr::audio {

constexpr int kSampleRate = 44100;

// Mono samples in -1..1 at kSampleRate.
struct Pcm {
    std::vector<float> samples;
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// A sound generated while it plays.
class Stream {
public:
    virtual ~Stream() = default;
    // Adds `frames` interleaved stereo frames, scaled by `gain`.
    virtual void render(float* stereo, int frames, float gain) = 0;
};

// The sound for a clip name. Exact names first: the riding loops ("tyre
// roll", "freewheel", "chain", "wind rush", "skid", "engine"), one-shots
// ("landing", "horn", "press", "pop", "chime"), the music loops ("music
// menu", "music meadow", "music city", "music desert", "music night",
// "music bonus", "music endless") and the ambiences ("ambience meadow",
// "ambience city", "ambience desert", "ambience night"). Any other name goes
// by the word in it: bell, camera (shutter, effect), click (button, tap),
// coin, crash (hit, bomb, explosion), clock (tick, time), checkpoint, jump
// (hop, ramp), ambience (ambient, wind, birds, background), skid (brake,
// tyre); a name with none of them gets a short tone pitched from the name.
Pcm synthesize(std::string_view clipName);
// A stream for the music and ambience names, null for every other name.
std::unique_ptr<Stream> openStream(std::string_view clipName);
bool isStream(std::string_view clipName);
// How long the sound of that name lasts (a stream: its loop), known
// without making it.
float clipSeconds(std::string_view clipName);

// The clips synthesised at start-up.
const std::vector<std::string_view>& standardClips();

// Small pieces the synthesisers share.
namespace synth {
constexpr float kTau = 6.28318530717958647692f;
struct Noise {
    uint32_t state;
    float next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state & 0xffffff) / static_cast<float>(0x7fffff) - 1.0f;
    }
    float uniform() { return 0.5f * (next() + 1.0f); }  // 0..1
};
// sin(2 pi x) for a phase x in 0..1, from a table.
float sine(float phase);
uint32_t hash(std::string_view s);
}  // namespace synth

// Defined by the music and ambience synthesisers.
std::unique_ptr<Stream> openMusic(std::string_view place);     // null for an unknown place
std::unique_ptr<Stream> openAmbience(std::string_view place);  // null for an unknown place
float musicSeconds(std::string_view place);                    // the loop, 0 for an unknown place

}  // namespace vr::audio
