#pragma once
// The recycled road of the endless scenes and of the bonus levels: the
// "RoadPooling" object with one segment template per road kind of
// data/roads.json, and the four bonus kinds that replace the first four on
// levels 5 and 13 (the pool swaps them itself). Each template carries its
// kind's pickups and scenery, so every clone does and they come round again
// with it.
#include "content/course.hpp"
#include "content/course_builder.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {
class RoadPooling;
}

namespace vr::content {

struct RoadPoolOptions {
    int copies = 3;      // copies of the whole set of kinds in the chain
    int extraBombs = 0;  // more bombs on every segment (the Bomb mode)
};

game::RoadPooling* buildRoadPool(Runtime& rt, const RoadKinds& kinds, SceneObject* reference,
                                 const CourseContext& ctx, const RoadPoolOptions& options);

}  // namespace vr::content
