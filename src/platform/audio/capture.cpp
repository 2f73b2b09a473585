/*
 * Writes mixed sound to a 16-bit stereo WAV file as the game runs, and reads 16-bit WAV files back
 * into floats. At the end of a frame the pump either mixes as many samples as the frame time calls
 * for or collects what the mixer captured, then hands them to the writer. The writer renews the
 * header after each block, so the sizes in it keep up with the samples.
 */
#include "platform/audio/capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace vr::audio {
namespace {

// Low byte first, as WAV requires, whatever the machine's own byte order: 0x1234 is stored as 34
// 12.
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xff);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

constexpr int kChannels = 2;

}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    path_ = path;
    frames_ = 0;
    failed_ = false;
    // With no frames yet this writes 44 bytes of header, which puts the first sample right behind
    // it.
    patchHeader();
    return true;
}

void WavWriter::patchHeader() {
    // The data size field holds at most 4 GiB: past that the header says as
    // much as it can and the samples go on.
    uint64_t bytes = std::min<uint64_t>(frames_ * kChannels * 2, 0xffffffffu - 36);
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, static_cast<uint32_t>(36 + bytes));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kChannels);
    put32(h + 24, kSampleRate);
    put32(h + 28, kSampleRate * kChannels * 2);
    put16(h + 32, kChannels * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, static_cast<uint32_t>(bytes));
    // The header is rewritten in place and the position restored for the next block. At 44 or less
    // no seek is needed, because writing the header already ends at byte 44.
    long at = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    if (at > 44) std::fseek(file_, at, SEEK_SET);
}

void WavWriter::write(const float* stereo, size_t frames) {
    if (!file_ || failed_ || frames == 0) return;
    std::vector<uint8_t> bytes(frames * kChannels * 2);
    for (size_t i = 0; i < frames * kChannels; ++i) {
        // NaN and infinities become silence, as they have no meaningful integer value. The rest is
        // clamped first: 1.0 gives 32767, 0.5 gives 16384 and anything below -1 gives -32767.
        float x = std::isfinite(stereo[i]) ? std::clamp(stereo[i], -1.0f, 1.0f) : 0.0f;
        auto v = static_cast<int16_t>(std::lround(x * 32767.0f));
        put16(bytes.data() + 2 * i, static_cast<uint16_t>(v));
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;  // a full disk: keep what was written, stop writing
        log::warn("audio: cannot write more to " + path_ + "; the file ends here");
        return;
    }
    // Reached only after a complete write, so the header does not count a block that was cut
    // short.
    frames_ += frames;
    patchHeader();
}

void WavWriter::close() {
    if (!file_) return;
    patchHeader();
    std::fclose(file_);
    file_ = nullptr;
}

// Samples come back interleaved and replace what the vector held. Only 16-bit PCM is accepted; on
// failure channels and rate may already have been changed.
bool readWav(const std::string& path, std::vector<float>& samples, int& channels, int& rate) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    if (data.size() < 44 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    int bits = 0;
    channels = 0;
    rate = 0;
    while (at + 8 <= data.size()) {
        uint32_t size = get32(data.data() + at + 4);
        const uint8_t* body = data.data() + at + 8;
        size_t avail = data.size() - at - 8;
        if (std::memcmp(data.data() + at, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            if (get16(body) != 1) return false;
            channels = get16(body + 2);
            rate = static_cast<int>(get32(body + 4));
            bits = get16(body + 14);
        } else if (std::memcmp(data.data() + at, "data", 4) == 0) {
            // The format chunk must come before the data, since without it the bit depth is still
            // 0.
            if (bits != 16 || channels <= 0) return false;
            // A file cut off early yields the samples that are there, even if its header promises
            // more.
            size_t count = std::min<size_t>(size, avail) / 2;
            samples.resize(count);
            for (size_t i = 0; i < count; ++i)
                samples[i] = static_cast<float>(static_cast<int16_t>(get16(body + 2 * i))) / 32767.0f;
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

MixerPump::MixerPump(Runtime& rt, std::shared_ptr<Mixer> mixer, bool drive, std::unique_ptr<WavWriter> out)
    : rt_(rt), mixer_(std::move(mixer)), drive_(drive), out_(std::move(out)) {
    // Capture is needed only when something else drives the mixer and there is a file to fill; a
    // driving pump gets its samples straight from mix().
    if (out_ && out_->isOpen()) mixer_->setCapture(!drive_);
    rt_.addSystem(this);
}

MixerPump::~MixerPump() {
    rt_.removeSystem(this);
    // Collects what was mixed since the last frame before capture goes off, so the end of the
    // recording is not lost.
    if (out_ && !drive_) {
        mixer_->takeCaptured(buffer_);
        out_->write(buffer_.data(), buffer_.size() / 2);
    }
    mixer_->setCapture(false);
}

void MixerPump::endFrame() {
    mixer_->update();
    if (drive_) {
        // The fraction of a sample is carried over so that sound and game time do not drift apart.
        // At 800.4 samples a frame, two frames mix 800 each and the third 801, leaving 0.2.
        owed_ += static_cast<double>(rt_.unscaledDeltaTime()) * kSampleRate;
        auto frames = static_cast<size_t>(std::floor(owed_));
        owed_ -= static_cast<double>(frames);
        // With no whole sample due the buffer becomes empty, and the write below then does
        // nothing.
        buffer_.resize(frames * 2);
        if (frames > 0) mixer_->mix(buffer_.data(), static_cast<int>(frames));
        mixed_ += frames;
    } else {
        mixer_->takeCaptured(buffer_);
        mixed_ += buffer_.size() / 2;
    }
    if (out_) out_->write(buffer_.data(), buffer_.size() / 2);
}

}  // namespace vr::audio
