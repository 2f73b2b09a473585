// The replay file: every field comes back as written, and a file that is not
// a whole recording of this format is refused with the reason.
#include <gtest/gtest.h>

#include <cstring>

#include "game/replay/replay_file.hpp"

namespace vr::game::replay {
namespace {

// Fills a recording with values that strain the encoding: full 32-bit numbers, negatives, zeros,
// fractions and both number and text entries in the store. It is both the round-trip sample and
// the valid file that the refusal cases are cut and edited from. The endless mode is left at its
// default on purpose of the check for -1 below.
Recording sample() {
    Recording r;
    r.level = 7;
    r.sceneIndex = 12;
    r.courseChecksum = 0xDEADBEEF;
    r.rng = {1, 2, 3, 0xFFFFFFFF};
    r.utcMicros = 1'798'000'000'123'456;
    r.timeScale = 0;
    r.accumulator = 0.0133333;
    r.screenWidth = 1080, r.screenHeight = 1920, r.screenDpi = 480;
    r.insetTop = 90, r.insetBottom = 30;
    r.store = {{"Levels", false, 7, {}}, {"Mode", true, 0, "LevelsButton"}, {"Score", false, -5, {}}};
    r.launchState = {0, 1, -3, 2147483647};
    // Headless frames, a window's whole microseconds up and down, and a raw one.
    r.frameTimes = {1.0 / 60, 1.0 / 60, 1.0 / 60, 0.016671, 0.016502, 0.016502, 0.1, 0.0, 1.0 / 3};
    // Frame numbers never go down, and frame 0 has one feed outside the frame and one inside it,
    // so the flag has to survive as well as the number.
    r.feeds = {{0, false, {Feed::Kind::KeyHeld, 3, 0}},
               {0, true, {Feed::Kind::PointerDown, 0, 7101, 990.5f, 210.25f}},
               {2, false, {Feed::Kind::Axis, 1, 0, -0.75f}},
               {5, true, {Feed::Kind::Click, 0, 0, 540, 960}},
               {8, false, {Feed::Kind::ClockAdvance, 0, 30, 250000}}};
    r.poseEverySteps = 5;
    for (int i = 0; i < 4; ++i) {
        PoseSample p;
        // A sample every 5 steps of 0.02 seconds puts the four poses at 0.1, 0.2, 0.3 and 0.4
        // seconds.
        p.t = static_cast<float>((i + 1) * 5) * 0.02f;
        p.position = {0.1234f * static_cast<float>(i), 1.05f, 12.5f * static_cast<float>(i)};
        p.rotation = Quat::euler(0, 10.0f * static_cast<float>(i), 2);
        p.steer = -12.25f, p.lean = 0.5f, p.wheelTurn = 720.5f * static_cast<float>(i), p.crankTurn = -90;
        // Poses are rounded before they are stored and are compared within small tolerances after
        // decoding, unlike the frame times, which must match to the bit.
        r.poses.push_back(quantised(p));
    }
    r.checkpointSteps = {4, 17};
    r.finishStep = 19;
    r.totalSteps = 22;
    return r;
}

TEST(ReplayFile, EveryFieldComesBackAsWritten) {
    const Recording r = sample();
    Recording back;
    std::string why;
    ASSERT_TRUE(decode(encode(r), back, why)) << why;
    EXPECT_EQ(back.gameVersion, r.gameVersion);
    EXPECT_EQ(back.level, 7);
    // Not set by sample, so this checks that the default also comes through the file.
    EXPECT_EQ(back.endlessMode, -1);
    EXPECT_EQ(back.sceneIndex, 12);
    EXPECT_EQ(back.courseChecksum, 0xDEADBEEFu);
    EXPECT_EQ(back.rng, r.rng);
    EXPECT_EQ(back.utcMicros, r.utcMicros);
    EXPECT_EQ(back.timeScale, 0);
    EXPECT_EQ(back.accumulator, r.accumulator);
    EXPECT_EQ(back.screenHeight, 1920);
    EXPECT_EQ(back.insetTop, 90);
    ASSERT_EQ(back.store.size(), 3u);
    EXPECT_EQ(back.store[1].text, "LevelsButton");
    EXPECT_EQ(back.store[2].number, -5);
    EXPECT_EQ(back.launchState, r.launchState);
    ASSERT_EQ(back.frameTimes.size(), r.frameTimes.size());
    for (size_t i = 0; i < r.frameTimes.size(); ++i)  // bit for bit: a re-simulation runs on these
        EXPECT_EQ(std::memcmp(&back.frameTimes[i], &r.frameTimes[i], sizeof(double)), 0) << i;
    ASSERT_EQ(back.feeds.size(), r.feeds.size());
    for (size_t i = 0; i < r.feeds.size(); ++i) {
        EXPECT_EQ(back.feeds[i].frame, r.feeds[i].frame);
        EXPECT_EQ(back.feeds[i].inFrame, r.feeds[i].inFrame);
        EXPECT_EQ(back.feeds[i].feed.kind, r.feeds[i].feed.kind);
        EXPECT_EQ(back.feeds[i].feed.id, r.feeds[i].feed.id);
        EXPECT_EQ(back.feeds[i].feed.x, r.feeds[i].feed.x);
        EXPECT_EQ(back.feeds[i].feed.y, r.feeds[i].feed.y);
    }
    ASSERT_EQ(back.poses.size(), r.poses.size());
    for (size_t i = 0; i < r.poses.size(); ++i) {
        EXPECT_FLOAT_EQ(back.poses[i].t, r.poses[i].t);
        EXPECT_NEAR(back.poses[i].position.z, r.poses[i].position.z, 1e-4);
        EXPECT_NEAR(back.poses[i].rotation.y, r.poses[i].rotation.y, 1e-4);
        EXPECT_NEAR(back.poses[i].wheelTurn, r.poses[i].wheelTurn, 0.05);
    }
    EXPECT_EQ(back.checkpointSteps, r.checkpointSteps);
    EXPECT_EQ(back.finishStep, r.finishStep);
    EXPECT_EQ(back.totalSteps, 22u);

    // A Run counts in seconds where the recording counts in steps: checkpoint 17 becomes 0.34 and
    // finish 19 becomes 0.38. For the pose at 0.15, the samples at 0.1 and 0.2 have z 0 and 12.5,
    // so halfway between them is 6.25.
    const replay::Run run = back.run();
    EXPECT_FLOAT_EQ(run.checkpoints.at(1), 17 * 0.02f);
    EXPECT_FLOAT_EQ(*run.finish, 19 * 0.02f);
    // Between samples the pose is interpolated; beyond them it holds.
    EXPECT_NEAR(run.poseAt(0.15f).position.z, 6.25f, 1e-3);
    // The last sample is at 0.4 seconds, so 99 is far beyond it.
    EXPECT_EQ(run.poseAt(99).position.z, run.poses.back().position.z);
}

// A recording of this format whose CRC is made right again after an edit.
std::string resealed(std::string bytes) {
    // The last four bytes are the CRC of everything before them, stored lowest byte first. Without
    // a new one, an edited file would be refused for its checksum and the checks behind that would
    // never be reached.
    bytes.resize(bytes.size() - 4);
    uint32_t c = crc32(bytes);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(c >> (8 * i)));
    return bytes;
}

TEST(ReplayFile, RefusesWhatIsNotAWholeRecording) {
    const std::string good = encode(sample());
    std::string flipped = good;
    // The CRC is left as it was, so a single changed bit must be enough for a refusal.
    flipped[good.size() / 2] ^= 0x10;
    std::string future = good;
    // The version follows the four bytes of the magic, so its first byte is at index 4.
    future[4] = 2;
    std::string trailing = good;
    // Inserted ahead of the four CRC bytes, so that resealed removes the old CRC and not part of
    // the junk.
    trailing.insert(trailing.size() - 4, "junk");
    std::string bigCount = good.substr(0, good.size() - 4);
    bigCount += std::string("\xff\xff\xff\xff\x0f", 5);
    // Four filler bytes in the place of the CRC, which resealed cuts off and replaces.
    bigCount += "1234";
    // Each case names the reason it must be refused for, since a refusal for the wrong reason
    // would hide a check that no longer works. The last three are resealed: their checksum holds,
    // so the reason has to come from the version or the fields.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a replay file"},
        {"another format", "PNG\x89 something else entirely", "not a replay file"},
        {"the magic alone", "VRRP", "truncated"},
        {"cut short", good.substr(0, good.size() - 9), "checksum does not match"},
        {"cut to its header", good.substr(0, 12), "checksum does not match"},
        {"one bit changed", flipped, "checksum does not match"},
        {"a later format", resealed(future), "format version 2"},
        {"bytes after the end", resealed(trailing), "bad field"},
        {"a count past the file", resealed(bigCount), "bad field"},
    };
    for (const Case& c : cases) {
        Recording out;
        std::string why;
        EXPECT_FALSE(decode(c.bytes, out, why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // Every shorter prefix is refused, none read past its end (the sanitizers watch).
    for (size_t n = 0; n < good.size(); ++n) {
        Recording out;
        std::string why;
        EXPECT_FALSE(decode(std::string_view(good).substr(0, n), out, why)) << n;
    }
}

TEST(ReplayFile, Crc32IsTheStandardOne) {
    // The nine digits are the customary check input for CRC-32, and this is its published result;
    // a change of polynomial, bit order or final XOR would show here.
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(""), 0u);
}

}  // namespace
}  // namespace vr::game::replay
