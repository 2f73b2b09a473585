/*
 * Leads from the player's crossing to the reward. The trigger stops the timing, marks the recorded
 * run, begins the level's finish and queues cam1, which shows a finish camera and starts the
 * real-time wait before the reward. cam2 and cam3 form a separate chain that switches between the
 * three camera rigs.
 */
#include "game/levels/finish_point.hpp"

#include "game/core/level_api.hpp"
#include "game/levels/timer.hpp"
#include "platform/runtime/runtime.hpp"
#include "game/replay/recorder.hpp"

namespace vr::game {

Ref<FinishPoint> FinishPoint::GlobalRefrence;
FinishPoint* FinishPoint::Instance() { return singleInstance(GlobalRefrence); }

void FinishPoint::onStart() {
    // Looked up by object name; onTriggerEnter takes the Timer from this object, so it must exist
    // under this name.
    GameManeger = runtime().find("GameManager");
    player = runtime().find("rigid_bike");
}

// No guard against a second crossing: each one runs the finish again.
void FinishPoint::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player")) return;
    Timer& timer = *Ref<Timer>(Timer::Instance());
    // Returns before the first side effect, so a late crossing leaves the timer and the recording
    // alone.
    if (timer.x < 0) return;  // out of time: only the panels lead on
    OnDie.invoke(this, "OnDie");
    Timer* own = GameManeger->get<Timer>();
    if (!own) raise(GameManeger->name + " has no Timer");
    own->setEnabled(false);
    timer.Stop();
    if (auto* rec = replay::Recorder::of(runtime())) rec->markFinish();
    runningLevel().beginFinish();
    // Queued by its registered name, so the string must match the one in VR_OPERATIONS.
    callLater("cam1", 0.0f);
    log::info("<b><color=green> Level Complete </color></b>");
}

void FinishPoint::cam1() {
    LevelApi level = runningLevel();
    level.finishCamera(1).setActive(true);
    level.setTrailEmitting(false);
    startSequence(rewardAfterRealDelay(), "Reward");
}

void FinishPoint::cam2() {
    const LevelApi level = runningLevel();
    level.finishCamera(0).setActive(false);
    level.finishCamera(2).setActive(false);
    level.finishCamera(1).setActive(true);
    callLater("cam3", 0.8f);
}

void FinishPoint::cam3() {
    const LevelApi level = runningLevel();
    level.finishCamera(0).setActive(false);
    level.finishCamera(1).setActive(false);
    level.finishCamera(2).setActive(true);
}

// Real time: the finish cameras play on whatever the time scale.
Sequence FinishPoint::rewardAfterRealDelay() {
    co_await WaitRealSeconds{2};
    // The level is looked up again after the wait, not held across it.
    runningLevel().reward();
}

VR_OPERATIONS(FinishPoint) {
    ops.add("cam1", &FinishPoint::cam1);
    ops.add("cam2", &FinishPoint::cam2);
    ops.add("cam3", &FinishPoint::cam3);
}

}  // namespace vr::game
