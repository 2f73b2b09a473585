#include "game/sound/ride_sounds.hpp"

#include <algorithm>
#include <cmath>

#include "game/endless/player_handler.hpp"
#include "game/riding/bicycle_code.hpp"
#include "game/riding/pedal_controls.hpp"

namespace vr::game {
namespace {

constexpr float kStill = 0.5f;  // m/s

float smoothstep(float a, float b, float x) {
    float t = mathf::clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Moves a source toward a volume and pitch; quick enough to follow the
// ride, slow enough never to click.
void steer(audio::AudioSource* s, float volume, float pitch, float dt) {
    if (!s) return;
    float k = std::min(1.0f, dt * 10.0f);
    s->volume += (volume - s->volume) * k;
    if (s->volume < 1e-3f && volume <= 0) s->volume = 0;
    s->pitch += (pitch - s->pitch) * k;
}

}  // namespace

void RideSounds::onStart() {
    bike_ = get<bicycle_code>();
    endless_ = get<PlayerHandler>();
}

bool RideSounds::gameCrashJustPlayed() const {
    const auto& played = audio::AudioSystem::of(runtime()).played();
    uint64_t now = runtime().frameCount();
    for (auto it = played.rbegin(); it != played.rend() && it->frame + 20 >= now; ++it)
        if (it->clip == "crash") return true;
    return false;
}

void RideSounds::playImpact(const audio::AudioClip* clip, float volume) {
    if (audio::AudioSource* s = impacts.get(); s && clip && s->isActiveAndEnabled()) s->playOneShot(clip, volume);
}

void RideSounds::onFrame() {
    float dt = runtime().unscaledDeltaTime();
    sinceImpact_ += dt;
    bicycle_code* b = bike_.get();
    RigidBody* body = b ? b->characterBody.get() : nullptr;
    // Paused (time scale 0) the bicycle stands still whatever its body says.
    bool moving = b && body && runtime().timeScale() > 0;
    float speed = moving ? body->velocity().magnitude() : 0.0f;
    WheelCollider* wheels[2] = {b ? b->coll_rearWheel.get() : nullptr, b ? b->coll_frontWheel.get() : nullptr};
    bool grounded = false;
    float slip = 0;
    for (WheelCollider* w : wheels) {
        WheelHit hit;
        if (w && w->isGrounded() && w->getGroundHit(hit)) {
            grounded = true;
            slip = std::max({slip, std::fabs(hit.forwardSlip), 0.5f * std::fabs(hit.sidewaysSlip)});
        }
    }
    bool crashed = b && b->crashed;
    bool over = endless_ && endless_->gameOver;
    float s = mathf::clamp01(speed / topSpeed);
    bool pedalling = moving && b->is_speed && !crashed;

    Mix m;
    // Below a walking pace the bicycle is settling, not riding.
    if (moving && !crashed && speed > kStill) {
        m.roll = grounded ? 0.3f * std::sqrt(s) * mathf::clamp01((speed - kStill) / 1.5f) : 0.0f;
        if (!pedalling && speed > 0.8f) m.freewheel = 0.22f * std::min(1.0f, speed / 4.0f);
        if (pedalling && grounded) m.chain = 0.25f * std::min(1.0f, speed / 3.0f);
        m.wind = 0.3f * smoothstep(0.55f, 1.0f, s);
        if (grounded) m.skid = 0.4f * mathf::clamp01((slip - 0.25f) / 0.5f) * mathf::clamp01((speed - 1.5f) / 2.0f);
    }
    float wheelTurns = speed / wheelCircumference;
    float crankTurns = 0.7f;
    if (pedalControls* p = pedalControls::instance(); p && b) crankTurns = b->bikeSpeed / 0.7f * p->pedals * 50.0f / 360.0f;
    steer(roll.get(), m.roll, 0.6f + 0.9f * s, dt);
    steer(freewheel.get(), m.freewheel, std::clamp(wheelTurns * ticksPerTurn / 24.0f, 0.4f, 2.5f), dt);
    steer(chain.get(), m.chain, std::clamp(crankTurns, 0.4f, 2.5f), dt);
    steer(wind.get(), m.wind, 0.8f + 0.4f * s, dt);
    steer(skid.get(), m.skid, 0.9f + 0.3f * s, dt);
    levels_ = m;

    // Touching down after a jump: louder the longer the flight.
    if (moving && !grounded) {
        airborne_ += runtime().deltaTime();
    } else {
        if (moving && airborne_ > landingAfter && !crashed) playImpact(landing, std::clamp(0.3f + airborne_ * 0.3f, 0.3f, 0.6f));
        airborne_ = 0;
    }
    // A crash the obstacles did not already sound: the bicycle falling over,
    // or an endless run ending against traffic.
    if (((crashed && !wasCrashed_) || (over && !wasOver_)) && sinceImpact_ > 0.5f && !gameCrashJustPlayed()) {
        playImpact(crash, 0.6f);
        sinceImpact_ = 0;
    }
    wasCrashed_ = crashed;
    wasOver_ = over;
}

void RideSounds::onContactEnter(const Contact& contact) {
    float v = contact.relativeVelocity.magnitude();
    if (v < crashSpeed || sinceImpact_ < 0.5f || gameCrashJustPlayed()) return;
    // The frame meeting the road from above is a hard landing, not a crash.
    if (!contact.contacts.empty() && contact.contacts[0].normal.y > 0.7f) {
        playImpact(landing, 0.6f);
        sinceImpact_ = 0;
        return;
    }
    playImpact(crash, std::clamp(0.25f + (v - crashSpeed) * 0.06f, 0.25f, 0.65f));
    sinceImpact_ = 0;
}

VR_OPERATIONS(RideSounds) {}

}  // namespace vr::game
