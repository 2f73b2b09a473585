// The music: one calm loop per place, composed here as a little score
// (key, tempo, chords, textures) from which the notes are drawn once, then
// played by a handful of soft instruments as the stream is pulled. A loop is
// 32 bars, over a minute at every tempo, with four eight-bar sections whose
// melodies differ, so nothing repeats before the loop does.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/synth.hpp"

namespace vr::audio {
namespace {

using synth::Noise;

enum class Instrument { Pad, Keys, Bass, Lead, Mallet, Shaker };

struct Texture {
    bool pad = true;
    int arpDensity = 2;  // 0 none, 1 quarter notes, 2 eighths
    int bassStyle = 0;   // 0 half notes, 1 root-fifth, 2 drone
    bool shaker = false;
    Instrument lead = Instrument::Lead;
    float leadRest = 0.35f;  // chance of a rest on a melody step
};

struct Score {
    std::string_view place;
    float bpm;
    int tonic;                  // MIDI note of the key's tonic, middle octave
    std::array<int, 7> scale;   // semitones of the mode
    std::array<int, 16> chords; // scale degree of each two-bar chord
    Texture texture;
    uint32_t seed;
};

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kLydian{0, 2, 4, 6, 7, 9, 11};
constexpr std::array<int, 7> kMixolydian{0, 2, 4, 5, 7, 9, 10};
constexpr std::array<int, 7> kDorian{0, 2, 3, 5, 7, 9, 10};
constexpr std::array<int, 7> kAeolian{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<int, 7> kPhrygianDominant{0, 1, 4, 5, 7, 8, 10};

const std::vector<Score>& scores() {
    static const std::vector<Score> s{
        // Unhurried and open, for choosing a ride.
        {"menu", 76, 60, kMajor, {0, 4, 5, 3, 0, 4, 3, 4, 5, 3, 0, 4, 5, 3, 4, 0},
         {true, 1, 0, false, Instrument::Mallet, 0.45f}, 11},
        // Bright fields: lydian lift, rolling eighths.
        {"meadow", 88, 55, kLydian, {0, 3, 5, 4, 0, 2, 3, 4, 5, 3, 0, 4, 1, 4, 3, 0},
         {true, 2, 1, false, Instrument::Lead, 0.35f}, 23},
        // Streets: dorian, a steady shaker.
        {"city", 92, 62, kDorian, {0, 3, 0, 6, 0, 3, 4, 6, 2, 3, 0, 6, 5, 3, 4, 0},
         {true, 2, 1, true, Instrument::Keys, 0.4f}, 37},
        // Heat and distance: a drone under a phrygian line.
        {"desert", 74, 52, kPhrygianDominant, {0, 1, 0, 6, 0, 1, 5, 6, 3, 1, 0, 6, 5, 1, 6, 0},
         {true, 1, 2, false, Instrument::Lead, 0.4f}, 41},
        // Night: slow minor, sparse.
        {"night", 68, 57, kAeolian, {0, 5, 2, 6, 0, 3, 5, 4, 5, 3, 0, 6, 3, 5, 4, 0},
         {true, 1, 0, false, Instrument::Mallet, 0.55f}, 53},
        // The bonus road: a brighter mixolydian trot.
        {"bonus", 100, 53, kMixolydian, {0, 6, 3, 0, 0, 6, 4, 3, 5, 6, 0, 3, 6, 3, 4, 0},
         {true, 2, 1, true, Instrument::Lead, 0.3f}, 67},
        // Endless traffic: steady and even, for riding a long while.
        {"endless", 96, 58, kMajor, {5, 3, 0, 4, 5, 3, 0, 4, 3, 4, 5, 5, 3, 4, 0, 0},
         {true, 2, 1, true, Instrument::Keys, 0.4f}, 79},
    };
    return s;
}

const Score* scoreFor(std::string_view place) {
    for (const Score& s : scores())
        if (s.place == place) return &s;
    return nullptr;
}

constexpr int kBars = 32;
constexpr int kBeatsPerBar = 4;

float loopSeconds(const Score& s) { return static_cast<float>(kBars * kBeatsPerBar) * 60.0f / s.bpm; }

struct Note {
    int64_t start;    // sample in the loop
    int64_t length;   // samples held
    float freq;
    float velocity;
    Instrument inst;
};

float midiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// The note of scale degree `degree` (any integer) above the tonic.
int degreeNote(const Score& s, int degree) {
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int d = degree - octave * 7;
    return s.tonic + octave * 12 + s.scale[static_cast<size_t>(d)];
}

std::vector<Note> compose(const Score& s) {
    std::vector<Note> notes;
    const double beat = 60.0 * kSampleRate / s.bpm;
    auto at = [&](double beats) { return static_cast<int64_t>(beats * beat); };
    auto len = [&](double beats) { return static_cast<int64_t>(beats * beat); };
    auto add = [&](double startBeat, double beats, int note, float vel, Instrument inst) {
        notes.push_back({at(startBeat), len(beats), midiHz(note), vel, inst});
    };
    const Texture& tx = s.texture;
    Noise rnd{s.seed * 2654435761u | 1u};

    // Chords, bass and arpeggio, two bars per chord.
    for (int c = 0; c < 16; ++c) {
        int root = s.chords[static_cast<size_t>(c)];
        double b0 = c * 2 * kBeatsPerBar;
        int section = c / 4;  // 0 A, 1 A', 2 B, 3 A''
        std::array<int, 4> tones{degreeNote(s, root), degreeNote(s, root + 2), degreeNote(s, root + 4),
                                 degreeNote(s, root + 6)};
        if (tx.pad)
            for (int k = 0; k < 3; ++k) add(b0, 8.0, tones[static_cast<size_t>(k)] - 12, 0.07f, Instrument::Pad);
        int bassNote = degreeNote(s, root) - 24;
        while (bassNote < 36) bassNote += 12;
        for (int bar = 0; bar < 2; ++bar) {
            double bb = b0 + bar * kBeatsPerBar;
            switch (tx.bassStyle) {
                case 0:
                    add(bb, 2.0, bassNote, 0.22f, Instrument::Bass);
                    add(bb + 2, 2.0, bassNote, 0.16f, Instrument::Bass);
                    break;
                case 1:
                    add(bb, 1.5, bassNote, 0.22f, Instrument::Bass);
                    add(bb + 1.5, 1.0, bassNote + 7, 0.14f, Instrument::Bass);
                    add(bb + 2.5, 1.5, bassNote, 0.17f, Instrument::Bass);
                    break;
                default:
                    if (bar == 0) add(bb, 8.0, degreeNote(s, 0) - 24 + (degreeNote(s, 0) - 24 < 36 ? 12 : 0), 0.2f,
                                      Instrument::Bass);
                    break;
            }
        }
        // The arpeggio thins out in the first bars and in the bridge.
        if (tx.arpDensity > 0) {
            double step = tx.arpDensity == 2 ? 0.5 : 1.0;
            bool sparse = c < 2 || section == 2;
            static constexpr int kPattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
            int i = 0;
            for (double b = 0; b < 8.0; b += step, ++i) {
                if (sparse && (i % 2 == 1)) continue;
                int t = kPattern[i % 8];
                float vel = (i % (tx.arpDensity == 2 ? 4 : 2) == 0 ? 0.09f : 0.06f);
                add(b0 + b, step * 1.5, tones[static_cast<size_t>(t)], vel, Instrument::Keys);
            }
        }
    }

    // Melody: each eight-bar section its own phrase, walking the scale,
    // landing on chord tones on the strong beats. Silent for the first
    // four bars, so the loop opens gently.
    auto phrase = [&](int firstBar, int bars, uint32_t seed, int baseDegree, bool cadence) {
        Noise r{seed | 1u};
        int degree = baseDegree;
        for (int bar = 0; bar < bars; ++bar) {
            int chordRoot = s.chords[static_cast<size_t>((firstBar + bar) / 2)];
            // One of a few one-bar rhythms, in beats.
            static const std::vector<std::vector<double>> rhythms{
                {2, 2}, {1, 1, 2}, {1.5, 0.5, 2}, {3, 1}, {1, 1, 1, 1}, {2, 1, 1}, {4}};
            const auto& rhythm = rhythms[static_cast<size_t>(r.uniform() * 6.999f)];
            double b = (firstBar + bar) * kBeatsPerBar;
            for (size_t k = 0; k < rhythm.size(); ++k) {
                double d = rhythm[k];
                bool strong = std::fmod(b, 2.0) < 1e-6;
                bool last = cadence && bar == bars - 1;
                if (!last && r.uniform() < tx.leadRest) {
                    b += d;
                    continue;
                }
                int step = static_cast<int>(std::round((r.uniform() - 0.5f) * 4.0f));
                degree = std::clamp(degree + step, baseDegree - 3, baseDegree + 4);
                if (strong) {
                    // Pull to the nearest chord tone.
                    int best = degree, bestDist = 99;
                    for (int o = -7; o <= 14; o += 7)
                        for (int t : {0, 2, 4}) {
                            int cand = chordRoot + t + o + 7;  // around the lead's octave
                            if (std::abs(cand - degree) < bestDist) bestDist = std::abs(cand - degree), best = cand;
                        }
                    degree = best;
                }
                if (last) degree = 7;  // home
                add(b, d * 0.95, degreeNote(s, degree), 0.13f + 0.04f * r.uniform(), tx.lead);
                b += d;
                if (last) break;
            }
        }
    };
    phrase(4, 8, s.seed * 7 + 1, 9, false);  // bars 4..11 (the first four are the intro)
    phrase(12, 8, s.seed * 7 + 2, 8, false);
    phrase(20, 6, s.seed * 7 + 3, 11, false);  // the bridge, higher
    phrase(26, 6, s.seed * 7 + 4, 9, true);

    // A quiet shaker on the off-beats.
    if (tx.shaker)
        for (int i = 0; i < kBars * kBeatsPerBar * 2; ++i) {
            float vel = (i % 2 == 1 ? 0.05f : 0.025f) * (0.8f + 0.4f * rnd.uniform());
            notes.push_back({at(i * 0.5), len(0.25), 0, vel, Instrument::Shaker});
        }

    std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.start < b.start; });
    return notes;
}

struct Voice {
    Instrument inst;
    float freq;
    float phase[3] = {0, 0, 0};
    float level = 0;   // envelope
    float velocity;
    int64_t age = 0;   // samples since the start
    int64_t hold;      // samples until the release
    float panL, panR;
    Noise noise{1};
    float hp = 0;
};

struct Env {
    float attack;   // seconds
    float decay;    // seconds to fall toward the sustain
    float sustain;  // 0..1
    float release;  // seconds
};

Env envelope(Instrument i) {
    switch (i) {
        case Instrument::Pad: return {1.2f, 2.0f, 0.8f, 2.0f};
        case Instrument::Keys: return {0.004f, 0.45f, 0.0f, 0.3f};
        case Instrument::Bass: return {0.015f, 1.2f, 0.55f, 0.15f};
        case Instrument::Lead: return {0.05f, 1.0f, 0.7f, 0.45f};
        case Instrument::Mallet: return {0.003f, 0.7f, 0.0f, 0.5f};
        case Instrument::Shaker: return {0.002f, 0.03f, 0.0f, 0.03f};
    }
    return {0.01f, 1, 0.5f, 0.2f};
}

class MusicStream : public Stream {
public:
    explicit MusicStream(const Score& s)
        : notes_(compose(s)), loop_(static_cast<int64_t>(loopSeconds(s) * kSampleRate)) {
        // Echo of three eighth notes on the keys and the melody.
        delay_ = static_cast<size_t>(1.5 * 60.0 * kSampleRate / s.bpm);
        echoL_.assign(delay_, 0.0f);
        echoR_.assign(delay_, 0.0f);
        voices_.reserve(48);
    }

