/*
 * Answers which cameras draw, and in what order, by searching the current runtime on each call;
 * with no runtime the answers are an empty list and null.
 */
#include "platform/visual/camera.hpp"

#include <algorithm>

#include "platform/runtime/runtime.hpp"

namespace vr::visual {

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return out;
    for (Camera* c : rt->findBehaviours<Camera>())
        if (c->enabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order the search returned them in.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Camera::main() {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return nullptr;
    for (Camera* c : rt->findBehaviours<Camera>())
        if (c->enabled() && c->object()->compareTag("MainCamera")) return c;
    return nullptr;
}

}  // namespace vr::visual
