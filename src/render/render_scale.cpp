#include "render/render_scale.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {
float tenths(float s) { return std::round(s * 10.0f) / 10.0f; }
}  // namespace

double RenderScaler::predict(float scale) const {
    double fixed = std::min(fixedMs_, lastSlow_ * 0.9);
    double r = static_cast<double>(scale) / static_cast<double>(scale_);
    return fixed + (lastSlow_ - fixed) * r * r;
}

void RenderScaler::learn() {
    if (measuredScale_ > scale_ && lastSlow_ <= measuredSlow_) {
        // The windows either side of a step down: what went with the pixels,
        // and what stayed (the window-sized passes, the game), in ms. A
        // window slower after the step says the load changed: nothing learned.
        double a = static_cast<double>(measuredScale_) * measuredScale_, b = static_cast<double>(scale_) * scale_;
        double perPixel = (measuredSlow_ - lastSlow_) / (a - b);
        fixedMs_ = std::max(0.0, lastSlow_ - perPixel * b);
    }
    measuredScale_ = scale_;
    measuredSlow_ = lastSlow_;
}

float RenderScaler::frame(double workMs) {
    if (!std::isfinite(workMs) || workMs < 0) return scale_;
    times_[count_++] = workMs;
    if (count_ < kWindow) return scale_;
    count_ = 0;
    std::array<double, kWindow> sorted = times_;
    auto slow = sorted.begin() + static_cast<std::ptrdiff_t>(kWindow * 9 / 10);
    std::nth_element(sorted.begin(), slow, sorted.end());
    lastSlow_ = *slow;
    learn();
    if (lastSlow_ > budget_ * 0.92 && scale_ > lowest_) {
        // Late: down at once, by the pixels the slow end says it needs shed
        // (a step, or two when far over), so a slow machine gets there in
        // a second or two rather than a step each half second.
        float steps = predict(scale_ - 1.5f * kStep) > budget_ * 0.85 ? 2.0f : 1.0f;
        float down = std::max(lowest_, tenths(scale_ - steps * kStep));
        roomy_ = 0;
        // Unless the smaller picture would neither be in time nor much
        // faster (the work that does not shrink with it is most of the
        // frame): it would only blur.
        double then = predict(down);
        if (then <= budget_ * 0.92 || then < lastSlow_ - budget_ * kWorthIt) scale_ = down;
        return scale_;
    }
    float up = std::min(1.0f, tenths(scale_ + kStep));
    bool room = up > scale_ && predict(up) < budget_ * 0.8;
    roomy_ = room ? roomy_ + 1 : 0;
    if (roomy_ >= 2) {
        scale_ = up;
        roomy_ = 0;
    }
    return scale_;
}

}  // namespace vr::render
