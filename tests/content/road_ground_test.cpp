// The ground beside a level's road: from the road's edge out to where the far
// land takes over, with no gap a player would see the sky through, and not
// under the road, where it would only be drawn to be hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "content/course_builder.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

using Span = std::pair<float, float>;  // x from, to

// The x spans of the boxes drawn for the objects called `name` under `road`.
std::vector<Span> spans(SceneObject& road, const char* name) {
    std::vector<Span> out;
    std::vector<SceneObject*> all{&road};
    for (SceneObject* c : road.children()) all.push_back(c);
    for (SceneObject* o : all) {
        if (o->name != name) continue;
        for (const auto& b : o->behaviours())
            if (auto* mr = dynamic_cast<visual::MeshRenderer*>(b.get()); mr && mr->model.empty()) {
                float half = mr->localSize.x * o->lossyScale().x / 2, x = o->position().x + mr->localCenter.x;
                out.push_back({x - half, x + half});
            }
    }
    return out;
}

TEST(RoadGround, CoversBesideTheRoadWithoutGapsAndNotUnderIt) {
    for (Environment env : {Environment::Meadow, Environment::City, Environment::Desert, Environment::Night}) {
        Runtime rt;
        SceneObject* road = buildRoadStretch(rt, nullptr, "Road", -20, 300, env, Color::white(), 0);
        std::vector<Span> paved = spans(*road, "Road"), ground = spans(*road, "Ground");
        ASSERT_EQ(paved.size(), 1u);
        ASSERT_FALSE(ground.empty());
        // Road and ground together run unbroken from one side's far land to the other's.
        std::vector<Span> all = ground;
        all.push_back(paved[0]);
        std::sort(all.begin(), all.end());
        float reach = all.front().first;
        EXPECT_LE(reach, -29.0f);
        for (const Span& s : all) {
            EXPECT_LE(s.first, reach + 1e-3f) << "a gap in the ground at x = " << reach;
            reach = std::max(reach, s.second);
        }
        EXPECT_GE(reach, 29.0f);
        // Under the road only a tuck along its edges.
        for (const Span& g : ground) {
            float under = std::min(g.second, paved[0].second) - std::max(g.first, paved[0].first);
            EXPECT_LE(under, 0.25f) << "ground under the road from " << g.first << " to " << g.second;
        }
    }
}

}  // namespace
}  // namespace vr::content
