// The ghost rider on screen: see-through over the road, not missing and not
// opaque. The same frame is shot without it, with it as the game draws it
// and with it fully opaque; where it shows, the first two differ by its
// opacity's share of what the opaque one changes. Its mesh, built once for
// its looks, follows a new pose and new looks from one frame to the next.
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
    // Level 2 under way, stopped, with its ghost posed beside the rider; null when the build has no levels.
    visual::GhostFigure* ghostBesideTheRider() {
        ProgressStore& store = ProgressStore::instance();
        store.setString(keys::Mode, "LevelsButton");
        store.setInt(keys::Levels, 2);
        store.setInt("initial1", 1);
        if (!load("LevelScene 2", 2)) return nullptr;
        fastForward(1);
        declineOffer();
        fastForward(3, [&] { return rt_->find("RewardOfferPanel") != nullptr; });
        declineOffer();
        fastForward(0.5);
        rt_->setTimeScale(0);  // the same frame each shot
        SceneObject* ghostObj = rt_->find("Ghost");
        bike_ = rt_->find("rigid_bike");
        visual::GhostFigure* ghost = ghostObj ? ghostObj->get<visual::GhostFigure>() : nullptr;
        if (!ghost || !bike_) {
            ADD_FAILURE() << "level 2 has no ghost or no rider";
            return nullptr;
        }
        ghost->pose.position = bike_->position() + Vec3{2.2f, 0, 1.5f};
        ghost->pose.rotation = bike_->rotation();
        ghost->pose.crankAngle = 40;
        return ghost;
    }
    SceneObject* bike_ = nullptr;
};

// Where two pictures differ clearly: how many pixels, and their mean column.
struct Difference {
    int pixels = 0;
    float column = 0;
};
Difference differ(const Picture& a, const Picture& b) {
    Difference d;
    double columns = 0;
    for (size_t i = 0; i + 3 < a.img.rgba.size(); i += 4) {
        int change = 0;
        for (size_t k = 0; k < 3; ++k) change += std::abs(static_cast<int>(a.img.rgba[i + k]) - b.img.rgba[i + k]);
        if (change <= 12) continue;
        ++d.pixels;
        columns += static_cast<double>((i / 4) % static_cast<size_t>(a.img.width));
    }
    if (d.pixels) d.column = static_cast<float>(columns / d.pixels);
    return d;
}

TEST_F(GhostShot, TheGhostIsSeeThroughBesideThePlayer) {
    visual::GhostFigure* ghost = ghostBesideTheRider();
    if (!ghost) {
        if (!HasFailure()) GTEST_SKIP() << "no level scenes in this build";
        return;
    }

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

// The ghost's mesh is built once and posed each frame: a new pose moves it,
// and new looks (the shop's rider) are drawn, not the old ones kept.
TEST_F(GhostShot, FollowsItsPoseAndItsLooksFromFrameToFrame) {
    visual::GhostFigure* ghost = ghostBesideTheRider();
    if (!ghost) {
        if (!HasFailure()) GTEST_SKIP() << "no level scenes in this build";
        return;
    }
    ghost->riderMaterial = visual::makeMaterial("ghost test", Color::white(), "rider_0");  // red jersey
    ghost->opacity = 0;
    const Picture none = shoot();
    ghost->opacity = 0.4f;
    const Picture red = shoot();
    const Difference shown = differ(none, red);
    ASSERT_GT(shown.pixels, 200) << "the ghost is missing";

    const Vec3 at = ghost->pose.position;
    ghost->pose.position = at + bike_->rotation() * Vec3{1.0f, 0, 0};
    const Difference moved = differ(none, shoot());
    EXPECT_GT(moved.pixels, 200);
    EXPECT_GT(moved.column, shown.column + 15) << "a metre to the right is further right on screen";
    ghost->pose.position = at;
    EXPECT_EQ(differ(red, shoot()).pixels, 0) << "back where it was, the same picture";

    ghost->riderMaterial = visual::makeMaterial("ghost test", Color::white(), "rider_3");  // white shirt
    const Difference relooked = differ(red, shoot());
    EXPECT_GT(relooked.pixels, 100) << "the ghost still wears the old looks";
    EXPECT_NEAR(relooked.column, shown.column, 40) << "only the ghost changes";
}

}  // namespace
}  // namespace vr::render::testing
