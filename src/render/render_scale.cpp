#include "render/render_scale.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {
float tenths(float s) { return std::round(s * 10.0f) / 10.0f; }
}  // namespace

float RenderScaler::frame(double workMs) {
    if (!std::isfinite(workMs) || workMs < 0) return scale_;
    times_[count_++] = workMs;
    if (count_ < kWindow) return scale_;
    count_ = 0;
    std::array<double, kWindow> sorted = times_;
    auto slow = sorted.begin() + static_cast<std::ptrdiff_t>(kWindow * 9 / 10);
    std::nth_element(sorted.begin(), slow, sorted.end());
    lastSlow_ = *slow;
    if (lastSlow_ > budget_ * 0.92 && scale_ > lowest_) {
        // Late: down at once, by the pixels the slow end says it needs shed
        // (a step, or two when far over), so a slow machine gets there in
        // a second or two rather than a step each half second.
        double fits = static_cast<double>(scale_) * std::sqrt(budget_ * 0.85 / lastSlow_);
        float steps = fits < static_cast<double>(scale_ - 1.5f * kStep) ? 2.0f : 1.0f;
        scale_ = std::max(lowest_, tenths(scale_ - steps * kStep));
        roomy_ = 0;
        return scale_;
    }
    // The picture's cost goes with its pixels; counting all the work as
    // pixels keeps the guess on the safe side.
    float up = std::min(1.0f, tenths(scale_ + kStep));
    double ratio = static_cast<double>(up) / static_cast<double>(scale_);
    bool room = up > scale_ && lastSlow_ * ratio * ratio < budget_ * 0.8;
    roomy_ = room ? roomy_ + 1 : 0;
    if (roomy_ >= 2) {
        scale_ = up;
        roomy_ = 0;
    }
    return scale_;
}

}  // namespace vr::render
