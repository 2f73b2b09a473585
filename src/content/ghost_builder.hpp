#pragma once
// The ghost of a level scene: "Ghost" (GhostRider with its GhostFigure: no
// collider, no tag, no parts), the gap read-out "GhostGap" over the HUD, and
// on the level-complete panel the hidden "NewBest" line ("NewBestText") with
// "RaceGhostButton", which restarts the level against the new ghost.
#include "content/ride_rig.hpp"

namespace vr::content {

void buildGhost(Runtime& rt, const RideRig& rig);

}  // namespace vr::content
