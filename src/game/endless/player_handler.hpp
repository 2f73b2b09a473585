#pragma once
// The endless rider, on "rigid_bike" next to the bicycle model: keeps the
// run statistics, scores near misses with traffic through two short side
// rays, asks the vehicle ahead to change lanes, and freezes the bicycle on a
// hard hit with traffic. Raises OnPlayerDied once when the run ends (the
// level controller's failure, or TimeAttack's time running out).
#include <cstdint>
#include <functional>
#include <string>

#include "platform/physics/physics.hpp"
#include "platform/runtime/event.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class bicycle_code;
class RoadPooling;

class PlayerHandler : public Behaviour {
    VR_CLASS(PlayerHandler)

    using onPlayerSpawned = std::function<void(PlayerHandler& player)>;
    using onPlayerDied = std::function<void(PlayerHandler& player)>;

    Ref<bicycle_code> carController;  // on this object or its nearest parent with one
    Ref<RoadPooling> roadPooling;     // the scene's road pool, if any
    Ref<RigidBody> rigid;             // this object's body
    bool gameOver = false;            // stops the statistics and the near-miss check
    float score = 0;                  // near-miss points of the run
    float timeLeft = 100;             // TimeAttack seconds left, never below 0
    int32_t combo = 0;
    int32_t maxCombo = 0;
    float speed = 0;                  // bicycle_code.playerSpeed, copied every frame
    float distance = 0;               // ridden, in thousands of units
    float highSpeedCurrent = 0;
    float highSpeedTotal = 0;
    float opposideDirectionCurrent = 0;  // OneWay: riding the left half of the road
    float opposideDirectionTotal = 0;
    int32_t minimumSpeedForGainScore = 0;  // unused: GameManager.minSpeedForGainScore rules
    int32_t minimumSpeedForHighSpeed = 0;
    Vec3 previousPosition{};
    std::string currentTrafficCarNameLeft;   // vehicle in the left ray; empty: none
    std::string currentTrafficCarNameRight;  // vehicle in the right ray; empty: none

    // Subscribe with an owner (add(this, fn)) so the callback ends with it.
    static Event<PlayerHandler&> OnPlayerSpawned;
    static Event<PlayerHandler&> OnPlayerDied;

    // Side rays: one award per vehicle as it leaves a ray. Forward ray: the
    // vehicle ahead is asked to change lanes. Once per physics step.
    void CheckNearMiss();
    // The reset rule for a rider off the road; it only acts in a scene
    // without a GamePlayHandler, which a PlayerHandler cannot run without.
    void CheckStatus();
    // 100 x clamp(combo / 1.5, 1, 20).
    static float nearMissAward(int32_t combo);
    // Ends the run once: sets gameOver and raises OnPlayerDied.
    void EndRun();

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onContactEnter(const Contact& contact) override;

private:
    void sideRay(Vec3 origin, Vec3 direction, float minSpeed, int mask, std::string& marker);
    bool runFailed() const;  // the level controller shows its failure panel
};

}  // namespace vr::game
