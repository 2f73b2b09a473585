/*
 * Gives a clone the baked lighting of its template by copying light-map index and scale-offset
 * between renderers paired by position in two lists. Instance finds or creates the scene object
 * that carries the behaviour, and returns null while no runtime exists.
 */
#include "game/endless/set_lightmaps_manually.hpp"

#include <vector>

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<SetLightmapsManually> SetLightmapsManually::_instance;

SetLightmapsManually* SetLightmapsManually::Instance() {
    if (SetLightmapsManually* found = singleInstance(_instance)) return found;
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    _instance = rt->create("SetLightmaps")->add<SetLightmapsManually>();
    return _instance.get();
}

namespace {
void collect(const SceneObject& o, List<Ref<visual::Renderer>>& out) {
    std::vector<visual::Renderer*> found;
    o.getAllInChildren(found, true);
    out.assign(found.begin(), found.end());
}
}  // namespace

void SetLightmapsManually::AlignLightmaps(SceneObject& reference, SceneObject& target) {
    collect(reference, referenceRenderers);
    collect(target, targetRenderers);
    // Pairing is by list position and the target's count sets the bound, so the reference needs at
    // least as many renderers, in the same order.
    for (int i = 0; i < targetRenderers.count(); ++i) {
        const visual::Renderer& from = *referenceRenderers[i];
        visual::Renderer& to = *targetRenderers[i];
        to.lightmapIndex = from.lightmapIndex;
        to.lightmapScaleOffset = from.lightmapScaleOffset;
    }
}

VR_OPERATIONS(SetLightmapsManually) {}

}  // namespace vr::game
