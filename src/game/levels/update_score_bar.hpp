#pragma once
// Carried by the reward panel's score bar: once the level score has been
// counted, the scene (the bar's animation or a button) calls ScoreBar to
// start counting the coin balance.
#include "platform/runtime/object.hpp"

namespace vr::game {

class UpdateScoreBar : public Behaviour {
    VR_CLASS(UpdateScoreBar)

    void ScoreBar();
};

}  // namespace vr::game
