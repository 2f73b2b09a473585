/*
 * Keeps a fixed set of vehicles circulating around the rider. onStart clones the templates into
 * _trafficCars, and each frame AnimateTraffic hands vehicles left behind to ReAlignTraffic, which
 * picks a lane and distance and has the TrafficCar reset itself. Nothing is created or destroyed
 * after the pool is filled.
 */
#include "game/endless/traffic_pooling.hpp"

#include "game/endless/traffic_car.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<TrafficPooling> TrafficPooling::GlobalRefrence;
TrafficPooling* TrafficPooling::Instance() { return singleInstance(GlobalRefrence); }

void TrafficPooling::onStart() {
    animateNow = true;
    CreateTraffic();
}

void TrafficPooling::onFrame() {
    if (animateNow) AnimateTraffic();
}

void TrafficPooling::CreateTraffic() {
    Runtime& rt = runtime();
    for (const TrafficCars& entry : trafficCars) {
        const SceneObject& original = *entry.trafficCar;
        for (int i = 0; i < entry.frequence; ++i) {
            // Clones start at the template's own pose and get a random lane only when first
            // recycled.
            SceneObject* clone = rt.clone(original, original.position(), original.rotation());
            clone->setActive(true);
            TrafficCar* car = clone->get<TrafficCar>();
            if (!car) {
                log::warn(objectName() + "/TrafficPooling: " + original.name + " has no TrafficCar; left out of the pool");
                // Further copies of this template would lack the component too, so the rest are
                // skipped.
                break;
            }
            _trafficCars.push_back(car);
        }
    }
    if (lines.empty()) {
        laneless_ = true;
        log::warn(objectName() + "/TrafficPooling: no lane markers; traffic is not recycled");
    }
}

void TrafficPooling::AnimateTraffic() {
    if (laneless_) return;
    const float riderZ = reference->position().z;
    // With the rider at z = 100, a vehicle at 54 is moved while one at exactly 55 stays.
    for (const auto& car : _trafficCars)
        if (riderZ > car->object()->position().z + kRecycleBehind) ReAlignTraffic(*car);
}

void TrafficPooling::ReAlignTraffic(TrafficCar& realignableObject) {
    if (lines.empty()) return;
    const int lane = random::range(0, lines.count());
    realignableObject.currentLine = lane;
    SceneObject& car = *realignableObject.object();
    const float ahead = static_cast<float>(random::range(kAheadMin, kAheadMax + 1));
    // Only x and z change; the height is kept because TrafficCar freezes vertical movement.
    car.setPosition({lines[lane]->position().x, car.position().y, reference->position().z + ahead});
    car.runOperation("OnReAligned");
}

VR_OPERATIONS(TrafficPooling) {
    ops.add("CreateTraffic", &TrafficPooling::CreateTraffic);
    ops.add("AnimateTraffic", &TrafficPooling::AnimateTraffic);
}

}  // namespace vr::game
