/*
 * Each frame this turns the keyboard's state into requests in the shared hub, through the
 * reference that onStart looks up first. Axes and key flags are written afresh every frame, while
 * the two lean values build up from frame to frame.
 */
#include "game/riding/control_hub.hpp"

#include <algorithm>

#include "platform/input/input.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using input::Key;

void keyboardControls::onStart() {
    ctrlHub = runtime().find("gameScenario");
    outsideControls = ctrlHub->get<controlHub>();
}

void keyboardControls::onFrame() {
    controlHub& hub = *outsideControls;
    bool wheelie = input::getKey(Key::Alpha2);

    // Forward throttle is scaled down a little; braking is not.
    if (!wheelie) {
        // Full throttle of 1 becomes about 0.9; full braking of -1 becomes about -0.9 and is
        // scaled back to -1 below.
        hub.Vertical = input::getAxis("Vertical") / 1.112f;
        if (hub.Vertical < 0) hub.Vertical *= 1.112f;
    }
    hub.Horizontal = input::getAxis("Horizontal");
    if (wheelie) {
        log::info("whelee");
        hub.Vertical = 1;
    }

    // Lean grows by 0.1 per frame, not per second, so full lean takes about ten frames.
    if (input::getKey(Key::F)) hub.VerticalMassShift = std::min(hub.VerticalMassShift + 0.1f, 1.0f);
    if (input::getKey(Key::V)) hub.VerticalMassShift = std::max(hub.VerticalMassShift - 0.1f, -1.0f);
    if (!input::getKey(Key::F) && !input::getKey(Key::V)) hub.VerticalMassShift = 0;

    if (input::getKey(Key::E)) hub.HorizontalMassShift = std::min(hub.HorizontalMassShift + 0.1f, 1.0f);
    if (input::getKey(Key::Q)) hub.HorizontalMassShift = std::max(hub.HorizontalMassShift - 0.1f, -1.0f);
    if (!input::getKey(Key::E) && !input::getKey(Key::Q)) hub.HorizontalMassShift = 0;

    hub.rearBrakeOn = input::getKey(Key::X);
    hub.restartBike = input::getKey(Key::R);
    hub.fullRestartBike = input::getKey(Key::RightShift);
    hub.reverse = input::getKeyDown(Key::C);
}

}  // namespace vr::game
