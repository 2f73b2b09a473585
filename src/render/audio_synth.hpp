#pragma once
// The game's sounds, synthesised at start-up: no sound files ship with it.
#include <string_view>
#include <vector>

namespace vr::render {

constexpr int kSampleRate = 44100;

// Mono samples in -1..1 at kSampleRate.
struct Pcm {
    std::vector<float> samples;
    float seconds() const { return static_cast<float>(samples.size()) / kSampleRate; }
};

// The sound for a clip name, by the word in it: bell, camera (shutter,
// effect), click (button, tap), coin, crash (hit, bomb, explosion), clock
// (tick, time), checkpoint, jump (hop, ramp), ambience (ambient, wind,
// birds, background, music), skid (brake, tyre). Any other name gets a short
// tone pitched from the name.
Pcm synthesize(std::string_view clipName);

// The clips synthesised at start-up.
const std::vector<std::string_view>& standardClips();

}  // namespace vr::render
