#pragma once
// Drawable UI elements: images (plain panels included) and texts.
#include <string>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"

namespace vr::ui {

class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;  // takes (and blocks) the pointer

    // The element's layout (null when its object has no RectTransform).
    RectTransform* rectTransform() const;
    // Colour as drawn: own colour x selectable tint x canvas-group alpha.
    Color drawColor() const;
    // Tint a Selectable applies (its state colour); white when none.
    Color tint = Color::white();
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
    VR_CLASS_NO_OPS(Image)
    VR_CLONABLE(Image)

    std::string sprite;  // texture name; empty draws a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0: from the left / bottom
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float v);  // clamped to 0..1; NaN leaves it unchanged

private:
    float fillAmount_ = 1;
};

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
    VR_CLASS_NO_OPS(Text)
    VR_CLONABLE(Text)

    static constexpr const char* kDefaultFont = "default";

    std::string text;
    std::string font = kDefaultFont;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool richText = true;
};

}  // namespace vr::ui
