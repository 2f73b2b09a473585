#pragma once
// The window's render scale, chosen from how long its frames take: lowered a
// step (two when far over) when frames run late, raised a step when the larger picture would still
// fit with room to spare. Decisions are made over whole windows of frames,
// on their slow end (a hitch or two do not count), and a step up needs more
// evidence than a step down, so the picture does not flicker between sizes.
// The cost of a size is foretold from two parts: what shrinks with the
// scene's pixels and what does not (the window-sized copy and UI, the game),
// the second learned from the windows either side of each step down; a step
// down that would neither end the lateness nor save much is not taken.
#include <array>
#include <cstddef>

namespace vr::render {

class RenderScaler {
public:
    static constexpr float kStep = 0.1f;
    static constexpr size_t kWindow = 30;  // frames a decision looks at (half a second at 60 fps)
    static constexpr double kWorthIt = 0.1;  // of the budget: the least a step down must save, unless it ends the lateness

    // `budgetMs`: the time a frame may take (60 fps: 16.7 ms); `lowest`: the floor.
    explicit RenderScaler(double budgetMs = 1000.0 / 60.0, float lowest = 0.5f) : budget_(budgetMs), lowest_(lowest) {}

    // One frame's work in milliseconds (the game's frame and its picture
    // finished), drawn at the current scale; returns the scale for the next.
    float frame(double workMs);
    float scale() const { return scale_; }
    // The slow end (90th percentile) of the last decision's window, ms.
    double lastSlow() const { return lastSlow_; }
    // What of a frame does not shrink with the scene's pixels, ms (0 until a step shows it).
    double fixedMs() const { return fixedMs_; }

private:
    double budget_;
    float lowest_;
    float scale_ = 1;
    std::array<double, kWindow> times_{};
    size_t count_ = 0;
    int roomy_ = 0;  // windows in a row that had room for a step up
    double lastSlow_ = 0;
    double fixedMs_ = 0;
    float measuredScale_ = 0;  // the last window's scale and slow end
    double measuredSlow_ = 0;
    double predict(float scale) const;  // the slow end at another scale, from this window's
    void learn();
};

}  // namespace vr::render
