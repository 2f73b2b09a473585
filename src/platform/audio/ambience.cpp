// The places' ambiences, generated as they play from seeded chance: birds
// over a breeze in the meadow, a murmur with distant cars in the city, gusts
// in the desert, crickets at night. Nothing loops, so nothing repeats.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/synth.hpp"
#include "platform/runtime/math.hpp"

namespace vr::audio {
namespace {

using synth::Noise;
// Seconds per sample: multiplied by a rate in Hz it gives the turns a phase moves in one sample.
constexpr float kDt = 1.0f / kSampleRate;

// Slowly wandering noise: a low-passed, low-passed random walk.
struct Breeze {
    Noise n;
    float lp = 0, lp2 = 0, swell = 0, swellTarget = 0.5f;
    int64_t untilNext = 0;
    float cutoff;  // one-pole coefficient
    float next() {
        // The counter starts at zero, so the first call already picks a target. A uniform() of 0.5
        // gives a target of 0.625, held for 3 seconds.
        if (--untilNext <= 0) {
            swellTarget = 0.25f + 0.75f * n.uniform();
            untilNext = static_cast<int64_t>((1.5f + 3.0f * n.uniform()) * kSampleRate);
        }
        // Closes 1/50000 of the gap per sample, so a new target is approached as a glide and the
        // level has no step that would click.
        swell += 0.00002f * (swellTarget - swell);
        lp += cutoff * (n.next() - lp);
        lp2 += cutoff * (lp - lp2);
        return lp2 * swell;
    }
};

// A short tonal event: a chirp, a cricket's pulse train or a horn.
struct Call {
    // Counted down by next() before age moves, so calls queued together can sound one after
    // another.
    int64_t delay = 0;  // samples before it starts
    // The length must be above zero once the call plays, because next() divides by it.
    int64_t age = 0, length = 0;
    float f0 = 0, f1 = 0;   // frequency from, to
    float amp = 0;
    float warble = 0;       // frequency wobble depth, Hz
    float warbleRate = 0;
    float pulseRate = 0;    // > 0: on-off pulses at this rate
    float pan = 0;
    float phase = 0;
    bool done() const { return age >= length; }
    float next() {
        if (delay > 0) {
            --delay;
            return 0;
        }
        // Runs from 0 to 1 over the call and drives both the pitch glide and the envelope.
        float t = static_cast<float>(age) / static_cast<float>(length);
        float f = f0 + (f1 - f0) * t + warble * synth::sine(static_cast<float>(age) * kDt * warbleRate);
        phase += f * kDt;
        phase -= std::floor(phase);
        // Half a turn of sine is zero at both ends and full in the middle, so a call neither
        // starts nor stops with a click.
        float env = synth::sine(0.5f * t);
        // The first half of each pulse is a sine hump, the second half silence. At 32 pulses a
        // second, 1/128 s in gives x = 0.25, the peak; 3/128 s gives 0.75, which is silent.
        if (pulseRate > 0) {
            float p = static_cast<float>(age) * kDt * pulseRate;
            float x = p - std::floor(p);
            env *= x < 0.5f ? synth::sine(x) : 0.0f;
        }
        ++age;
        return amp * env * synth::sine(phase);
    }
};

// Lays a continuous bed of two breezes under a list of short calls. render() counts down to the
// next event(), which appends calls and sets the counter again, while the calls already listed are
// mixed sample by sample.
class AmbienceStream : public Stream {
public:
    enum class Kind { Meadow, City, Desert, Night };
    explicit AmbienceStream(Kind k) : kind_(k) {
        // The seed depends on the kind alone: 977 for Meadow, 1108 for City, 1239 for Desert and
        // 1370 for Night.
        uint32_t seed = 977u + static_cast<uint32_t>(k) * 131u;
        rnd_ = Noise{seed};
        float cutoff = k == Kind::City ? 0.01f : k == Kind::Desert ? 0.03f : 0.015f;
        // The values go by position, so the order of Breeze's fields matters here. Left and right
        // get different seeds (2932 and 4888 in the meadow), which keeps the two channels from
        // being the same noise.
        breezeL_ = Breeze{Noise{seed * 3 + 1}, 0, 0, 0.5f, 0.5f, 0, cutoff};
        breezeR_ = Breeze{Noise{seed * 5 + 3}, 0, 0, 0.5f, 0.5f, 0, cutoff};
        // Room taken up front lets event() append during render() without allocating while the
        // list stays this short.
        calls_.reserve(32);
        untilEvent_ = kSampleRate / 2;
    }

