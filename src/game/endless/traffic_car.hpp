#pragma once
// A pooled traffic vehicle: drives itself along its heading at a desired
// speed, spins its wheel models and changes lanes on request (its own
// repeating timer and the rider's forward ray). The pool moves it ahead of
// the rider and asks it to run OnReAligned.
#include <cstdint>

#include "platform/audio/audio.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class GamePlayHandler;
class TrafficPooling;

class TrafficCar : public Behaviour {
    VR_CLASS(TrafficCar)

    // Right: toward the next lane (higher index); Left: toward the previous one.
    enum class ChangingLines : int32_t { Straight = 0, Right = 1, Left = 2 };

    Ref<GamePlayHandler> GamePlayHandlerInstance;  // cached on first use
    Ref<TrafficPooling> TrafficPoolingInstance;    // cached on first use
    Ref<RigidBody> rigid;
    bool immobilized = false;          // coasts to a stop, no steering; cleared on re-alignment
    Ref<BoxCollider> bodyCollider;     // scene value; empty: the first box on the vehicle
    Ref<BoxCollider> triggerCollider;  // the look-ahead box built when created
    ChangingLines changingLines = ChangingLines::Straight;
    int32_t currentLine = 0;           // index into TrafficPooling.lines
    float maximumSpeed = 10;           // top speed, units per second
    float _maximumSpeed = 10;          // base top speed, copied when created
    float desiredSpeed = 0;            // recomputed every physics step
    float distance = 60;               // free distance ahead for the speed rule
    Quat steeringAngle{};              // heading the vehicle turns toward
    List<Ref<SceneObject>> wheelModels;
    float wheelRotation = 0;           // degrees, advanced once per wheel
    bool brakingOn = false;            // distance < 50
    float spawnProtection = 0;         // seconds since the last re-alignment
    const audio::AudioClip* engineSound = nullptr;
    Ref<audio::AudioSource> engineSoundSource;

    static constexpr float kTriggerWidthFactor = 1.3f;
    static constexpr float kTriggerLengthFactor = 3.0f;
    static constexpr float kLaneTurnDegrees = 5;  // heading while changing lanes
    static constexpr float kLaneReachedWithin = 0.5f;

    void ChangeLines();  // Straight becomes Right or Left; ignored mid-change
    void SpeedUp();      // distance := 60
    void OnReAligned();  // fresh run after the pool moved the vehicle ahead
    void Wheels();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void buildTriggerVolume();
    void laneChangeStep();
};

}  // namespace vr::game