    void render(float* stereo, int frames, float gain) override {
        int done = 0;
        while (done < frames) {
            // Start every note due now.
            while (next_ < notes_.size() && notes_[next_].start <= pos_) start(notes_[next_++]);
            int64_t until = next_ < notes_.size() ? notes_[next_].start : loop_;
            int64_t room = std::min<int64_t>(frames - done, static_cast<int64_t>(echoInL_.size()));
            int n = static_cast<int>(std::min<int64_t>(room, std::max<int64_t>(1, until - pos_)));
            block(stereo + 2 * done, n, gain);
            done += n;
            pos_ += n;
            if (pos_ >= loop_) {  // notes still ringing carry over the seam
                pos_ = 0;
                next_ = 0;
            }
        }
    }

private:
    void start(const Note& n) {
        if (voices_.size() >= 48) voices_.erase(voices_.begin());
        Voice v{};
        v.inst = n.inst;
        v.freq = n.freq;
        v.velocity = n.velocity;
        v.hold = n.length;
        float pan = 0;
        switch (n.inst) {
            case Instrument::Keys: pan = -0.35f; break;
            case Instrument::Lead:
            case Instrument::Mallet: pan = 0.25f; break;
            case Instrument::Shaker: pan = 0.45f; break;
            case Instrument::Pad: pan = (voiceCount_++ % 3 - 1) * 0.5f; break;
            default: break;
        }
        v.panL = std::sqrt(0.5f * (1 - pan));
        v.panR = std::sqrt(0.5f * (1 + pan));
        v.noise = Noise{static_cast<uint32_t>(n.start) * 747796405u | 1u};
        voices_.push_back(v);
    }

