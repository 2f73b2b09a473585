#pragma once
// The level timer, on the "GameManager" object: counts the level's limit
// down in Levels mode (failing the run when it reaches exactly 0) or the
// elapsed seconds up in Endless mode; nothing below level 2. Waits are in
// scaled time, so it stands still while the game is paused.
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

class Timer : public Behaviour {
    VR_CLASS(Timer)

    static Ref<Timer> GlobalRefrence;
    static Timer* Instance();

    Ref<ui::Text> TimerText;  // ":" followed by the seconds
    List<int> TotalTime;      // entry n-1: time limit of level n, in seconds
    Ref<SceneObject> TimerBtn;  // shown when a timer runs
    int x = 0;  // seconds left (Levels) or elapsed (Endless); may go negative

    void onStart() override;

    void Stop();   // stops every timed sequence of the timer
    void start();  // starts counting up

private:
    Sequence countDown();
    Sequence countUp();
};

}  // namespace vr::game
