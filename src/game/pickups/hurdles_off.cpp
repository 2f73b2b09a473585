/*
 * Deactivates whatever enters the zone if its tag exactly equals one of the cleared tags.
 */
#include "game/pickups/hurdles_off.hpp"

#include <algorithm>

namespace vr::game {

void HurdlesOff::onTriggerEnter(Collider& other) {
    SceneObject& o = *other.object();
    if (std::find(kClearedTags.begin(), kClearedTags.end(), o.tag) != kClearedTags.end()) o.setActive(false);
}

}  // namespace vr::game
