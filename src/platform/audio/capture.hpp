#pragma once
// Hearing a run without a speaker: the mixer's output written to a WAV file.
// Headless (or in a window with no device) the frame pump mixes, each frame,
// as many samples as the frame's real time holds; with a device the device
// pulls and the pump only keeps the mixer in step and writes what was mixed.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mixer.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::audio {

// 16-bit stereo PCM WAV at kSampleRate. The header's sizes are kept true
// after every write, so a run cut short still leaves a file that plays.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with `error` saying why, when the file cannot be made.
    bool open(const std::string& path, std::string& error);
    void write(const float* stereo, size_t frames);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    uint64_t framesWritten() const { return frames_; }

private:
    void patchHeader();
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
    std::string path_;
};

// Reads a WAV file this writer made (16-bit PCM, any channels) as
// interleaved floats; false when it is not one.
bool readWav(const std::string& path, std::vector<float>& samples, int& channels, int& rate);

// The mixer as a System of the runtime: updates it once a frame and, when
// it drives it, mixes the frame's share of samples; writes to `out` (if
// open) everything mixed.
class MixerPump : public System {
public:
    // drive: mix on the main thread in step with the frames (no device).
    MixerPump(Runtime& rt, std::shared_ptr<Mixer> mixer, bool drive, std::unique_ptr<WavWriter> out);
    ~MixerPump() override;
    MixerPump(const MixerPump&) = delete;
    MixerPump& operator=(const MixerPump&) = delete;

    void endFrame() override;
    uint64_t framesMixed() const { return mixed_; }

private:
    Runtime& rt_;
    std::shared_ptr<Mixer> mixer_;
    bool drive_;
    std::unique_ptr<WavWriter> out_;
    double owed_ = 0;  // samples of real time not yet mixed
    uint64_t mixed_ = 0;
    std::vector<float> buffer_;
};

}  // namespace vr::audio