    // Adds to the interleaved buffer instead of overwriting it, so the caller must have put
    // silence or other sound there first.
    void render(float* stereo, int frames, float gain) override {
        for (int i = 0; i < frames; ++i) {
            if (--untilEvent_ <= 0) event();
            float l = 0, r = 0;
            bed(l, r);
            for (Call& c : calls_) {
                // Equal-power panning: the squares of the two gains add up to 1, so loudness holds
                // across the field. A pan of -0.6 gives 0.894 left and 0.447 right; pan must stay
                // within -1..1.
                float s = c.next();
                l += s * std::sqrt(0.5f * (1 - c.pan));
                r += s * std::sqrt(0.5f * (1 + c.pan));
            }
            stereo[2 * i] += l * gain;
            stereo[2 * i + 1] += r * gain;
            // Sweeping once in 64 frames spares the cost of searching the list for every sample.
            if ((i & 63) == 0) std::erase_if(calls_, [](const Call& c) { return c.done(); });
        }
    }

private:
    void bed(float& l, float& r) {
        float a = breezeL_.next(), b = breezeR_.next();
        switch (kind_) {
            case Kind::Meadow: l += 0.6f * a; r += 0.6f * b; break;
            case Kind::City: {
                // Low traffic murmur plus a band of voices and engines.
                bandL_ += 0.08f * (a * 3.0f - bandL_);
                bandR_ += 0.08f * (b * 3.0f - bandR_);
                l += 0.9f * a + 0.15f * bandL_;
                r += 0.9f * b + 0.15f * bandR_;
                break;
            }
            case Kind::Desert: {
                // Gusts: wind through a resonance that wanders.
                gustPhase_ += kDt * 0.05f;
                // The two slow sines keep the centre between 350 and 800 Hz; at phase 0 it is 350
                // + 450 * 0.5 * 0.6 = 485 Hz.
                float centre = 350.0f + 450.0f * (0.5f + 0.5f * synth::sine(gustPhase_)) *
                                            (0.6f + 0.4f * synth::sine(gustPhase_ * 2.3f));
                // A state-variable filter whose lowD_ and bandD_ carry over between samples. The
                // order counts: low takes the previous band, high the new low, and band the new
                // high.
                float f = 2.0f * std::sin(kPi * centre * kDt);
                // The damping: a smaller value makes the resonance narrower and lets it ring
                // longer.
                const float q = 0.18f;
                float in = (a + b) * 2.5f;
                lowD_ += f * bandD_;
                float high = in - lowD_ - q * bandD_;
                bandD_ += f * high;
                // Loudness swings between 0.4 and 1.0, at 3.1 times the pace of the main wander,
                // so level and pitch do not move in step.
                float gust = 0.4f + 0.6f * (0.5f + 0.5f * synth::sine(gustPhase_ * 3.1f));
                l += (0.5f * a + 0.35f * bandD_) * gust;
                r += (0.5f * b + 0.35f * bandD_) * gust;
                break;
            }
            case Kind::Night: l += 0.25f * a; r += 0.25f * b; break;
        }
    }

