/*
 * Combines a graphic's colour, tint and group fade at each call, and keeps an image's fill within
 * range.
 */
#include "platform/ui/graphics.hpp"

#include <cmath>

#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"

namespace vr::ui {

RectTransform* Graphic::rectTransform() const { return get<RectTransform>(); }

Color Graphic::drawColor() const {
    Color c = color * tint;
    // Groups fade alpha only; red, green and blue stay as tinted.
    c.a *= groupStateOf(*object()).alpha;
    return c;
}

void Image::setFillAmount(float v) {
    if (std::isnan(v)) return;
    fillAmount_ = mathf::clamp01(v);
}

}  // namespace vr::ui
