#pragma once
// After the finish line: the three finish camera rigs, the reward panel's
// two count-ups (the level score, then the coin balance) and the rate-us
// stars. Part of GameManager: the field names are the scene's; the timing
// (what follows what, by operation name) stays on GameManager.
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

struct FinishCountUp {
    static constexpr int kLevelScoreStepsPerFrame = 51;
    static constexpr int kBalanceStepsPerFrame = 241;
    static constexpr int kStarCount = 5;
    // A count-up ends within this many frames (3 s at 60 fps). Counts that
    // would take longer at one a step (a balance past 43,380, far beyond
    // what play reaches) advance by the same larger stride every step.
    static constexpr int kMaxCountFrames = 180;

    List<Ref<SceneObject>> cams;     // [0], [1], [2]: finish-line camera rigs
    Ref<ui::Text> winText;           // counted-up level score on the reward panel
    Ref<ui::Text> Score_;            // counted-up coin balance on the reward panel
    Ref<SceneObject> ScoreBar;       // the reward panel's score bar
    Ref<SceneObject> coinImg;        // shown when the level score has been counted
    List<Ref<SceneObject>> stars;    // the rate-us panel's five stars

    // The level score as a whole count, truncated toward zero and kept in range.
    static int wholeScore(float score);
    // How much one step of a count-up adds: 1, or more for counts that
    // would otherwise outlast kMaxCountFrames.
    static int countStride(int count, int stepsPerFrame);
    // The rate-us panel comes after levels 4, 8 and 12 until the player rated.
    static bool rateUsDue(int level);
    void lightStar(int index) { stars[index]->setActive(true); }
    void clearStars();
};

}  // namespace vr::game
