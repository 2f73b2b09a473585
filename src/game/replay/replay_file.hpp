#pragma once
// A recorded run and its file: everything a re-simulation starts from, the
// outside input of every frame, and the poses and marks it must meet.
//
// File: "VRRP", the format version (u16), the body, then the CRC-32 of every
// byte before it (u32). Integers are little-endian or LEB128 varints
// (signed ones zigzagged); floats are IEEE 754 bits as they were, so a
// decoded value is the one recorded. Frame times are run-length coded
// (whole microseconds by difference, any other time raw); feeds carry the
// number of frames since the previous one; poses are quantised (0.1 mm,
// 1/32767 of a quaternion unit, 0.01 degree, 0.1 degree for the turns) and
// coded by difference.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/replay/replay.hpp"
#include "platform/runtime/feed.hpp"
#include "platform/runtime/random.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game::replay {

inline constexpr char kMagic[4] = {'V', 'R', 'R', 'P'};
inline constexpr uint16_t kFormatVersion = 1;
inline constexpr size_t kMaxFileBytes = 16u << 20;
// The game's version a recording carries; a recording of another is not re-simulated or raced.
inline constexpr std::string_view kGameVersion = "veloroad 1.27";

struct Recording {
    // ---- what was ridden
    std::string gameVersion{kGameVersion};
    int level = 0;          // 1..20; 0 for an endless run
    int endlessMode = -1;   // 0..3 for an endless run
    int sceneIndex = -1;
    uint32_t courseChecksum = 0;

    // ---- what the run started from, just before its scene was built
    random::State rng{};
    int64_t utcMicros = 0;   // the UTC clock, microseconds since 1970
    float timeScale = 1;
    double accumulator = 0;  // game time waiting for the next physics step
    int screenWidth = 0, screenHeight = 0;
    float screenDpi = 0;
    float insetTop = 0, insetBottom = 0, insetLeft = 0, insetRight = 0;
    std::vector<ProgressStore::Value> store;
    std::vector<int32_t> launchState;  // the game's statics that outlive a scene (launch_state.hpp)

    // ---- every frame
    std::vector<double> frameTimes;  // real frame time of each frame, from the first of the run
    struct TimedFeed {
        uint32_t frame = 0;   // index into frameTimes
        bool inFrame = false; // made during that frame; otherwise just before it
        Feed feed;
    };
    std::vector<TimedFeed> feeds;

    // ---- what the run did, in physics steps since its scene was built
    uint32_t poseEverySteps = 5;
    std::vector<PoseSample> poses;  // poses[i] after step (i + 1) x poseEverySteps
    std::vector<uint32_t> checkpointSteps;
    std::optional<uint32_t> finishStep;
    uint32_t totalSteps = 0;

    // What the ghost and the HUD read.
    Run run() const;
};

// The parts of a recording that grow with every frame, kept coded as the
// file keeps them: a long run costs its few bytes a frame, not vectors.
class FrameTimes {
public:
    void add(double realFrameTime);
    size_t count() const { return count_; }
    void reserve(size_t bytes) { bytes_.reserve(bytes); }

private:
    friend std::string encode(const struct Recording&, const FrameTimes&, const class Poses&);
    std::string bytes_;  // whole runs
    size_t runs_ = 0, count_ = 0;
    int64_t lastUs_ = 0;
    double pending_ = 0;  // the run still growing
    size_t pendingLen_ = 0;
};

class Poses {
public:
    void add(const PoseSample& p);
    size_t count() const { return count_; }
    size_t bytes() const { return bytes_.size(); }
    void reserve(size_t bytes) { bytes_.reserve(bytes); }

private:
    friend std::string encode(const struct Recording&, const FrameTimes&, const Poses&);
    std::string bytes_;
    size_t count_ = 0;
    std::array<int64_t, 11> last_{};
};

uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

std::string encode(const Recording& r);
// The same, with r's frame times and poses (left empty) given coded.
std::string encode(const Recording& r, const FrameTimes& frames, const Poses& poses);
// False with why ("truncated", "not a replay file", "altered: its checksum
// does not match"...) when the bytes are not a whole recording of this format.
bool decode(std::string_view bytes, Recording& out, std::string& why);

// Reads and decodes a file; false with why naming the file and the reason.
bool readFile(const std::string& path, Recording& out, std::string& why);

// Quantises a pose as the file keeps it (what a re-simulation is compared with).
PoseSample quantised(const PoseSample& p);

}  // namespace vr::game::replay
