#pragma once
// The rewarded video the player asked for, waiting for its outcome. The
// video may end after the scene that asked for it is gone, so the request
// lives here rather than on that scene's objects. Each field is 1 while its
// reward waits; the outcome's handler pays it and sets it back to 0.
namespace vr::game {

struct PendingReward {
    int menuCash = 0;   // the main menu's cash reward (UI_Manager.reward)
    int skipLevel = 0;  // skip to the next level (GameManager.ReviveCount)
    int revive = 0;     // back to the checkpoint (GameManager.skipCount)

    void reset() { *this = PendingReward{}; }
};

// The one pending request of the app.
inline PendingReward pendingReward;

}  // namespace vr::game
