// The ghost rider on screen: see-through over the road, not missing and not
// opaque. The same frame is shot without it, with it as the game draws it
// and with it fully opaque; where it shows, the first two differ by its
// opacity's share of what the opaque one changes.
#include "offscreen.hpp"

#include <algorithm>
#include <vector>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/visual/ghost_figure.hpp"

namespace vr::render::testing {
namespace {

class GhostShot : public OffscreenTest {
protected:
    void declineOffer() {
        if (SceneObject* no = rt_->find("No Thanks")) no->get<ui::Button>()->click();
    }
};

TEST_F(GhostShot, TheGhostIsSeeThroughBesideThePlayer) {
    ProgressStore& store = ProgressStore::instance();
    store.setString(keys::Mode, "LevelsButton");
    store.setInt(keys::Levels, 2);
    store.setInt("initial1", 1);
    if (!load("LevelScene 2", 2)) GTEST_SKIP() << "no level scenes in this build";
    fastForward(1);
    declineOffer();
    fastForward(3, [&] { return rt_->find("RewardOfferPanel") != nullptr; });
    declineOffer();
    fastForward(0.5);
    rt_->setTimeScale(0);  // the same frame three times
    SceneObject* bike = rt_->find("rigid_bike");
    SceneObject* ghostObj = rt_->find("Ghost");
    ASSERT_TRUE(bike && ghostObj);
    auto* ghost = ghostObj->get<visual::GhostFigure>();
    ASSERT_NE(ghost, nullptr);
    ghost->pose.position = bike->position() + Vec3{2.2f, 0, 1.5f};
    ghost->pose.rotation = bike->rotation();
    ghost->pose.crankAngle = 40;

    ghost->opacity = 0;
    Picture none = shoot();
    ghost->opacity = 0.4f;
    Picture seen = shoot();
    seen.save("ghost_beside_player");
    ghost->opacity = 1;
    Picture opaque = shoot();

    // Every pixel the opaque ghost changes clearly: how much of that change the see-through one makes.
    std::vector<float> shares;
    const auto& a = none.img.rgba;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        float full = 0, part = 0;
        for (size_t k = 0; k < 3; ++k) {
            full += static_cast<float>(opaque.img.rgba[i + k]) - a[i + k];
            part += static_cast<float>(seen.img.rgba[i + k]) - a[i + k];
        }
        if (std::abs(full) > 120) shares.push_back(part / full);
    }
    ASSERT_GT(shares.size(), 200u) << "the ghost is missing";
    std::nth_element(shares.begin(), shares.begin() + static_cast<long>(shares.size() / 2), shares.end());
    const float median = shares[shares.size() / 2];
    EXPECT_GT(median, 0.25f) << "the ghost barely shows";
    EXPECT_LT(median, 0.6f) << "the ghost is drawn (nearly) opaque";
}

}  // namespace
}  // namespace vr::render::testing
