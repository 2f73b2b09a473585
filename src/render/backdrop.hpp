#pragma once
// Each place's distant land, drawn as a few large meshes either side of the
// road: far hills, a skyline or mesas, and nearer hills, tree lines, rocks or
// buildings, on a ground that reaches out to them. The land repeats every
// kBackdropRepeat metres along the road, and the renderer lays it at the
// eye snapped to that length, so it stands still in the world (true
// parallax) yet never ends. The night sky's moon and stars instead keep to
// the eye and are drawn behind everything.
#include <string_view>
#include <vector>

#include "render/object_models.hpp"

namespace vr::render {

inline constexpr float kBackdropRepeat = 240;

// "backdrop_meadow", "backdrop_city", "backdrop_desert", "backdrop_night" and
// "sky_night"; empty for any other name. The part painted "own" is the ground.
std::vector<ModelPart> backdropModel(std::string_view name);

}  // namespace vr::render
