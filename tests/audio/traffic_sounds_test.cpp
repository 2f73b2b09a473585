// A vehicle's sound as it meets the rider: the hum grows as it nears and
// sits on its side; a lane change close by sounds the horn, one far off or
// straight after another does not.
#include <gtest/gtest.h>

#include "content/prefabs/endless_prefabs.hpp"
#include "game/endless/traffic_car.hpp"
#include "game/sound/traffic_sounds.hpp"
#include "platform/services.hpp"

namespace vr::content {
namespace {

TEST(TrafficSounds, TheHumFollowsTheDistanceAndTheHornALaneChangeNearby) {
    Runtime rt;
    installServices(rt);
    TrafficCarOptions o;
    o.active = true;
    o.position = {0, 0, 150};
    SceneObject* car = buildTrafficCar(rt, o);
    auto* traffic = car->get<game::TrafficCar>();
    traffic->setEnabled(false);  // placed by the test, not driven
    auto* sounds = car->get<game::TrafficSounds>();
    ASSERT_NE(sounds, nullptr);
    sounds->listener = rt.create("Rider");
    rt.runFrames(3, 1.0 / 60);
    audio::AudioSource* engine = traffic->engineSoundSource.get();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(engine->volume, 0.0f);  // out of hearing

    float last = 0;
    for (float z : {60.0f, 40.0f, 20.0f, 5.0f}) {
        car->setPosition({3, 0, z});
        rt.frame(1.0 / 60);
        EXPECT_GT(engine->volume, last) << z;
        last = engine->volume;
    }
    EXPECT_GT(engine->panStereo, 0.1f);  // passing on the right

    audio::AudioSystem& a = audio::AudioSystem::of(rt);
    auto laneChange = [&] {
        traffic->changingLines = game::TrafficCar::ChangingLines::Right;
        rt.frame(1.0 / 60);
        traffic->changingLines = game::TrafficCar::ChangingLines::Straight;
        rt.frame(1.0 / 60);
    };
    laneChange();
    EXPECT_EQ(a.countPlayed("horn"), 1u);
    laneChange();  // straight after: once is enough
    EXPECT_EQ(a.countPlayed("horn"), 1u);
    rt.runFrames(5 * 60, 1.0 / 60);
    car->setPosition({3, 0, 50});
    laneChange();  // far off: the rider would not hear it as meant for them
    EXPECT_EQ(a.countPlayed("horn"), 1u);
    car->setPosition({-3, 0, 10});
    laneChange();
    EXPECT_EQ(a.countPlayed("horn"), 2u);
    EXPECT_LT(engine->panStereo, -0.1f);
}

}  // namespace
}  // namespace vr::content
