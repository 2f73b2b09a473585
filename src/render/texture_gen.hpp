#pragma once
// Textures generated at start-up instead of loaded from files: a pattern
// for every texture name a scene uses (the shop's riders and bicycles each get
// their own), the UI's sprite shapes and the soft light-maps.
#include <cstdint>
#include <string_view>
#include <vector>

namespace vr::render {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows bottom first, 4 bytes a pixel

    uint8_t* px(int x, int y) { return &rgba[static_cast<size_t>((y * width + x) * 4)]; }
    const uint8_t* px(int x, int y) const { return &rgba[static_cast<size_t>((y * width + x) * 4)]; }
};

// A tileable surface pattern. Names with a known material word ("asphalt",
// "road", "grass", "sand", "dirt", "wood", "brick", "metal", "checker",
// "finish", "stripe") get that material; any other name gets a two-colour
// pattern picked from the name, the same for the same name every run.
Image generateTexture(std::string_view name);

// A UI sprite: an icon's name (render/icons.hpp) draws the icon; names with "circle", "round", "coin", "dot", "knob" or
// "handle" are discs; "arrow" points right; everything else is a rounded
// rectangle meant to be drawn nine-sliced with kSpriteBorder.
Image generateSprite(std::string_view name);
constexpr int kSpriteSize = 64;
constexpr int kSpriteBorder = 16;  // pixels of the rounded corners at kSpriteSize
bool spriteIsSliced(std::string_view name);
// Whether the name asks for one of the plain UI shapes above (a panel, a
// button, a bar, a disc, a knob, an arrow) rather than a picture.
bool isPanelSprite(std::string_view name);

// Soft baked light for light-mapped renderers (brightness in red, 1 = unlit).
Image generateLightmap(int index);

// FNV-1a, so patterns stay the same from run to run.
uint32_t nameHash(std::string_view name);

}  // namespace vr::render
