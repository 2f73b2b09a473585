#include "content/road_pool.hpp"

#include <optional>

#include "content/prefabs/endless_prefabs.hpp"
#include "content/prefabs/mesh_helpers.hpp"
#include "game/endless/road_pooling.hpp"
#include "platform/physics/layers.hpp"

namespace vr::content {
namespace {

constexpr float kFirstSegmentZ = -30;  // the chain starts behind the start line
constexpr float kSceneryStep = 20;

Environment sceneryLook(Scenery s, Environment fallback) {
    switch (s) {
        case Scenery::Trees: return Environment::Meadow;
        case Scenery::Buildings: return Environment::City;
        case Scenery::Cacti: return Environment::Desert;
        case Scenery::Lamps: return Environment::Night;
        case Scenery::None: break;
    }
    return fallback;
}

// What a segment template is built from; its clones are built again from it.
struct SegmentRecipe {
    RoadKindData kind;
    Environment environment;
    std::optional<MagnetZone> magnets;
    int extraBombs;
    bool bonus;  // one of the bonus levels' coloured kinds: strung with bunting
};

// The pool's segment of one kind (near end at z = kFirstSegmentZ): the road
// prefab's measured asphalt, with the kind's verges, scenery and pickups on it.
SceneObject* buildSegment(Runtime& rt, const SegmentRecipe& r) {
    RoadSegmentOptions seg;
    seg.name = "Road " + r.kind.name;
    seg.position = {0, 0, kFirstSegmentZ};
    seg.length = r.kind.length;
    seg.color = r.kind.surface;
    SceneObject* road = buildRoadSegment(rt, seg);
    const Environment look = sceneryLook(r.kind.scenery, r.environment);
    float step = r.kind.scenery == Scenery::None ? 0 : kSceneryStep;
    buildVerges(rt, road, kFirstSegmentZ, kFirstSegmentZ + r.kind.length, look, step, r.environment);
    if (r.bonus) {
        // Flags strung over the road, drawn only; the renderer's bunting is drawn for 60 m.
        SceneObject* flags = rt.create("Bunting", road);
        flags->setLocalPosition({0, 0, r.kind.length / 2});
        static const auto white = visual::makeMaterial("Bunting", {0.95f, 0.95f, 0.95f});
        auto* m = mesh(flags, visual::PrimitiveShape::Box, {1, 1, r.kind.length / 60}, white);
        m->model = "bunting";
        m->castShadows = false;
    }

    CourseContext ctx{r.environment, r.magnets ? &*r.magnets : nullptr};
    for (const RoadPickup& p : r.kind.pickups)
        buildPickup(rt, road, p.kind, {p.x, 1, kFirstSegmentZ + p.z}, ctx);
    for (int i = 0; i < r.extraBombs; ++i) {
        // Spread across the lanes and along the segment, clear of its start.
        float x = -3.0f + static_cast<float>((i * 3) % 4) * 2.0f;
        float z = r.kind.length * (0.3f + 0.5f * static_cast<float>(i + 1) / static_cast<float>(r.extraBombs + 1));
        buildPickup(rt, road, CourseKind::Bomb, {x, 0, kFirstSegmentZ + z}, ctx);
    }
    road->prefab = [r](Runtime& r2, SceneObject* parent) {
        SceneObject* copy = buildSegment(r2, r);
        if (parent) copy->setParent(parent, false);
        return copy;
    };
    return road;
}

}  // namespace

game::RoadPooling* buildRoadPool(Runtime& rt, const RoadKinds& kinds, SceneObject* reference,
                                 const CourseContext& ctx, const RoadPoolOptions& options) {
    auto* pool = rt.create("RoadPooling")->add<game::RoadPooling>();
    pool->reference = reference;
    pool->roadAmountInPool = options.copies;
    pool->asphaltLayer = layers::bit(kAsphaltLayer);
    std::optional<MagnetZone> magnets;
    if (ctx.magnets) magnets = *ctx.magnets;
    auto templates = [&](const std::vector<RoadKindData>& list, List<game::RoadPooling::RoadObjects>& into, bool bonus) {
        for (const RoadKindData& kind : list) {
            // Templates wait out of sight; the pool's clones are the road.
            SceneObject* t = buildSegment(rt, {kind, ctx.environment, magnets, options.extraBombs, bonus});
            t->setActive(false);
            into.push_back({t});
        }
    };
    templates(kinds.roadKinds, pool->roadObjects, false);
    templates(kinds.bonusRoadKinds, pool->BonusRoadobjects, true);
    return pool;
}

}  // namespace vr::content
