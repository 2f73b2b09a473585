#pragma once
// Rebuilds a Bullet broadphase tree top-down into exactly the tree Bullet's
// own btDbvt::optimizeTopDown makes (the same shape, child order and boxes,
// nodes taken and freed in the same order), in far less time: Bullet joins
// the last few hundred leaves of each branch by trying every pair again for
// every join; here the pairs' sizes are kept and only those a join changed
// are looked at again. A course's tree of a few hundred colliders took
// milliseconds, in the middle of a frame.
#include <btBulletCollisionCommon.h>

namespace vr::physics::detail {

void rebuildTopDown(btDbvt& tree, int bottomUpBelow = 128);

}  // namespace vr::physics::detail
