#include "game/endless/set_lightmaps_manually.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<SetLightmapsManually> SetLightmapsManually::_instance;
SetLightmapsManually* SetLightmapsManually::Instance() { return singleInstance(_instance); }

void SetLightmapsManually::AlignLightmaps(SceneObject&, SceneObject&) {}

VR_OPERATIONS(SetLightmapsManually) {}

}  // namespace vr::game
