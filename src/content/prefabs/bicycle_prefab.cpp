#include "content/prefabs/bicycle_prefab.hpp"

namespace vr::content {

Bicycle buildBicycle(Runtime&, const BicycleOptions&) { return {}; }

}  // namespace vr::content