    // The next thing heard, and when the one after comes.
    void event() {
        // Each branch below must set untilEvent_ again; otherwise render() would call event() on
        // every following sample.
        float u = rnd_.uniform(), pan = rnd_.next() * 0.8f;
        switch (kind_) {
            case Kind::Meadow: {
                // A bird: a few quick chirps, sometimes answered.
                int chirps = 2 + static_cast<int>(u * 4);
                // Shared by the whole run, so its chirps vary by up to a tenth around one pitch
                // and sound like one bird.
                float base = 2600.0f + 2200.0f * rnd_.uniform();
                int64_t at = 0;
                for (int k = 0; k < chirps; ++k) {
                    Call c;
                    c.length = static_cast<int64_t>((0.04f + 0.05f * rnd_.uniform()) * kSampleRate);
                    c.f0 = base * (0.9f + 0.2f * rnd_.uniform());
                    // An even chance of rising or falling: from 3000 Hz the chirp ends at 3750 or
                    // 2400 Hz.
                    c.f1 = c.f0 * (rnd_.uniform() < 0.5f ? 1.25f : 0.8f);
                    c.warble = 120.0f;
                    c.warbleRate = 35.0f;
                    c.amp = 0.05f;
                    c.pan = pan;
                    c.delay = at;
                    // The next chirp waits for this one plus a gap of 0.03 s. Chirps of 0.06 and
                    // 0.05 s put the first three starts at 0, 0.09 and 0.17 s.
                    at += c.length + static_cast<int64_t>(0.03f * kSampleRate);
                    calls_.push_back(c);
                }
                // Counted from now, not from the last chirp's end; five chirps of at most 0.09 s
                // are over before the shortest wait of 0.8 s.
                untilEvent_ = static_cast<int64_t>((0.8f + 2.4f * rnd_.uniform()) * kSampleRate);
                break;
            }
            case Kind::City: {
                if (u < 0.85f) {
                    // A car passing a street away: a soft swell of engine.
                    Call c;
                    // Lasts at least 2.5 s while the next event may come after 1.5 s, so passing
                    // cars can overlap.
                    c.length = static_cast<int64_t>((2.5f + 2.0f * rnd_.uniform()) * kSampleRate);
                    c.f0 = 70.0f + 30.0f * rnd_.uniform();
                    c.f1 = c.f0 * 0.85f;  // falls as it goes away
                    c.warble = 6.0f;
                    c.warbleRate = 11.0f;
                    c.amp = 0.06f;
                    c.pan = pan;
                    calls_.push_back(c);
                } else {
                    Call c;  // a far horn
                    c.length = static_cast<int64_t>(0.35f * kSampleRate);
                    // Equal ends and no warble hold the horn on one steady note.
                    c.f0 = c.f1 = 440.0f + 80.0f * rnd_.uniform();
                    c.amp = 0.012f;
                    c.pan = pan;
                    calls_.push_back(c);
                }
                untilEvent_ = static_cast<int64_t>((1.5f + 3.5f * rnd_.uniform()) * kSampleRate);
                break;
            }
            case Kind::Desert: {
                // Sand in the air: a faint high hiss of a gust front.
                Call c;
                c.length = static_cast<int64_t>((1.0f + 1.5f * rnd_.uniform()) * kSampleRate);
                c.f0 = 900.0f + 400.0f * rnd_.uniform();
                c.f1 = c.f0 * 0.7f;
                c.warble = 40.0f;
                c.warbleRate = 3.0f;
                c.amp = 0.006f;
                c.pan = pan;
                calls_.push_back(c);
                // The wait is at least 3 s and a hiss lasts at most 2.5 s, so one has faded before
                // the next begins.
                untilEvent_ = static_cast<int64_t>((3.0f + 4.0f * rnd_.uniform()) * kSampleRate);
                break;
            }
            case Kind::Night: {
                // A cricket's chirp: a short train of pulses; three crickets
                // keep their own pitch and place.
                int who = static_cast<int>(u * 2.999f);
                // Indexed by who; the factor 2.999 instead of 3 keeps the index at 2 even for a u
                // of exactly 1, and a u of 0.5 gives 1.
                static constexpr float kPitch[3] = {4300.0f, 4700.0f, 5100.0f};
                static constexpr float kPan[3] = {-0.6f, 0.1f, 0.7f};
                Call c;
                c.length = static_cast<int64_t>((0.1f + 0.05f * rnd_.uniform()) * kSampleRate);
                c.f0 = c.f1 = kPitch[who];
                c.pulseRate = 32.0f;
                c.amp = who == 1 ? 0.06f : 0.04f;
                c.pan = kPan[who];
                calls_.push_back(c);
                untilEvent_ = static_cast<int64_t>((0.12f + 0.35f * rnd_.uniform()) * kSampleRate);
                break;
            }
        }
        // Calls are appended at the back, so the front one is the oldest. One goes per event,
        // which limits the work render() does per sample.
        if (calls_.size() > 24) calls_.erase(calls_.begin());
    }

    Kind kind_;
    // These starting values only fill the members until the constructor, which knows the kind,
    // assigns the real seeds and cutoffs.
    Noise rnd_{1};
    Breeze breezeL_{Noise{1}, 0, 0, 0, 0, 0, 0.01f}, breezeR_{Noise{2}, 0, 0, 0, 0, 0, 0.01f};
    std::vector<Call> calls_;
    int64_t untilEvent_ = 0;
    float bandL_ = 0, bandR_ = 0;
    float gustPhase_ = 0, lowD_ = 0, bandD_ = 0;
};

}  // namespace

// Names must match exactly; any other place gives null, which the caller has to check for.
std::unique_ptr<Stream> openAmbience(std::string_view place) {
    using K = AmbienceStream::Kind;
    if (place == "meadow") return std::make_unique<AmbienceStream>(K::Meadow);
    if (place == "city") return std::make_unique<AmbienceStream>(K::City);
    if (place == "desert") return std::make_unique<AmbienceStream>(K::Desert);
    if (place == "night") return std::make_unique<AmbienceStream>(K::Night);
    return nullptr;
}

}  // namespace vr::audio
