#pragma once
// Scene objects of a course, one function per kind: the level scenes lay a
// course file's objects with them, the road segments their pickups. Also
// the road, the scenery and the light of an environment.
#include "content/course.hpp"
#include "content/prefabs/pickups_prefabs.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::content {

struct EnvironmentLook {
    Color sky, ground, road, line, scenery, light;
    float lightIntensity;
};
const EnvironmentLook& lookOf(Environment e);

// What the objects of one scene share: its look and the coin magnet's zone.
struct CourseContext {
    Environment environment = Environment::Meadow;
    const MagnetZone* magnets = nullptr;
};

// One course object under `parent` (at its world position); null for the
// checkpoint and the finish, which the level scene places itself.
SceneObject* buildCourseObject(Runtime& rt, SceneObject* parent, const CourseObject& o, const CourseContext& ctx);

SceneObject* buildObstacle(Runtime& rt, SceneObject* parent, const CourseObject& o);
SceneObject* buildRamp(Runtime& rt, SceneObject* parent, const CourseObject& o);
// A coin, magnet, clock or bomb standing at `at` (the pickups' own prefabs).
SceneObject* buildPickup(Runtime& rt, SceneObject* parent, CourseKind kind, Vec3 at, const CourseContext& ctx);
SceneObject* buildClosePassPost(Runtime& rt, SceneObject* parent, const CourseObject& o);
SceneObject* buildVehicle(Runtime& rt, SceneObject* parent, const CourseObject& o);

// A static road with its top at y = 0 from z0 to z1 (12 wide, the bicycle
// keeps to the middle 8.8), painted for the environment, with scenery
// either side every `sceneryStep` metres (0: none). Returns the road object.
SceneObject* buildRoadStretch(Runtime& rt, SceneObject* parent, const char* name, float z0, float z1, Environment env,
                              Color surface, float sceneryStep);
// The ground either side of a road from z0 to z1 and its scenery every
// `sceneryStep` metres (0: none), under `parent`.
// `env` gives the scenery its kind; `where` is the ride's place: day scenery
// in a night place is drawn moonlit, on the night's ground. `roadHalf`, when
// given, is the half width of the road that covers the middle: the ground
// then lies only either side of it.
void buildVerges(Runtime& rt, SceneObject* parent, float z0, float z1, Environment env, float sceneryStep,
                 Environment where, float roadHalf = 0);
// The environment's distant land (and at night its moon and stars), drawn only.
void buildBackdrop(Runtime& rt, Environment env);
// The sun for the environment.
void buildLight(Runtime& rt, Environment env);

}  // namespace vr::content
