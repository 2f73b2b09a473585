#pragma once
// A hurdle's placement: every time it is enabled it takes a random sideways
// position on the road, or removes itself on the early levels. Hurdles tagged
// "CoinShow" are never removed.
#include "platform/runtime/object.hpp"

namespace vr::game {

class changeHurdles : public Behaviour {
    VR_CLASS_NO_OPS(changeHurdles)
    VR_CLONABLE(changeHurdles)

    // The one scene whose road is narrower and whose hurdles start a level later.
    static constexpr const char* kNarrowScene = "LevelScene 4";
    static constexpr int kLastBareLevelNarrow = 5;
    static constexpr int kLastBareLevel = 4;
    static constexpr float kNarrowMinX = -2.0f, kNarrowMaxX = 3.6f;
    static constexpr float kMinX = -4.2f, kMaxX = 4.2f;

    void onEnable() override;
};

}  // namespace vr::game
