#pragma once
// The rate-us panel the level-complete sequence opens: choose stars, then
// rate (the store page) or close; either way the level completes.
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class RateUsHandler : public Behaviour {
    VR_CLASS(RateUsHandler)

    static constexpr float kWinDelay = 1.5f;  // scaled seconds from rating to completion

    Ref<SceneObject> BackButton;  // shown once a star is chosen
    Ref<SceneObject> rateBtn;     // shown once a star is chosen
    Ref<SceneObject> starsPack;   // the empty stars to choose from
    List<Ref<SceneObject>> fillStars;  // the filled stars, in order
    static Ref<RateUsHandler> ins;     // registered before the first frame

    // Scene-bound operations.
    void fill_start(int index);
    void RateUSDone();
    void Close();
    void win();  // delayed step after rating

    void onStart() override;
};

}  // namespace vr::game
