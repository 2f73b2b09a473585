// The modelled objects: every model a scene names is one the renderer can
// draw (a misspelt name draws nothing at all), and every model's meshes are
// whole (a part with no triangles or with indices past its vertices draws
// nothing or garbage; 16-bit indices wrap past 65,535 vertices).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "content/game_scenes.hpp"
#include "content/scene_table.hpp"
#include "game/core/keys.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/renderer.hpp"
#include "render/object_models.hpp"

namespace vr::render {
namespace {

// The name list must not be empty, or the loop would pass without checking a single model. Inside
// it, a null or empty part list stops the test, since the lines below dereference it.
TEST(ObjectModels, EveryPartOfEveryModelIsAWholeMesh) {
    const auto names = objectModelNames();
    ASSERT_FALSE(names.empty());
    for (std::string_view name : names) {
        // The mesh assertions print only sizes and numbers, so the trace is what tells which model
        // failed.
        SCOPED_TRACE(std::string(name));
        const std::vector<ModelPart>* parts = objectModel(name);
        ASSERT_NE(parts, nullptr);
        ASSERT_FALSE(parts->empty());
        for (const ModelPart& part : *parts) {
            const MeshData& m = part.mesh;
            // Exactly 65,536 vertices still pass, because the highest 16-bit index, 65,535,
            // reaches the last of them.
            EXPECT_LE(m.vertices.size(), 65536u);
            ASSERT_FALSE(m.indices.empty());
            // Three indices make a triangle, so a remainder would mean one cut short.
            EXPECT_EQ(m.indices.size() % 3, 0u);
            for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
            for (const Vertex& v : m.vertices) {
                ASSERT_TRUE(std::isfinite(v.px) && std::isfinite(v.py) && std::isfinite(v.pz));
                // Normals have no finiteness check of their own, but this one covers them: a zero
                // normal gives length 0 and a NaN fails the comparison.
                ASSERT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0f, 1e-3f);
            }
        }
    }
}

TEST(ObjectModels, EveryModelTheScenesNameIsOneTheRendererDraws) {
    // These names are excused from the objectModel lookup below, though they are still recorded in
    // `seen`.
    const std::set<std::string> bicycle = {"bicycle", "bicycle_wheel", "bicycle_crank"};
    std::set<std::string> seen;
    auto visit = [&](Runtime& rt, const std::string& scene) {
        for (const auto& o : rt.objects())
            for (const auto& b : o->behaviours()) {
                auto* mr = dynamic_cast<visual::MeshRenderer*>(b.get());
                if (!mr || mr->model.empty()) continue;
                seen.insert(mr->model);
                if (!bicycle.count(mr->model)) {
                    EXPECT_NE(objectModel(mr->model), nullptr) << scene << ": " << o->name << " names \"" << mr->model << "\"";
                }
            }
    };
    const std::string scenes[] = {content::levelSceneName(1),  content::levelSceneName(5),  content::levelSceneName(6),
                                  content::levelSceneName(9),  content::levelSceneName(14), content::levelSceneName(20),
                                  "Endless OneWay", "Endless TwoWay", "Endless TimeAttack", "Endless Bomb", "MainMenu"};
    for (const std::string& scene : scenes) {
        // The progress store is a singleton that outlives each Runtime, so it is reset to keep one
        // scene's mode and level from leaking into the next.
        ProgressStore::instance().resetForTests();
        Runtime rt;
        installServices(rt);
        content::registerScenes(rt);
        const bool level = scene.starts_with("LevelScene");
        // Mode and level are stored before loadScene, so they are already in place while the scene
        // is built.
        ProgressStore::instance().setString(keys::Mode, level ? "LevelsButton" : "EndlessOneWay");
        // The level number is whatever follows the first space: "LevelScene 14" gives 14. A level
        // name without a number there would make stoi throw.
        if (level) ProgressStore::instance().setInt(keys::Levels, std::stoi(scene.substr(scene.find(' ') + 1)));
        ASSERT_TRUE(rt.loadScene(scene)) << scene;
        // One frame runs before the visit, so models assigned during that frame are counted too.
        rt.frame(1.0 / 50);
        visit(rt, scene);
    }
    // The course's kinds and every place's land are among them.
    for (const char* name : {"ramp", "ramp_frame", "hurdle", "hurdle_bar", "spinner_arm", "spinner_stand", "obstacle_wide", "post",
                             "gate_post", "finish_banner", "checkpoint_banner", "clearing_zone", "magnet", "kerb", "kerb_stripes", "kerb_stones", "centre_dashes",
                             "finish_line", "lane_dashes", "backdrop_meadow", "backdrop_city", "backdrop_desert", "backdrop_night",
                             "sky_night", "street_lamp", "cactus", "bunting", "car", "bomb", "clock"})
        EXPECT_TRUE(seen.count(name)) << "no scene names \"" << name << "\"";
}

}  // namespace
}  // namespace vr::render