    void block(float* out, int n, float gain) {
        constexpr float dt = 1.0f / kSampleRate;
        for (Voice& v : voices_) {
            Env e = envelope(v.inst);
            float attackStep = dt / e.attack;
            float decayCoef = std::exp(-dt / (e.decay * 0.4f));
            float releaseCoef = std::exp(-dt / (e.release * 0.4f));
            float inc = v.freq * dt;
            float echoSend = (v.inst == Instrument::Keys || v.inst == Instrument::Lead || v.inst == Instrument::Mallet)
                                 ? 0.35f
                                 : 0.0f;
            for (int i = 0; i < n; ++i, ++v.age) {
                bool held = v.age < v.hold;
                if (held && v.age * dt < e.attack) v.level = std::min(1.0f, v.level + attackStep);
                else if (held) v.level = e.sustain + (v.level - e.sustain) * decayCoef;
                else v.level *= releaseCoef;
                float s = 0;
                switch (v.inst) {
                    case Instrument::Pad:
                        s = synth::sine(v.phase[0]) + 0.3f * synth::sine(v.phase[1]) +
                            0.5f * synth::sine(v.phase[2]);
                        v.phase[0] += inc;
                        v.phase[1] += inc * 2.0f;
                        v.phase[2] += inc * 1.004f;  // a detuned twin for width
                        break;
                    case Instrument::Keys:
                        s = synth::sine(v.phase[0]) + 0.4f * v.level * synth::sine(v.phase[1]);
                        v.phase[0] += inc;
                        v.phase[1] += inc * 2.0f;
                        break;
                    case Instrument::Bass:
                        s = synth::sine(v.phase[0]) + 0.25f * synth::sine(v.phase[1]);
                        v.phase[0] += inc;
                        v.phase[1] += inc * 2.0f;
                        break;
                    case Instrument::Lead: {
                        float vib = 1.0f + 0.003f * synth::sine(static_cast<float>(v.age) * dt * 5.0f) *
                                               std::min(1.0f, static_cast<float>(v.age) * dt * 2.0f);
                        s = synth::sine(v.phase[0]) + 0.15f * synth::sine(v.phase[1]) +
                            0.06f * synth::sine(v.phase[2]);
                        v.phase[0] += inc * vib;
                        v.phase[1] += inc * 2.0f * vib;
                        v.phase[2] += inc * 3.0f * vib;
                        break;
                    }
                    case Instrument::Mallet:
                        s = synth::sine(v.phase[0]) + 0.25f * v.level * synth::sine(v.phase[1]);
                        v.phase[0] += inc;
                        v.phase[1] += inc * 4.0f;
                        break;
                    case Instrument::Shaker: {
                        float x = v.noise.next();
                        v.hp += 0.5f * (x - v.hp);
                        s = x - v.hp;
                        break;
                    }
                }
                for (float& p : v.phase)
                    if (p >= 1) p -= 1;
                float a = s * v.level * v.velocity;
                out[2 * i] += a * v.panL * gain;
                out[2 * i + 1] += a * v.panR * gain;
                if (echoSend > 0) {
                    echoInL_[static_cast<size_t>(i)] += a * echoSend * v.panL;
                    echoInR_[static_cast<size_t>(i)] += a * echoSend * v.panR;
                }
            }
        }
        // Ping-pong echo: each side feeds the other.
        for (int i = 0; i < n; ++i) {
            float l = echoL_[echoPos_], r = echoR_[echoPos_];
            out[2 * i] += l * gain;
            out[2 * i + 1] += r * gain;
            echoL_[echoPos_] = echoInR_[static_cast<size_t>(i)] + r * 0.4f;
            echoR_[echoPos_] = echoInL_[static_cast<size_t>(i)] + l * 0.4f;
            echoInL_[static_cast<size_t>(i)] = echoInR_[static_cast<size_t>(i)] = 0;
            echoPos_ = (echoPos_ + 1) % delay_;
        }
        std::erase_if(voices_, [](const Voice& v) { return v.age > v.hold && v.level < 1e-4f; });
    }

    std::vector<Note> notes_;
    int64_t loop_;
    int64_t pos_ = 0;
    size_t next_ = 0;
    std::vector<Voice> voices_;
    int voiceCount_ = 0;
    std::vector<float> echoL_, echoR_;
    std::array<float, 8192> echoInL_{}, echoInR_{};
    size_t delay_ = 1, echoPos_ = 0;
};

}  // namespace

std::unique_ptr<Stream> openMusic(std::string_view place) {
    const Score* s = scoreFor(place);
    return s ? std::make_unique<MusicStream>(*s) : nullptr;
}

float musicSeconds(std::string_view place) {
    const Score* s = scoreFor(place);
    return s ? loopSeconds(*s) : 0.0f;
}

}  // namespace vr::audio
