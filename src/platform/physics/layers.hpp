#pragma once
// The 32 collision layers: named, looked up by name, combined into masks.
// A collider belongs to its object's layer (read when it is queried, so a
// layer change takes effect at once).
#include <initializer_list>
#include <string>
#include <string_view>

namespace vr {

constexpr int kLayerCount = 32;
constexpr int kDefaultLayer = 0;
constexpr int kTransparentFXLayer = 1;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kWaterLayer = 4;
constexpr int kUILayer = 5;
constexpr int kTrafficCarLayer = 8;
constexpr int kTrafficCarVolumeLayer = 9;

constexpr int kAllLayers = ~0;
// What a ray cast hits unless told otherwise: every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

namespace layers {

// Layer number of a name, or -1 when no layer carries it.
int nameToLayer(std::string_view name);
// Name of a layer, or "" when it has none (or is out of range).
const std::string& layerToName(int layer);
// Names one of the game's own layers (8..31). False, logged, when the number
// is out of range, built in, or the name is taken by another layer.
bool define(int layer, std::string name);
// Mask of the named layers; unknown names add nothing.
int mask(std::initializer_list<std::string_view> names);
// Mask of a single layer number (0 when out of range).
constexpr int bit(int layer) { return layer >= 0 && layer < kLayerCount ? static_cast<int>(1u << layer) : 0; }

// The layer collision matrix: whether colliders on two layers touch and
// trigger each other (every pair does until told otherwise; ray casts go by
// their own masks). A change applies to pairs that start overlapping after it.
void ignoreCollision(int a, int b, bool ignore = true);
bool collides(int a, int b);
// Mask of the layers that layer `a` touches (0 when out of range).
int collisionMask(int a);

}  // namespace layers
}  // namespace vr
