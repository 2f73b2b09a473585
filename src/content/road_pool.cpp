#include "content/road_pool.hpp"

#include <algorithm>

#include "content/course_builder.hpp"
#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::content {
namespace {

constexpr float kFirstSegmentZ = -30;  // the chain starts behind the start line
constexpr int kBonusKinds = 4;

bool bonusLevel() {
    const ProgressStore& store = ProgressStore::instance();
    int level = store.getInt(keys::Levels, 1);
    return store.getString(keys::Mode).find(keys::ModeLevels) != std::string::npos && (level == 5 || level == 13);
}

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

// One segment of a road kind starting at z0, with the kind's pickups on it.
SceneObject* segment(Runtime& rt, SceneObject* parent, const RoadKindData& kind, float z0, const CourseContext& ctx,
                     int extraBombs) {
    const Environment env = ctx.environment;
    float step = kind.scenery == Scenery::None ? 0 : 20;
    SceneObject* road = buildRoadStretch(rt, parent, "RoadSegment", z0, z0 + kind.length,
                                         sceneryLook(kind.scenery, env), kind.surface, step);
    road->name = "Road " + kind.name;
    for (const RoadPickup& p : kind.pickups) buildPickup(rt, road, p.kind, {p.x, 1, z0 + p.z}, ctx);
    for (int i = 0; i < extraBombs; ++i) {
        // Spread across the lanes and along the segment, clear of its start.
        float x = -3.0f + static_cast<float>((i * 3) % 4) * 2.0f;
        float z = kind.length * (0.3f + 0.5f * static_cast<float>(i + 1) / static_cast<float>(extraBombs + 1));
        buildPickup(rt, road, CourseKind::Bomb, {x, 0, z0 + z}, ctx);
    }
    return road;
}

}  // namespace

SceneObject* buildRoadPool(Runtime& rt, const RoadKinds& kinds, SceneObject* reference, const CourseContext& ctx,
                           const RoadPoolOptions& options) {
    std::vector<RoadKindData> laid = kinds.roadKinds;
    if (bonusLevel()) std::copy_n(kinds.bonusRoadKinds.begin(), kBonusKinds, laid.begin());

    SceneObject* pool = rt.create("RoadPooling");
    (void)reference;  // the pool measures against the rider once its behaviour is placed
    SceneObject* all = rt.create("All Roads", pool);
    float z = kFirstSegmentZ;
    for (size_t i = 0; z < options.lengthNeeded; ++i) {
        const RoadKindData& kind = laid[i % laid.size()];
        segment(rt, all, kind, z, ctx, options.extraBombs);
        z += kind.length;
    }
    return pool;
}

}  // namespace vr::content
