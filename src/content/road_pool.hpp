#pragma once
// The recycled road of the endless scenes and of the bonus levels: the
// "RoadPooling" object with the road kinds of data/roads.json as segment
// templates; on levels 5 and 13 the first four kinds are the bonus kinds.
// Each segment carries its kind's pickups, so they come round again with it.
//
// Until the road pool's own behaviour is placed, the chain is laid once and
// long enough for `lengthNeeded` metres.
#include "content/course.hpp"
#include "content/course_builder.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::content {

struct RoadPoolOptions {
    float lengthNeeded = 3000;  // metres of road ahead of the start
    int extraBombs = 0;         // more bombs on every segment (the Bomb mode)
};

SceneObject* buildRoadPool(Runtime& rt, const RoadKinds& kinds, SceneObject* reference, const CourseContext& ctx,
                           const RoadPoolOptions& options);

}  // namespace vr::content
