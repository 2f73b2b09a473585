#pragma once
// The endless scene's traffic: clones the vehicle templates once and, every
// frame, moves each vehicle more than 45 units behind the rider into a random
// lane 200..389 units ahead.
#include <cstdint>

#include "platform/runtime/object.hpp"

namespace vr::game {

class TrafficCar;

class TrafficPooling : public Behaviour {
    VR_CLASS(TrafficPooling)

    struct TrafficCars {
        Ref<SceneObject> trafficCar;  // the template to clone
        int32_t frequence = 1;        // number of clones
    };

    static Ref<TrafficPooling> GlobalRefrence;
    static TrafficPooling* Instance();

    Ref<SceneObject> reference;     // the rider
    List<Ref<SceneObject>> lines;   // lane markers, by increasing x; only x is used
    bool animateNow = false;        // recycling runs while true; set before the first frame
    List<TrafficCars> trafficCars;  // the templates
    List<Ref<TrafficCar>> _trafficCars;  // the pool, in creation order

    static constexpr float kRecycleBehind = 45;
    static constexpr int kAheadMin = 200;  // whole units ahead, both included
    static constexpr int kAheadMax = 389;

    void CreateTraffic();
    void AnimateTraffic();
    void ReAlignTraffic(TrafficCar& realignableObject);

    void onStart() override;
    void onFrame() override;

private:
    bool laneless_ = false;  // no lane markers: recycling is off (logged once)
};

}  // namespace vr::game
