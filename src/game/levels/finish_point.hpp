#pragma once
// The finish trigger: ends the ride, stops the level timer, hands over to
// the finish cameras and, two real seconds later, to the level-complete
// count-up. A rider whose timer has run below zero is ignored.
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/ui_event.hpp"

namespace vr::game {

class FinishPoint : public Behaviour {
    VR_CLASS(FinishPoint)

    static Ref<FinishPoint> GlobalRefrence;
    static FinishPoint* Instance();

    ui::UiEvent<> OnDie;          // listeners called when the rider crosses the finish
    Ref<SceneObject> player;      // "rigid_bike", found before the first frame
    Ref<SceneObject> GameManeger; // "GameManager", found before the first frame

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

    void cam1();
    void cam2();
    void cam3();

private:
    Sequence rewardAfterRealDelay();
};

}  // namespace vr::game
