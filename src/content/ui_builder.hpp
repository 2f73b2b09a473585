#pragma once
// Small helpers for building screen-space menus in scene builders: a canvas,
// panels, labels and buttons placed by anchor, size and offset (canvas units
// of a 1920 x 1080 reference screen), and scene wiring of clicks to
// operations by name.
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui.hpp"

namespace vr::content::uib {

inline constexpr Vec2 kReferenceScreen{1920, 1080};

// Anchors: where in its parent an element is placed.
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTop{0.5f, 1};
inline constexpr Vec2 kBottom{0.5f, 0};
inline constexpr Vec2 kTopLeft{0, 1};
inline constexpr Vec2 kTopRight{1, 1};
inline constexpr Vec2 kBottomLeft{0, 0};
inline constexpr Vec2 kBottomRight{1, 0};

// A root canvas scaled with the screen from the reference size.
SceneObject& canvas(Runtime& rt, std::string name, int sortingOrder = 0);
// A full-screen panel (an image of `color`), optionally hidden.
SceneObject& panel(SceneObject& parent, std::string name, Color color, bool active = true);
// An empty element placed at anchor/size/offset, for grouping.
SceneObject& group(SceneObject& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset = {});
// An image placed at anchor/size/offset.
ui::Image& image(SceneObject& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset, Color color,
                 std::string sprite = {});
// A text label placed at anchor/size/offset.
ui::Text& label(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 size, Vec2 offset = {},
                int fontSize = 36);
// A button: an image it tints, with a centred label child named "Label".
ui::Button& button(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 size,
                   Vec2 offset = {}, Color color = {0.18f, 0.45f, 0.85f, 1});

// The placement `o` takes on portrait screens (it keeps its own on landscape ones).
void portrait(SceneObject& o, Vec2 anchor, Vec2 size, Vec2 offset = {});

// Lays `cells` out in a grid about `centre` (anchored at the parent's centre):
// `landscapeColumns` a row on landscape screens, `portraitColumns` on portrait
// ones, each cell `size` with `step` between cell centres. A null cell
// keeps its place empty.
void grid(const std::vector<SceneObject*>& cells, int landscapeColumns, int portraitColumns, Vec2 size, Vec2 step,
          Vec2 centre = {});

// Enter clicks `enter`, Escape / P / back clicks `back` while `panel` is the
// topmost panel shown (either may be null: that key does nothing there).
void keys(SceneObject& panel, ui::Button* enter, ui::Button* back);
// The same for objects named in the loaded scenes (null or "": none).
struct PanelKeys {
    const char* panel;
    const char* enter;
    const char* back;
};
void keys(Runtime& rt, std::initializer_list<PanelKeys> rows);

// Scene wiring: a click runs `operation` on `target` (with the fixed argument).
void onClick(ui::Button& b, SceneObject& target, std::string operation, OpArg arg = {});

}  // namespace vr::content::uib
