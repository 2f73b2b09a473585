/*
 * Turns a run into a compact, checksummed byte string and back. Encoding goes through Writer;
 * FrameTimes and Poses hold their parts already coded, so a run can be encoded while it is still
 * growing. Decoding goes through Reader in the same field order, so a field changed on one side
 * has to change on the other, with a new format version. decode checks the magic, the version and
 * the checksum before it reads the fields, then bounds counts and sums before using them, as a
 * matching checksum does not prove that the values are usable.
 */
#include "game/replay/replay_file.hpp"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/runtime/files.hpp"

namespace vr::game::replay {
namespace {

// Must equal the runtime's physics step, which the recorder counts in: decoded pose times and
// marks are steps times this.
constexpr float kPhysicsStep = 0.02f;

// The bits of a float as an integer and back (libc++ 14, the browser's, has no std::bit_cast).
template <class To, class From>
To bitsAs(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
constexpr double kPositionUnit = 1e-4;  // metres
constexpr double kQuatUnit = 32767;
constexpr double kSteerUnit = 100;      // per degree
constexpr double kLeanUnit = 10000;
constexpr double kTurnUnit = 10;        // per degree
constexpr size_t kMaxText = 4096;

std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Puts the sign in the lowest bit so small negatives stay short as varints: 0, -1, 1, -2 become 0,
// 1, 2, 3.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

// A value that is not finite becomes 0. The limit keeps the cast within int64_t, and the
// difference of two such values too: 8e18 is below 9.2e18. 1.23456 m in units of 0.0001 m gives
// 12346.
int64_t quantise(double v, double unit) {
    if (!std::isfinite(v)) return 0;
    double q = std::round(v * unit);
    constexpr double kLimit = 4e18;
    return static_cast<int64_t>(std::clamp(q, -kLimit, kLimit));
}

// Writes fixed-size numbers lowest byte first whatever the machine's own byte order, so files move
// between platforms.
struct Writer {
    std::string& out;
    void byte(uint8_t b) { out.push_back(static_cast<char>(b)); }
    void u16(uint16_t v) { byte(static_cast<uint8_t>(v)), byte(static_cast<uint8_t>(v >> 8)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits a byte, low ones first, with the top bit saying more follow: 300 becomes AC 02.
    void var(uint64_t v) {
        while (v >= 0x80) {
            byte(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<uint8_t>(v));
    }
    void svar(int64_t v) { var(zigzag(v)); }
    void f32(float v) { u32(bitsAs<uint32_t>(v)); }
    void f64(double v) { u64(bitsAs<uint64_t>(v)); }
    void text(std::string_view s) {
        var(s.size());
        out.append(s);
    }
};

// Reads what Writer wrote. A read that fails returns false, which lets calls be chained with ||,
// and after one the values read are not to be used.
struct Reader {
    std::string_view in;
    size_t at = 0;
    std::string failed;  // the first field that did not read

    bool fail(const char* what) {
        if (failed.empty()) failed = what;
        return false;
    }
    size_t left() const { return in.size() - at; }
    bool byte(uint8_t& b, const char* what) {
        if (at >= in.size()) return fail(what);
        b = static_cast<uint8_t>(in[at++]);
        return true;
    }
    bool fixed(uint64_t& v, int bytes, const char* what) {
        if (left() < static_cast<size_t>(bytes)) return fail(what);
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t{static_cast<uint8_t>(in[at++])} << (8 * i);
        return true;
    }
    bool var(uint64_t& v, const char* what) {
        v = 0;
        // Ten bytes are the most a 64-bit value needs; a tenth that still says more follow is
        // refused instead of shifting past the width.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!byte(b, what)) return false;
            v |= uint64_t{b & 0x7Fu} << shift;
            if (!(b & 0x80)) return true;
        }
        return fail(what);
    }
    bool svar(int64_t& v, const char* what) {
        uint64_t u = 0;
        if (!var(u, what)) return false;
        v = unzigzag(u);
        return true;
    }
    // An unsigned varint within [lo, hi].
    template <class T>
    bool bounded(T& v, uint64_t hi, const char* what) {
        uint64_t u = 0;
        if (!var(u, what) || u > hi) return fail(what);
        v = static_cast<T>(u);
        return true;
    }
    bool sint(int& v, int lo, int hi, const char* what) {
        int64_t s = 0;
        if (!svar(s, what) || s < lo || s > hi) return fail(what);
        v = static_cast<int>(s);
        return true;
    }
    bool f32(float& v, const char* what, bool finite = true) {
        uint64_t u = 0;
        if (!fixed(u, 4, what)) return false;
        v = bitsAs<float>(static_cast<uint32_t>(u));
        return !finite || std::isfinite(v) || fail(what);
    }
    bool f64(double& v, const char* what) {
        uint64_t u = 0;
        if (!fixed(u, 8, what)) return false;
        v = bitsAs<double>(u);
        return std::isfinite(v) || fail(what);
    }
    bool text(std::string& s, size_t max, const char* what) {
        uint64_t n = 0;
        if (!var(n, what) || n > max || n > left()) return fail(what);
        s.assign(in.substr(at, n));
        at += n;
        return true;
    }
    // A count of items that each take at least `minBytes`: no more than the bytes left can hold.
    bool count(size_t& n, size_t minBytes, const char* what) {
        uint64_t u = 0;
        // Stops a short file from asking for a huge resize: with 120 bytes left, items of 12 bytes
        // number at most 10.
        if (!var(u, what) || u > left() / std::max<size_t>(minBytes, 1)) return fail(what);
        n = static_cast<size_t>(u);
        return true;
    }
};

// A pose as the file's integers.
struct PoseUnits {
    std::array<int64_t, 11> v{};
};

PoseUnits units(const PoseSample& p) {
    return {{quantise(p.position.x, 1 / kPositionUnit), quantise(p.position.y, 1 / kPositionUnit),
             quantise(p.position.z, 1 / kPositionUnit), quantise(p.rotation.x, kQuatUnit),
             quantise(p.rotation.y, kQuatUnit), quantise(p.rotation.z, kQuatUnit), quantise(p.rotation.w, kQuatUnit),
             quantise(p.steer, kSteerUnit), quantise(p.lean, kLeanUnit), quantise(p.wheelTurn, kTurnUnit),
             quantise(p.crankTurn, kTurnUnit)}};
}

PoseSample fromUnits(const PoseUnits& u, float t) {
    auto d = [&](size_t i, double unit) { return static_cast<float>(static_cast<double>(u.v[i]) / unit); };
    PoseSample p;
    p.t = t;
    p.position = {static_cast<float>(static_cast<double>(u.v[0]) * kPositionUnit),
                  static_cast<float>(static_cast<double>(u.v[1]) * kPositionUnit),
                  static_cast<float>(static_cast<double>(u.v[2]) * kPositionUnit)};
    Quat q{d(3, kQuatUnit), d(4, kQuatUnit), d(5, kQuatUnit), d(6, kQuatUnit)};
    // Rounding leaves the length slightly off 1, so it is restored. A rotation written from
    // non-finite numbers reads as all zeros and becomes the identity.
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    p.rotation = n > 1e-6f && std::isfinite(n) ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : Quat::identity();
    p.steer = d(7, kSteerUnit);
    p.lean = d(8, kLeanUnit);
    p.wheelTurn = d(9, kTurnUnit);
    p.crankTurn = d(10, kTurnUnit);
    return p;
}

// A frame time in whole microseconds, when it is one exactly.
std::optional<int64_t> wholeMicros(double dt) {
    // Written as a negation so NaN is turned away too. The upper end matches decode's limit of
    // 1e12 microseconds.
    if (!(dt >= 0 && dt < 1e6)) return std::nullopt;
    auto us = static_cast<int64_t>(std::llround(dt * 1e6));
    // The time must survive the trip exactly, or a replay would run on different frame times:
    // 0.016 passes as 16000, while 1/60 does not equal 16667 / 1e6 and is stored raw.
    if (static_cast<double>(us) / 1e6 != dt) return std::nullopt;
    return us;
}

constexpr size_t kFeedKinds = static_cast<size_t>(Feed::Kind::Count);

// One run of a frame time. Head: the time (its difference in microseconds
// from the last whole one, or 1 for a raw time), then a bit saying a run
// length follows (a window's frames rarely repeat).
void frameRun(Writer& w, double dt, size_t len, int64_t& lastUs) {
    const uint64_t more = len > 1 ? 1 : 0;
    if (auto us = wholeMicros(dt)) {
        // Bit 0 is clear for a whole time and bit 1 says a length follows. 16000 after 16667 is
        // -667, zigzag 1333, head 5332, or 5334 with a length.
        w.var((zigzag(*us - lastUs) << 2) | (more << 1));
        lastUs = *us;
    } else {
        // lastUs stays put for a raw time, and decode does the same; the next difference is taken
        // from the last whole one.
        w.var(1 | (more << 1));
        w.f64(dt);
    }
    // Lengths start at 2 here, so 2 is written as 0.
    if (more) w.var(len - 2);
}

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    static const std::array<uint32_t, 256> table = makeTable();
    // Undoes the final inversion of an earlier call, so a checksum can be continued over a second
    // piece.
    crc = ~crc;
    for (char ch : bytes) crc = table[(crc ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

PoseSample quantised(const PoseSample& p) { return fromUnits(units(p), p.t); }

Run Recording::run() const {
    Run r;
    r.level = level;
    r.endlessMode = endlessMode;
    r.gameVersion = gameVersion;
    r.courseChecksum = courseChecksum;
    r.sampleInterval = static_cast<float>(poseEverySteps) * kPhysicsStep;
    r.poses = poses;
    for (uint32_t s : checkpointSteps) r.checkpoints.push_back(static_cast<float>(s) * kPhysicsStep);
    if (finishStep) r.finish = static_cast<float>(*finishStep) * kPhysicsStep;
    return r;
}

void FrameTimes::add(double dt) {
    ++count_;
    // An exact repeat lengthens the run that is held back; it is coded once a different time ends
    // it. Sixty frames of 0.016 s become one head and one length.
    if (pendingLen_ > 0 && bitsAs<uint64_t>(dt) == bitsAs<uint64_t>(pending_)) {
        ++pendingLen_;
        return;
    }
    if (pendingLen_ > 0) {
        Writer w{bytes_};
        frameRun(w, pending_, pendingLen_, lastUs_);
        ++runs_;
    }
    pending_ = dt;
    pendingLen_ = 1;
}

void Poses::add(const PoseSample& p) {
    Writer w{bytes_};
    const PoseUnits u = units(p);
    // The difference from the pose before is written, and decode sums them up from zero. A pose
    // equal to the last costs 11 bytes, one a field. p.t is not written; decode derives it from
    // the pose's place.
    for (size_t i = 0; i < u.v.size(); ++i) w.svar(u.v[i] - last_[i]);
    last_ = u.v;
    ++count_;
}

std::string encode(const Recording& r) {
    FrameTimes frames;
    for (double dt : r.frameTimes) frames.add(dt);
    Poses poses;
    for (const PoseSample& p : r.poses) poses.add(p);
    return encode(r, frames, poses);
}

std::string encode(const Recording& r, const FrameTimes& frames, const Poses& poses) {
    std::string out;
    Writer w{out};
    out.reserve(4096 + poses.bytes_.size() + frames.bytes_.size() + r.feeds.size() * 12);
    out.append(kMagic, sizeof kMagic);
    w.u16(kFormatVersion);
    w.text(r.gameVersion);
    w.svar(r.level);
    w.svar(r.endlessMode);
    w.svar(r.sceneIndex);
    w.u32(r.courseChecksum);

    for (uint32_t s : r.rng) w.u32(s);
    w.svar(r.utcMicros);
    w.f32(r.timeScale);
    w.f64(r.accumulator);
    w.var(static_cast<uint64_t>(std::max(0, r.screenWidth)));
    w.var(static_cast<uint64_t>(std::max(0, r.screenHeight)));
    for (float f : {r.screenDpi, r.insetTop, r.insetBottom, r.insetLeft, r.insetRight}) w.f32(f);
    w.var(r.store.size());
    for (const auto& v : r.store) {
        w.text(v.key);
        w.byte(v.isString ? 1 : 0);
        if (v.isString) w.text(v.text);
        else w.svar(v.number);
    }
    w.var(r.launchState.size());
    for (int32_t v : r.launchState) w.svar(v);

    // Frame times: the runs coded so far, then the one still growing.
    w.var(frames.runs_ + (frames.pendingLen_ > 0 ? 1 : 0));
    out += frames.bytes_;
    if (frames.pendingLen_ > 0) {
        // A copy, so encoding leaves frames as it was and the open run can go on growing.
        int64_t lastUs = frames.lastUs_;
        frameRun(w, frames.pending_, frames.pendingLen_, lastUs);
    }

    w.var(r.feeds.size());
    uint32_t lastFrame = 0;
    for (const auto& tf : r.feeds) {
        // Feeds have to be in frame order; a lower frame would wrap to a step that decode refuses.
        w.var(tf.frame - lastFrame);
        lastFrame = tf.frame;
        // The top bit holds inFrame, which leaves kinds the values below 128.
        w.byte(static_cast<uint8_t>(static_cast<uint8_t>(tf.feed.kind) | (tf.inFrame ? 0x80 : 0)));
        w.byte(tf.feed.code);
        w.svar(tf.feed.id);
        w.f32(tf.feed.x);
        w.f32(tf.feed.y);
    }

    w.var(r.poseEverySteps);
    w.var(poses.count_);
    out += poses.bytes_;
    w.var(r.checkpointSteps.size());
    uint32_t lastMark = 0;
    for (uint32_t s : r.checkpointSteps) {
        w.var(s - std::min(s, lastMark));
        lastMark = s;
    }
    // 0 means not finished, so the step is written one up, in 64 bits to hold the largest step
    // plus one.
    w.var(r.finishStep ? uint64_t{*r.finishStep} + 1 : 0);
    w.var(r.totalSteps);
    w.u32(crc32(out));
    return out;
}

// out is overwritten at once and may be left half filled on failure, so use it only when this
// returns true.
bool decode(std::string_view bytes, Recording& out, std::string& why) {
    out = Recording{};
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        why = "not a replay file";
        return false;
    }
    // Magic, version and checksum are the least a file can hold; the reads at 4 and 5 and at the
    // tail rely on it.
    if (bytes.size() < sizeof kMagic + 2 + 4) {
        why = "truncated";
        return false;
    }
    const auto version = static_cast<uint16_t>(static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8));
    // Tested before the checksum, so a file of another version gets that as its reason.
    if (version != kFormatVersion) {
        why = "format version " + std::to_string(version) + ", this game reads version " + std::to_string(kFormatVersion);
        return false;
    }
    const std::string_view body = bytes.substr(0, bytes.size() - 4);
    uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) stored |= uint32_t{static_cast<uint8_t>(bytes[bytes.size() - 4 + static_cast<size_t>(i)])} << (8 * i);
    if (crc32(body) != stored) {
        why = "altered or truncated: its checksum does not match";
        return false;
    }

    // Starts past the magic and the version, and body stops short of the checksum.
    Reader rd{body, 6, {}};
    Recording& r = out;
    auto bad = [&] {
        why = "bad field: " + (rd.failed.empty() ? std::string("unknown") : rd.failed);
        return false;
    };
    if (!rd.text(r.gameVersion, 64, "game version") || !rd.sint(r.level, 0, 1000, "level") ||
        !rd.sint(r.endlessMode, -1, 3, "endless mode") || !rd.sint(r.sceneIndex, -1, 100000, "scene"))
        return bad();
    uint64_t u = 0;
    if (!rd.fixed(u, 4, "course checksum")) return bad();
    r.courseChecksum = static_cast<uint32_t>(u);
    for (auto& s : r.rng) {
        if (!rd.fixed(u, 4, "random state")) return bad();
        s = static_cast<uint32_t>(u);
    }
    uint64_t w = 0, h = 0;
    // A time scale or an accumulator past what the game sets would run steps without end.
    if (!rd.svar(r.utcMicros, "UTC time") || !rd.f32(r.timeScale, "time scale") || ((r.timeScale < 0 || r.timeScale > 100) && !rd.fail("time scale")) ||
        !rd.f64(r.accumulator, "physics accumulator") || ((r.accumulator < 0 || r.accumulator > 1) && !rd.fail("physics accumulator")) || !rd.bounded(w, 100000, "screen width") ||
        !rd.bounded(h, 100000, "screen height"))
        return bad();
    r.screenWidth = static_cast<int>(w), r.screenHeight = static_cast<int>(h);
    for (float* f : {&r.screenDpi, &r.insetTop, &r.insetBottom, &r.insetLeft, &r.insetRight})
        if (!rd.f32(*f, "screen") || *f < 0 || *f > 100000) return rd.fail("screen"), bad();
    size_t n = 0;
    // The smallest entry is 3 bytes: an empty key's length, the kind and a one-byte value.
    if (!rd.count(n, 3, "store")) return bad();
    r.store.resize(n);
    for (auto& v : r.store) {
        uint8_t kind = 0;
        if (!rd.text(v.key, kMaxText, "store key") || !rd.byte(kind, "store value") || kind > 1) return bad();
        v.isString = kind == 1;
        if (v.isString ? !rd.text(v.text, 1u << 20, "store value")
                       : !rd.sint(v.number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "store value"))
            return bad();
    }
    if (!rd.count(n, 1, "launch state")) return bad();
    r.launchState.resize(n);
    for (auto& v : r.launchState)
        if (!rd.sint(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), "launch state")) return bad();

    size_t runs = 0;
    if (!rd.count(runs, 1, "frame times")) return bad();
    int64_t lastUs = 0;
    constexpr size_t kMaxFrames = 60u * 60 * 60 * 4;  // four hours at 60 a second
    for (size_t i = 0; i < runs; ++i) {
        uint64_t len = 1, head = 0;
        if (!rd.var(head, "frame times")) return bad();
        double dt = 0;
        if (head & 1) {
            if ((head >> 1) > 1 || !rd.f64(dt, "frame time") || dt < 0) return rd.fail("frame time"), bad();
        } else {
            // Cannot overflow: the difference is at most 2^61 either way and lastUs stays below
            // 1e12.
            lastUs += unzigzag(head >> 2);
            if (lastUs < 0 || lastUs >= 1'000'000'000'000) return rd.fail("frame time"), bad();
            dt = static_cast<double>(lastUs) / 1e6;
        }
        if (head & 2) {
            if (!rd.var(len, "frame times") || len > kMaxFrames) return rd.fail("frame times"), bad();
            len += 2;
        }
        // The count of runs says nothing of their lengths, so a few bytes could ask for endless
        // frames; this holds the total at 864000.
        if (len > kMaxFrames - r.frameTimes.size()) return rd.fail("frame times"), bad();
        r.frameTimes.insert(r.frameTimes.end(), static_cast<size_t>(len), dt);
    }

    if (!rd.count(n, 12, "feeds")) return bad();
    r.feeds.resize(n);
    // frame stays below the number of frame times from feed to feed, so the subtraction below
    // cannot go negative. With no frames at all, a feed is refused.
    uint64_t frame = 0;
    for (auto& tf : r.feeds) {
        uint64_t step = 0;
        uint8_t kind = 0;
        int64_t id = 0;
        if (!rd.var(step, "feed") || !rd.byte(kind, "feed") || !rd.byte(tf.feed.code, "feed") || !rd.svar(id, "feed") ||
            !rd.f32(tf.feed.x, "feed") || !rd.f32(tf.feed.y, "feed"))
            return bad();
        // Checked before adding: a huge step must not wrap round to an early frame.
        if (step >= r.frameTimes.size() - frame) return rd.fail("feed"), bad();
        frame += step;
        if (frame >= r.frameTimes.size() || (kind & 0x7F) >= kFeedKinds || id < std::numeric_limits<int32_t>::min() ||
            id > std::numeric_limits<int32_t>::max())
            return rd.fail("feed"), bad();
        tf.frame = static_cast<uint32_t>(frame);
        tf.inFrame = (kind & 0x80) != 0;
        tf.feed.kind = static_cast<Feed::Kind>(kind & 0x7F);
        tf.feed.id = static_cast<int32_t>(id);
    }

    if (!rd.bounded(r.poseEverySteps, 1000, "pose interval") || r.poseEverySteps == 0) return rd.fail("pose interval"), bad();
    if (!rd.count(n, 11, "poses")) return bad();
    r.poses.resize(n);
    PoseUnits last;
    for (size_t i = 0; i < n; ++i) {
        for (auto& v : last.v) {
            int64_t d = 0;
            if (!rd.svar(d, "pose")) return bad();
            // Bounded before adding, so the sum cannot overflow.
            if (d < -(int64_t{1} << 41) || d > (int64_t{1} << 41)) return rd.fail("pose"), bad();
            // Two values within 2^40 of zero differ by at most 2^41, which is why the step is
            // allowed twice the range of the sum.
            v += d;
            if (v < -(int64_t{1} << 40) || v > (int64_t{1} << 40)) return rd.fail("pose"), bad();
        }
        // With a pose every 5 steps the first is at step 5, 0.1 s: the recorder samples on
        // multiples of the interval, after the step is counted, so there is none at 0.
        r.poses[i] = fromUnits(last, static_cast<float>((i + 1) * r.poseEverySteps) * kPhysicsStep);
    }
    if (!rd.count(n, 1, "checkpoints")) return bad();
    uint64_t mark = 0;
    for (size_t i = 0; i < n; ++i) {
        uint64_t d = 0;
        // Summed in 64 bits with both parts under 2^32, so the test sees the true total.
        if (!rd.var(d, "checkpoint") || d > 0xFFFFFFFFu || (mark += d) > 0xFFFFFFFFu) return rd.fail("checkpoint"), bad();
        r.checkpointSteps.push_back(static_cast<uint32_t>(mark));
    }
    uint64_t fin = 0, total = 0;
    // One more than a 32-bit step is allowed, as the finish is written one up.
    if (!rd.var(fin, "finish") || fin > 0x100000000ull || !rd.var(total, "steps") || total > 0xFFFFFFFFu) return bad();
    if (fin) r.finishStep = static_cast<uint32_t>(fin - 1);
    r.totalSteps = static_cast<uint32_t>(total);
    // Left-over bytes mean the fields were not laid out as read here.
    if (rd.left() != 0) {
        why = "bad field: bytes after the end";
        return false;
    }
    return true;
}

// Puts the path in front of each reason, since decode sees just the bytes.
bool readFile(const std::string& path, Recording& out, std::string& why) {
    files::ReadResult f = files::readRegular(path, kMaxFileBytes);
    if (f.status == files::Read::Absent) {
        why = path + ": no such file";
        return false;
    }
    if (f.status == files::Read::Refused) {
        why = path + ": " + f.why;
        return false;
    }
    std::string reason;
    if (!decode(f.text, out, reason)) {
        why = path + ": " + reason;
        return false;
    }
    return true;
}

}  // namespace vr::game::replay
