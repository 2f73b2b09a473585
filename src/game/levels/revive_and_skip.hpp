#pragma once
// The revive and skip offers of a failed run: the rewarded video each one
// waits for is in the app's PendingReward, so it survives the scene. Part
// of GameManager: the field names are the scene's.
#include "game/core/pending_reward.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

struct ReviveAndSkip {
    Ref<ui::Text> reviveText;  // line on the revive panel
    // Crossed on purpose: ReviveCount marks a skip waiting for a rewarded
    // video, skipCount a revive. Both reset at set-up.
    static inline int& ReviveCount = pendingReward.skipLevel;
    static inline int& skipCount = pendingReward.revive;

    static void clearPending() {
        ReviveCount = 0;
        skipCount = 0;
    }
    // The revive panel's line for the family played.
    void describe(bool levels) {
        reviveText->text = levels ? "YOU ARE SO CLOSE TO COMPLETE THE LEVEL" : "WATCH VIDEO AND ENJOY THE BICYCLE ROAD DRIVE";
    }
};

}  // namespace vr::game
