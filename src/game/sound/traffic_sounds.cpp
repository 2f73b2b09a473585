/*
 * Each frame, the offset from the listener to this vehicle sets the volume, stereo side and pitch
 * of the car's own engine source, and the same distance decides whether a lane change sounds the
 * horn. onStart records the lane first, so a car that starts out changing lanes does not honk for
 * it.
 */
#include "game/sound/traffic_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "game/endless/traffic_car.hpp"
#include "game/riding/bicycle_code.hpp"

namespace vr::game {

void TrafficSounds::onStart() {
    car_ = get<TrafficCar>();
    if (TrafficCar* c = car_.get()) lastLane_ = static_cast<int>(c->changingLines);
}

void TrafficSounds::onFrame() {
    TrafficCar* c = car_.get();
    if (!c) return;
    audio::AudioSource* engine = c->engineSoundSource.get();
    SceneObject* ear = listener.get();
    if (!ear)
        if (bicycle_code* rider = bicycle_code::instance()) ear = rider->object();
    sinceHorn_ += runtime().unscaledDeltaTime();
    if (!engine || !ear || !engine->isActiveAndEnabled()) return;
    if (!engine->isPlaying() && c->engineSound) {
        engine->clip = c->engineSound;
        engine->play();
    }
    SceneObject& me = *object();
    SceneObject& them = *ear;
    Vec3 rel = me.position() - them.position();
    float d = rel.magnitude();
    float near = mathf::clamp01(1 - d / hearing);
    bool running = runtime().timeScale() > 0;
    // Squaring makes the hum fall off faster than distance: with hearing 70 and loudest 0.3, a car
    // 35 m away has near 0.5 and plays at 0.075.
    engine->volume = running ? loudest * near * near : 0.0f;
    engine->panStereo = std::clamp(Vec3::dot(rel, them.right()) / 12.0f, -0.8f, 0.8f);
    float speed = c->rigid ? c->rigid->velocity().magnitude() : 0.0f;
    engine->pitch = 0.75f + 0.5f * mathf::clamp01(speed / std::max(1.0f, c->_maximumSpeed));

    int lane = static_cast<int>(c->changingLines);
    if (lane != lastLane_ && lane != static_cast<int>(TrafficCar::ChangingLines::Straight) && d < hornWithin &&
        sinceHorn_ > hornEvery && running) {
        if (audio::AudioSource* h = horn.get(); h && hornClip && h->isActiveAndEnabled()) {
            h->panStereo = engine->panStereo;
            // Half volume at the edge of hornWithin, full beside the rider; 12.5 m of 25 gives
            // 0.75.
            h->playOneShot(hornClip, 0.5f + 0.5f * (1 - d / hornWithin));
            sinceHorn_ = 0;
        }
    }
    lastLane_ = lane;
}

VR_OPERATIONS(TrafficSounds) {}

}  // namespace vr::game
