/*
 * Lays a looping road from a pool: onCreate chooses the road kinds, finds each kind's length and
 * has CreateRoads clone them into one chain; onFrame lets AnimateRoads move segments left behind
 * to the front. The kinds repeat in order along roads, and index steps through them beside each
 * loop to pick the matching roadLength, so it must be 0 whenever a pass over roads begins.
 */
#include "game/endless/road_pooling.hpp"

#include <vector>

#include "game/core/play_session.hpp"
#include "game/core/scene_facts.hpp"
#include "game/endless/set_lightmaps_manually.hpp"
#include "platform/physics/layers.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

namespace {
bool isBonusLevel() {
    // With no stored level the default 0 is used, which isn't a bonus level, so the usual road is
    // laid.
    const PlaySession session = PlaySession::read();
    return session.levels() && facts::bonusRoadLevel(session.level);
}
}  // namespace

Ref<RoadPooling> RoadPooling::ins;

void RoadPooling::onCreate() {
    ischange = false;
    ins = this;
    if (isBonusLevel()) {
        if (roadObjects.count() < kBonusKinds || BonusRoadobjects.count() < kBonusKinds) {
            log::warn(objectName() + "/RoadPooling: bonus level needs four road kinds and four bonus kinds; the usual road is laid");
        } else {
            for (int i = 0; i < kBonusKinds; ++i) roadObjects[i] = BonusRoadobjects[i];
        }
    }
    if (kinds() == 0) {
        // Makes AnimateRoads return early, before it uses the reference object or the unfilled
        // lengths.
        empty_ = true;
        log::warn(objectName() + "/RoadPooling: no road kinds; no road is laid");
        return;
    }
    roadLength.assign(static_cast<size_t>(kinds()), 0.0f);
    for (int i = 0; i < kinds(); ++i) roadLength[i] = automaticRoadLength ? GetRoadLength(i) : manualRoadLength;
    CreateRoads();
}

void RoadPooling::onFrame() {
    if (animateNow) AnimateRoads();
}

float RoadPooling::GetRoadLength(int roadIndex) {
    Runtime& rt = runtime();
    SceneObject* probe = rt.clone(*roadObjects[roadIndex].roadObject, Vec3::zero(), Quat::identity());
    // Measured asleep: the probe never takes part in a frame.
    probe->setActive(false);
    std::vector<visual::Renderer*> renderers;
    probe->getAllInChildren(renderers, true);
    Bounds bounds;
    // Starting from a real mesh keeps a default box out of the result. Only asphalt children
    // extend it, so scenery on other layers adds no length: a first mesh over z 0 to 100 and
    // asphalt up to 120 give 120.
    if (!renderers.empty()) bounds = renderers.front()->bounds();
    const int asphalt = asphaltLayer;
    for (const visual::Renderer* r : renderers)
        if (r->object() != probe && layers::bit(r->object()->layer) == asphalt) bounds.encapsulate(r->bounds());
    // The renderers belong to the probe, so their bounds must be read before this; afterwards only
    // the list's emptiness is used.
    rt.destroy(probe);
    if (renderers.empty()) log::warn(objectName() + "/RoadPooling: road kind " + std::to_string(roadIndex) + " has no mesh to measure");
    return bounds.size().z;
}

void RoadPooling::CreateRoads() {
    if (kinds() == 0) return;
    Runtime& rt = runtime();
    SceneObject* all = rt.create("All Roads");
    all->setPositionAndRotation(Vec3::zero(), Quat::identity());
    // Whole sets are added in turn, so two kinds with a pool amount of 3 give A B A B A B.
    for (int n = 0; n < roadAmountInPool; ++n) {
        for (int i = 0; i < kinds(); ++i) {
            SceneObject& original = *roadObjects[i].roadObject;
            SceneObject* segment = rt.clone(original, original.position(), original.rotation());
            roads.push_back(segment);
            SetLightmapsManually::Instance()->AlignLightmaps(original, *segment);
            segment->setParent(all, true);
        }
    }
    for (int k = 0; k < roads.count(); ++k) {
        if (k > 0) {
            // The gap is the length of the segment before, whose kind wraps round: with lengths
            // 100 and 80 and the first segment at z 0, the next ones stand at 100, 180 and 280.
            const int previousKind = index == 0 ? kinds() - 1 : index - 1;
            SceneObject& segment = *roads[k];
            segment.setPosition({0, segment.position().y, roads[k - 1]->position().z + roadLength[previousKind]});
        }
        if (++index >= kinds()) index = 0;
    }
    for (const RoadObjects& kind : roadObjects)
        if (kind.roadObject->activeSelf()) kind.roadObject->setActive(false);
    index = 0;
}

void RoadPooling::AnimateRoads() {
    if (empty_) return;
    const float riderZ = reference->position().z;
    const float chain = static_cast<float>(roads.count());
    for (const auto& road : roads) {
        const float length = roadLength[index];
        SceneObject& segment = *road;
        const Vec3 p = segment.position();
        // A segment moves once the rider is more than two lengths past its position. With six
        // segments of length 100, the one at z 0 moves to 600 when the rider passes 200.
        if (riderZ > p.z + 2 * length) {
            segment.setActive(false);
            callLater("active", kActivateDelay);
            segment.setPosition({0, p.y, p.z + length * chain});
        }
        // Must advance for segments that stay put too, or the following ones would be paired with
        // the wrong length.
        if (++index >= kinds()) index = 0;
    }
}

void RoadPooling::active() {
    // Wakes every segment, so with several calls pending the earliest one also shows segments
    // hidden after it was scheduled.
    for (const auto& road : roads) road->setActive(true);
}

VR_OPERATIONS(RoadPooling) {
    ops.add("CreateRoads", &RoadPooling::CreateRoads);
    ops.add("AnimateRoads", &RoadPooling::AnimateRoads);
    ops.add("active", &RoadPooling::active);
}

}  // namespace vr::game
