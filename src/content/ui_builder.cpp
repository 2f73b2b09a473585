#include "content/ui_builder.hpp"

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
    scaler->matchWidthOrHeight = 0.5f;
    o->add<ui::GraphicRaycaster>();
    return *o;
}

SceneObject& panel(SceneObject& parent, std::string name, Color color, bool active) {
    SceneObject& o = element(parent, std::move(name));
    ui::rectOf(o).stretch();
    o.add<ui::Image>()->color = color;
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
    ui::rectOf(*label(o, "Label", std::move(text), {0.5f, 0.5f}, size).object()).stretch();
    return *b;
}

void onClick(ui::Button& b, SceneObject& target, std::string operation, OpArg arg) {
    b.onClick.addOperation(&target, std::move(operation), std::move(arg));
}

}  // namespace vr::content::uib
