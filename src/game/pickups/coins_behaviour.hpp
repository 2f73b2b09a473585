#pragma once
// A coin on the course. Riding through it pays 10 to the run's score and to
// the stored coin balance, then hides it back at its start place until a
// delayed `coin` shows it again (15 s in Levels, 25 s in Endless).
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CoinsBehaviour : public Behaviour {
    VR_CLASS(CoinsBehaviour)
    VR_CLONABLE(CoinsBehaviour)

    static constexpr int kValue = 10;
    static constexpr float kRespawnLevels = 15.0f;
    static constexpr float kRespawnEndless = 25.0f;

    bool isonce = false;  // collectable; set before the first frame
    Vec3 pos{};           // local position at the start, restored on collection

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

    void coin();  // shows the coin again and makes it collectable
};

}  // namespace vr::game
