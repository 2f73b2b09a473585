/*
 * Keeps the two switch faces opposite to each other, reading the stored choice at start and
 * storing a new one before redrawing them.
 */
#include "game/frontend/ghost_switch.hpp"

#include "game/ghost/ghost_rider.hpp"

namespace vr::game {

void GhostSwitch::onStart() { showFaces(GhostRider::switchedOn()); }

void GhostSwitch::SwitchGhost(bool on) {
    GhostRider::setSwitchedOn(on);
    showFaces(on);
}

void GhostSwitch::showFaces(bool on) {
    GhostOn->setActive(on);
    GhostOff->setActive(!on);
}

VR_OPERATIONS(GhostSwitch) { ops.add("SwitchGhost", &GhostSwitch::SwitchGhost); }

}  // namespace vr::game
