#pragma once
// A clearing zone: switches off any course object (coin, hurdle, checkpoint,
// magnet, ramp, clock, bomb) that overlaps it, so layouts can overlap safely.
#include <array>
#include <string_view>

#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class HurdlesOff : public Behaviour {
    VR_CLASS_NO_OPS(HurdlesOff)
    VR_CLONABLE(HurdlesOff)

    static constexpr std::array<std::string_view, 7> kClearedTags = {"coins", "hurdle", "checkpoint", "magnet",
                                                                     "Ramp",  "clock",  "bomb"};

    void onTriggerEnter(Collider& other) override;
};

}  // namespace vr::game
