#pragma once
// Placed along the course: casts rays to its left and right; the bicycle
// passing close at speed earns a "10 + " pop-up and 10 score.
#include <cstdint>

#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

class bicycle_code;

class CollisionStatus : public Behaviour {
    VR_CLASS(CollisionStatus)

    Ref<bicycle_code> Player;
    Ref<ui::Text> ScoreUpdate;  // the level's pop-up text
    float Range = 5;            // ray length

    // Operations.
    void StatusUpdate();
    void DisbaleObject();
    void Enableboolen();

    // Its rays (Range, 5 m) reach the rider only from within a few metres.
    float frameReach() const override { return 40; }
    void onStart() override;
    void onFrame() override;

private:
    friend struct RidingProbe;
    bool isPlus = false;  // the score bonus is cooling down
    int32_t currentChance = 0;
};

// Finds the bicycle and does nothing more.
class cycleboystop : public Behaviour {
    VR_CLASS_NO_OPS(cycleboystop)

    Ref<bicycle_code> Player;
    float speed = 0;

    void onCreate() override;
    void onFrame() override {}
};

}  // namespace vr::game
