#pragma once
// The game's icon set, drawn from shapes at start-up: a UI image whose sprite
// names an icon ("icon_coin", "icon_pause", ...) shows it in its own colours
// (the image's colour still tints it). Filled shapes with a darker outline,
// transparent around them, so a label beside or under one stays readable.
#include <string_view>
#include <vector>

#include "render/texture_gen.hpp"

namespace vr::render {

constexpr int kIconSize = 128;  // pixels of an icon's texture

// Whether `name` is one of the icons (case as written in the scene).
bool isIconName(std::string_view name);
// The icon's picture at kIconSize; an unknown name gives a transparent image.
Image drawIcon(std::string_view name);
// Every icon the set draws, for tools and tests.
const std::vector<std::string_view>& iconNames();

}  // namespace vr::render
