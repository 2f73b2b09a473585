/*
 * Checks images that are generated from nothing but a name: the same name gives the same pixels,
 * the shop items' names all give different ones, and words in a name choose the material or sprite
 * shape. Patterns are compared byte by byte, materials only by their mean colour.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/texture_gen.hpp"

namespace vr::render {
namespace {

TEST(GeneratedTextures, EveryShopItemGetsItsOwnPatternTheSameEachRun) {
    std::set<std::vector<uint8_t>> seen;
    for (const char* prefix : {"Character", "Cycle"})
        for (int i = 0; i < 10; ++i) {
            std::string name = prefix + std::to_string(i);
            Image a = generateTexture(name);
            EXPECT_EQ(a.rgba, generateTexture(name).rgba) << name;
            // The set is shared by both prefixes, so a Cycle pattern may not repeat a Character
            // one either.
            EXPECT_TRUE(seen.insert(a.rgba).second) << name << " repeats another item's pattern";
        }
}

TEST(GeneratedTextures, MaterialWordsPickTheirMaterial) {
    auto mean = [](const Image& img) {
        double s[3] = {0, 0, 0};
        for (size_t i = 0; i < img.rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) s[c] += img.rgba[i + static_cast<size_t>(c)];
        // Four bytes make a pixel, so this is the pixel count times 255, which brings each
        // channel's mean into 0 to 1. Alpha is left out of the sums.
        double n = static_cast<double>(img.rgba.size() / 4) * 255.0;
        return std::array<double, 3>{s[0] / n, s[1] / n, s[2] / n};
    };
    auto road = mean(generateTexture("Road_Asphalt"));
    EXPECT_NEAR(road[0], road[1], 0.03);
    EXPECT_LT(road[0], 0.5);
    auto grass = mean(generateTexture("grass_field"));
    EXPECT_GT(grass[1], grass[0] + 0.1);
    // Sprites: discs are transparent in the corners, panels are not in the middle.
    Image disc = generateSprite("coin_icon");
    EXPECT_EQ(disc.px(0, 0)[3], 0);
    EXPECT_EQ(disc.px(kSpriteSize / 2, kSpriteSize / 2)[3], 255);
    EXPECT_FALSE(spriteIsSliced("coin_icon"));
    EXPECT_TRUE(spriteIsSliced("panel_bg"));
}

}  // namespace
}  // namespace vr::render
