#pragma once
// What a listener would notice in a stretch of sound, measured: loudness,
// clipping, and whether it repeats itself like a loop stuck on a short
// buffer. Shared by the audio tests.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vr::audio::signal {

// Left and right averaged, from interleaved stereo.
inline std::vector<float> mono(const std::vector<float>& stereo) {
    std::vector<float> m(stereo.size() / 2);
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return m;
}

inline float rms(const std::vector<float>& x, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
    to = std::min(to, x.size());
    if (from >= to) return 0;
    double s = 0;
    for (size_t i = from; i < to; ++i) s += static_cast<double>(x[i]) * x[i];
    return static_cast<float>(std::sqrt(s / static_cast<double>(to - from)));
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Share of samples at or over `level`.
inline double over(const std::vector<float>& x, float level) {
    if (x.empty()) return 0;
    return static_cast<double>(std::count_if(x.begin(), x.end(), [&](float v) { return std::fabs(v) >= level; })) /
           static_cast<double>(x.size());
}

// Loudness of each window of `window` samples.
inline std::vector<float> windows(const std::vector<float>& x, size_t window) {
    std::vector<float> out;
    for (size_t at = 0; at + window <= x.size(); at += window) out.push_back(rms(x, at, at + window));
    return out;
}

// The shortest lag (in samples, 32..maxLag) at which the `length` samples
// from `at` already occurred exactly (within `tolerance`), or 0 when they
// never did: a loop stuck on a buffer repeats itself at its length.
inline size_t repeatLag(const std::vector<float>& x, size_t at, size_t length, size_t maxLag, float tolerance) {
    if (at + length > x.size()) return 0;
    for (size_t lag = 32; lag <= maxLag && lag <= at; ++lag) {
        size_t i = 0;
        while (i < length && std::fabs(x[at + i] - x[at + i - lag]) <= tolerance) ++i;
        if (i == length) return lag;
    }
    return 0;
}

}  // namespace vr::audio::signal
