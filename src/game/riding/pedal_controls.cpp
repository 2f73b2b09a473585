#include "game/riding/pedal_controls.hpp"

#include "game/riding/bicycle_code.hpp"
#include "game/riding/control_hub.hpp"

namespace vr::game {

Ref<pedalControls> pedalControls::ins;

pedalControls* pedalControls::instance() { return singleInstance(ins); }

void pedalControls::StuntBunnyHope() {}
void pedalControls::StuntBackFlip360() {}
void pedalControls::StuntTurnLeft180() {}
void pedalControls::StuntBunnyShiftRight() {}
void pedalControls::StuntHoldForOneSecond() {}
void pedalControls::StuntManual() {}
void pedalControls::EnergyWaste() {}
void pedalControls::move() {}
void pedalControls::onStart() { ins = this; }
void pedalControls::onFrame() {}
void pedalControls::onPhysicsStep() {}
Sequence pedalControls::bunnyHop() { co_return; }
Sequence pedalControls::backFlip() { co_return; }
Sequence pedalControls::halfTurn() { co_return; }
Sequence pedalControls::hopAndShift() { co_return; }
Sequence pedalControls::hold() { co_return; }

VR_OPERATIONS(pedalControls) {
    ops.add("StuntBunnyHope", &pedalControls::StuntBunnyHope);
    ops.add("StuntBackFlip360", &pedalControls::StuntBackFlip360);
    ops.add("StuntTurnLeft180", &pedalControls::StuntTurnLeft180);
    ops.add("StuntBunnyShiftRight", &pedalControls::StuntBunnyShiftRight);
    ops.add("StuntHoldForOneSecond", &pedalControls::StuntHoldForOneSecond);
    ops.add("StuntManual", &pedalControls::StuntManual);
    ops.add("EnergyWaste", &pedalControls::EnergyWaste);
    ops.add("move", &pedalControls::move);
}

}  // namespace vr::game
