/*
 * Gives a hurdle a random x within the road's limits when it is enabled, or deactivates it on
 * early levels of the Levels family.
 */
#include "game/pickups/change_hurdles.hpp"

#include "game/core/play_session.hpp"
#include "game/pickups/pickup_rules.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using namespace pickups;

void changeHurdles::onEnable() {
    SceneObject& hurdle = *object();
    const PlaySession session = PlaySession::read();
    const bool bare = session.levels() && !hurdle.compareTag("CoinShow");
    const int level = session.level;
    float lo = kMinX, hi = kMaxX;
    if (runtime().sceneName() == kNarrowScene) {
        // At level 5 a hurdle is removed in the narrow scene, but placed between -4.2 and 4.2 in
        // the others.
        if (bare && level <= kLastBareLevelNarrow) {
            hurdle.setActive(false);
            return;
        }
        lo = kNarrowMinX;
        hi = kNarrowMaxX;
    } else if (bare && level <= kLastBareLevel) {
        hurdle.setActive(false);
        return;
    }
    Vec3 p = hurdle.position();
    p.x = random::range(lo, hi);
    hurdle.setPosition(p);
}

}  // namespace vr::game
