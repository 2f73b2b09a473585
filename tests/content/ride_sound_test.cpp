// The riding sounds on a real level ridden by the autopilot, heard alone
// (every other source muted): they sound while the bicycle rolls, follow its
// speed, and are still while it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../audio/signal.hpp"
#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/physics/physics.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::content {
namespace {

struct Frame {
    float speed;  // m/s
    bool running; // time scale above 0
    float rms;    // of the riding sounds this frame
};

std::vector<Frame> rideLevelOne() {
    ProgressStore::instance().resetForTests();
    Runtime rt;
    installServices(rt);
    registerScenes(rt);
    auto mixer = std::make_shared<audio::Mixer>();
    audio::AudioSystem::of(rt).setBackend(mixer);
    AutopilotOptions o;
    o.plan = AutopilotOptions::Plan::Level;
    o.print = [](const std::string&) {};
    Autopilot pilot(rt, o);
    pilot.start();
    std::vector<Frame> frames;
    constexpr int kSamples = audio::kSampleRate / 50;
    std::vector<float> buf(2 * kSamples);
    for (int i = 0; i < 60 * 50 && !pilot.done(); ++i) {
        rt.frame(0.02);
        for (audio::AudioSource* s : rt.findBehaviours<audio::AudioSource>(true))
            s->mute = s->objectName() != "RideSounds";
        mixer->update();
        mixer->mix(buf.data(), kSamples);
        Frame f{0, rt.timeScale() > 0, audio::signal::rms(buf)};
        if (game::bicycle_code* b = game::bicycle_code::instance(); b && b->characterBody)
            f.speed = b->characterBody->velocity().magnitude();
        frames.push_back(f);
    }
    audio::AudioSystem::of(rt).setBackend(nullptr);
    EXPECT_EQ(pilot.status(), 0);
    return frames;
}

TEST(RideSound, TheRideIsHeardWhileItRollsAndRisesWithTheSpeed) {
    std::vector<Frame> frames = rideLevelOne();
    ASSERT_GT(frames.size(), 500u);
    // Standing (held at the start, waiting at the finish): nothing of riding,
    // once what rang has faded.
    size_t standing = 0;
    for (size_t i = 20; i < frames.size(); ++i) {
        bool still = true;
        for (size_t k = i - 20; k <= i; ++k) still = still && frames[k].speed < 0.3f;
        if (!still) continue;
        ++standing;
        EXPECT_LT(frames[i].rms, 1e-4f) << "frame " << i << " at rest";
    }
    EXPECT_GT(standing, 50u);
    // Rolling: heard in (nearly) every frame, once the sounds have faded in.
    size_t rolling = 0, heard = 0;
    double slowSum = 0, fastSum = 0;
    size_t slowN = 0, fastN = 0;
    float top = 0;
    for (const Frame& f : frames) top = std::max(top, f.running ? f.speed : 0.0f);
    for (size_t i = 10; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (!f.running || frames[i - 10].speed < 3 || f.speed < 3) continue;
        ++rolling;
        heard += f.rms > 0.01f;
        if (f.speed < top * 0.5f) slowSum += f.rms, ++slowN;
        if (f.speed > top * 0.8f) fastSum += f.rms, ++fastN;
    }
    ASSERT_GT(rolling, 300u);
    EXPECT_GT(static_cast<double>(heard) / static_cast<double>(rolling), 0.97) << heard << " of " << rolling;
    ASSERT_GT(slowN, 10u);
    ASSERT_GT(fastN, 10u);
    EXPECT_GT(fastSum / static_cast<double>(fastN), 1.3 * slowSum / static_cast<double>(slowN));
}

}  // namespace
}  // namespace vr::content
