/*
 * Builds menu elements as scene objects by layering small helpers: element makes the bare object,
 * group places it, image and label add a graphic, and button combines an image with a stretched
 * label. The helpers return references to what they made, so builders can adjust it or use it as
 * the next parent. Portrait placement, grids, keys and click wiring are applied afterwards to
 * elements that already exist.
 */
#include "content/ui_builder.hpp"

#include <algorithm>

namespace vr::content::uib {
namespace {

SceneObject& element(SceneObject& parent, std::string name) {
    SceneObject* o = parent.runtime().create(std::move(name), &parent);
    ui::rectOf(*o);
    return *o;
}

}  // namespace

SceneObject& canvas(Runtime& rt, std::string name, int sortingOrder) {
    SceneObject* o = rt.create(std::move(name));
    o->add<ui::Canvas>()->sortingOrder = sortingOrder;
    auto* scaler = o->add<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = kReferenceScreen;
    // Never smaller than the reference (turned with the screen): a 4:3 tablet
    // or a tall phone gets more room around the same layout, never a squeeze.
    scaler->screenMatchMode = ui::ScreenMatchMode::Expand;
    scaler->followOrientation = true;
    o->add<ui::GraphicRaycaster>();
    return *o;
}

SceneObject& panel(SceneObject& parent, std::string name, Color color, bool active) {
    SceneObject& o = element(parent, std::move(name));
    ui::rectOf(o).stretch();
    o.add<ui::Image>()->color = color;
    o.add<ui::SafeArea>();
    if (!active) o.setActive(false);
    return o;
}

SceneObject& group(SceneObject& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset) {
    SceneObject& o = element(parent, std::move(name));
    ui::rectOf(o).place(anchor, size, offset);
    return o;
}

ui::Image& image(SceneObject& parent, std::string name, Vec2 anchor, Vec2 size, Vec2 offset, Color color,
                 std::string sprite) {
    SceneObject& o = group(parent, std::move(name), anchor, size, offset);
    auto* img = o.add<ui::Image>();
    img->color = color;
    img->sprite = std::move(sprite);
    return *img;
}

ui::Text& label(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 size, Vec2 offset,
                int fontSize) {
    SceneObject& o = group(parent, std::move(name), anchor, size, offset);
    auto* t = o.add<ui::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->alignment = ui::TextAnchor::MiddleCenter;
    t->raycastTarget = false;  // labels never take the pointer from their button
    return *t;
}

ui::Button& button(SceneObject& parent, std::string name, std::string text, Vec2 anchor, Vec2 size, Vec2 offset,
                   Color color) {
    ui::Image& img = image(parent, std::move(name), anchor, size, offset, color);
    SceneObject& o = *img.object();
    auto* b = o.add<ui::Button>();
    b->targetGraphic = &img;
    // The size given to the label is only a starting value, as stretch then makes it fill the
    // button.
    ui::rectOf(*label(o, "Label", std::move(text), {0.5f, 0.5f}, size).object()).stretch();
    return *b;
}

void portrait(SceneObject& o, Vec2 anchor, Vec2 size, Vec2 offset) { ui::rectOf(o).placePortrait(anchor, size, offset); }

namespace {
// Gives the centre of cell i, with row 0 at the top. For 5 cells in 3 columns and a step of 100 by
// 50, cell 4 is in row 1, column 1; that row holds 2 cells, so its offset is x = 50, y = -25.
Vec2 cellAt(size_t i, size_t count, int columns, Vec2 step, Vec2 centre) {
    // A column count of zero or less becomes 1, which keeps the divisions below valid.
    const size_t cols = static_cast<size_t>(std::max(columns, 1));
    const size_t rows = (count + cols - 1) / cols;
    const size_t row = i / cols, col = i % cols;
    // A short last row is centred.
    const size_t inRow = row + 1 == rows ? count - row * cols : cols;
    float x = (static_cast<float>(col) - static_cast<float>(inRow - 1) / 2) * step.x;
    float y = (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * step.y;
    return {centre.x + x, centre.y + y};
}
}  // namespace

void grid(const std::vector<SceneObject*>& cells, int landscapeColumns, int portraitColumns, Vec2 size, Vec2 step,
          Vec2 centre) {
    for (size_t i = 0; i < cells.size(); ++i) {
        // Skipped cells still count in i and in cells.size(), so their neighbours do not close the
        // gap.
        if (!cells[i]) continue;
        ui::RectTransform& r = ui::rectOf(*cells[i]);
        r.place({0.5f, 0.5f}, size, cellAt(i, cells.size(), landscapeColumns, step, centre));
        r.placePortrait({0.5f, 0.5f}, size, cellAt(i, cells.size(), portraitColumns, step, centre));
    }
}

void keys(SceneObject& panel, ui::Button* enter, ui::Button* back) {
    auto* k = panel.get<ui::KeyShortcuts>();
    // The existing component is reused, so a second call replaces both buttons rather than adding
    // a rival set of shortcuts.
    if (!k) k = panel.add<ui::KeyShortcuts>();
    k->onEnter = enter;
    k->onBack = back;
}

void keys(Runtime& rt, std::initializer_list<PanelKeys> rows) {
    // Names are resolved now, not when a key is pressed, so the panels and buttons must exist
    // before this call. A name that finds nothing gives a null button.
    auto button = [&rt](const char* name) -> ui::Button* {
        if (!name || !*name) return nullptr;
        SceneObject* o = rt.findIncludingInactive(name);
        return o ? o->get<ui::Button>() : nullptr;
    };
    for (const PanelKeys& r : rows)
        if (SceneObject* p = rt.findIncludingInactive(r.panel)) keys(*p, button(r.enter), button(r.back));
}

void onClick(ui::Button& b, SceneObject& target, std::string operation, OpArg arg) {
    b.onClick.addOperation(&target, std::move(operation), std::move(arg));
}

}  // namespace vr::content::uib
