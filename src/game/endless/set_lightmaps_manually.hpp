#pragma once
// Copies a template's light-map assignment (index and scale-offset of every
// renderer) to its clone, renderer by renderer in hierarchy order.
#include <string>

#include "platform/runtime/object.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

class SetLightmapsManually : public Behaviour {
    VR_CLASS(SetLightmapsManually)

    static Ref<SetLightmapsManually> _instance;
    // The scene's instance; creates "SetLightmaps" carrying one when there is none.
    static SetLightmapsManually* Instance();

    List<Ref<visual::Renderer>> referenceRenderers;  // of the last pair aligned
    List<Ref<visual::Renderer>> targetRenderers;
    List<std::string> m_lightmapArray;  // light-map texture names; not used

    // Both objects must have the same renderer layout.
    void AlignLightmaps(SceneObject& reference, SceneObject& target);
};

}  // namespace vr::game
