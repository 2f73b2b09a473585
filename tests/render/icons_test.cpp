// The icon set: every icon is a real picture (a shape with an outline on a
// transparent ground, not a blank square), the names the scenes use are all
// drawn, and no UI image in any game scene asks for a picture we do not draw.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/scene_table.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "render/icons.hpp"
#include "render/texture_gen.hpp"

namespace vr::render {
namespace {

TEST(Icons, EachIconIsAnOutlinedShapeOnATransparentGroundAndUnlikeTheOthers) {
    std::set<std::vector<uint8_t>> seen;
    for (std::string_view name : iconNames()) {
        SCOPED_TRACE(std::string(name));
        Image img = drawIcon(name);
        ASSERT_EQ(img.width, kIconSize);
        int opaque = 0, dark = 0, light = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.px(x, y);
                if (p[3] < 200) continue;
                ++opaque;
                int sum = p[0] + p[1] + p[2];
                (sum < 300 ? dark : light) += 1;
            }
        int all = img.width * img.height;
        EXPECT_EQ(img.px(0, 0)[3], 0) << "the corners show what is behind";
        EXPECT_EQ(img.px(img.width - 1, img.height - 1)[3], 0);
        EXPECT_GT(opaque, all / 8) << "big enough to read";
        EXPECT_LT(opaque, all * 9 / 10) << "a shape, not a square";
        EXPECT_GT(dark, opaque / 25) << "a darker outline";
        EXPECT_GT(light, opaque / 4) << "a lighter fill";
        EXPECT_TRUE(seen.insert(img.rgba).second) << "looks like another icon";
        EXPECT_FALSE(spriteIsSliced(name)) << "icons are drawn whole, not nine-sliced";
    }
}

TEST(Icons, TheAgreedNamesAndTheOlderOnesAreAllDrawn) {
    for (const char* name : {"icon_coin", "icon_clock", "icon_life", "icon_pause", "icon_play", "icon_camera", "icon_bell",
                             "icon_steering", "icon_tilt", "icon_hand", "icon_lock", "icon_star", "icon_sound_on", "icon_sound_off",
                             "icon_share", "icon_rate", "icon_shop", "icon_trophy", "icon_settings", "icon_arrow_left",
                             "icon_arrow_right", "icon_ad", "icon_endless", "hand", "tilt"})
        EXPECT_TRUE(isIconName(name)) << name;
    EXPECT_EQ(drawIcon("hand").rgba, drawIcon("icon_hand").rgba);
    EXPECT_FALSE(isIconName("handle"));
    EXPECT_FALSE(isIconName("panel"));
}

// A sprite name the renderer has no picture for draws as a plain rounded
// square: a blank where the player expects an icon.
TEST(Icons, EveryImageInEveryGameSceneShowsAnIconOrAPanelShape) {
    ProgressStore::instance().resetForTests();
    Runtime rt;
    installServices(rt);
    content::registerScenes(rt);
    std::map<std::string, std::string> unknown;  // sprite -> where
    std::set<std::string> icons;
    for (int i = 0; i < rt.sceneCount(); ++i) {
        const SceneInfo* info = rt.sceneInfo(i);
        if (!info || info->name.rfind("Fixture", 0) == 0 || info->name.rfind("Render", 0) == 0) continue;
        ASSERT_TRUE(rt.loadScene(i));
        rt.frame(1.0 / 50);
        for (ui::Image* img : rt.findBehaviours<ui::Image>(true)) {
            const std::string& s = img->sprite;
            if (s.empty()) continue;
            if (isIconName(s)) icons.insert(s);
            else if (!isPanelSprite(s)) unknown.emplace(s, info->name + "/" + img->object()->name);
        }
    }
    for (const auto& [sprite, where] : unknown) ADD_FAILURE() << "no picture for sprite \"" << sprite << "\" (" << where << ")";
    EXPECT_TRUE(icons.count("icon_clock")) << "the HUD's clock shows its icon";
}

}  // namespace
}  // namespace vr::render
