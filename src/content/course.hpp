#pragma once
// A level's course as data: data/levels/levelNN.json holds its length, time
// limit, vehicle-hit chances, environment, road and its objects by kind.
//
//   { "level": 7, "environment": "city", "road": "straight", "length": 900,
//     "timeLimit": 110, "collisionChances": 2,
//     "objects": [ { "kind": "coin", "x": 0, "z": 40 },
//                  { "kind": "obstacle", "x": -2, "z": 120, "width": 2 }, ... ] }
//
// The loader checks everything before a scene is built from it: unknown
// kinds and fields, missing or mistyped fields, numbers out of range or not
// finite, and the whole-course rules (one finish at most `length` away, at
// most one checkpoint before it). An error names the file, the object index
// and the field.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/math.hpp"

namespace vr::content {

inline constexpr int kLevelCount = 20;
// The road's half width: the bicycle's slide stops at x = +-4.4.
inline constexpr float kRoadHalfWidth = 4.4f;

enum class CourseKind {
    Obstacle,      // a block that ends the run on a counted hit
    Ramp,          // a slope with a launch trigger on its lip
    Coin,
    Magnet,
    Clock,
    Bomb,
    Hurdle,        // an obstacle placed at a random x each time it shows
    ClearingZone,  // switches off pickups and hurdles that overlap it
    Spinner,       // a turning piece of scenery
    ClosePassPost, // a roadside post that pays for passing it close and fast
    Vehicle,       // a parked vehicle; hitting it costs a chance
    Checkpoint,    // where the checkpoint first stands (it then leaps ahead)
    Finish,
};
inline constexpr int kCourseKindCount = 13;
std::string_view kindName(CourseKind k);  // "obstacle", "close-pass post", ...

// What a course may hold, so that any file the loader accepts loads and
// plays within the frame budget (bench_scene_load's CourseAtTheLimits):
// several times the busiest shipped level (1,800 long, 172 coins, 35 posts,
// 17 obstacles) on a course of the longest length. Extent is bounded by each
// field's range and by the length (5000 at most).
inline constexpr int kMaxCourseObjects[kCourseKindCount] = {
    200,   // obstacle
    100,   // ramp
    1000,  // coin
    50,    // magnet
    50,    // clock
    200,   // bomb
    100,   // hurdle
    20,    // clearing zone
    50,    // spinner
    300,   // close-pass post
    100,   // vehicle
    1,     // checkpoint
    1,     // finish
};
inline constexpr int kMaxCourseObjectsInAll = [] {
    int n = 0;
    for (int k : kMaxCourseObjects) n += k;
    return n;
}();
inline constexpr size_t kMaxCourseFileBytes = 1u << 20;  // the shipped files are under 16 KB
inline constexpr int kMaxRoadKinds = 32;                  // per list of roads.json
inline constexpr int kMaxRoadKindPickups = 64;            // per road kind

enum class Environment { Meadow, City, Desert, Night };
std::string_view environmentName(Environment e);

enum class RoadKind { Straight, Pool };  // one long road, or the recycled road pool

// One object. Which fields a kind reads (and their ranges and defaults) is
// the loader's schema; the rest keep the values below.
struct CourseObject {
    CourseKind kind = CourseKind::Coin;
    float x = 0, y = 0, z = 0;  // y: height above the road
    float width = 0, height = 0, depth = 0;  // ramp: depth is the slope's length; vehicle: depth is its length
    float angle = 0;  // ramp slope or vehicle yaw, degrees
    Vec3 spin{};      // spinner, degrees per second about its local axes
    bool keep = false;  // hurdle: never removed (tagged "CoinShow")
};

struct Course {
    std::string file;  // where it came from, for messages
    int level = 0;
    Environment environment = Environment::Meadow;
    RoadKind road = RoadKind::Straight;
    float length = 0;  // z of the level's end: the progress bar's maximum
    int timeLimit = 0;
    int collisionChances = 0;
    std::vector<CourseObject> objects;

    const CourseObject& finish() const;  // there is exactly one
    const CourseObject* checkpoint() const;
    int count(CourseKind k) const;
};

// Parses and checks one course; `fileName` names it in messages and its
// "level" must be `expectedLevel` (0: any). Empty with `error` set on failure.
std::optional<Course> parseCourse(std::string_view text, std::string_view fileName, int expectedLevel,
                                  std::string& error);
// Reads data/levels/levelNN.json.
std::optional<Course> loadCourse(int level, std::string& error);
std::string courseFileName(int level);  // "levels/level07.json"

// ---- road kinds (data/roads.json): the segments the road pool lays, in
// order, and the bonus kinds that replace the first four on levels 5 and 13.
//
//   { "roadKinds": [ { "name": "open", "length": 60, "surface": [0.3, 0.3, 0.32],
//                      "scenery": "trees", "pickups": [ { "kind": "coin", "x": 0, "z": 20 } ] } ],
//     "bonusRoadKinds": [ ... at least four ... ] }
enum class Scenery { None, Trees, Buildings, Cacti, Lamps };

struct RoadPickup {
    CourseKind kind = CourseKind::Coin;  // coin, magnet, clock or bomb
    float x = 0, z = 0;                  // z from the segment's start
};

struct RoadKindData {
    std::string name;
    float length = 60;
    Color surface{0.3f, 0.3f, 0.32f, 1};
    Scenery scenery = Scenery::Trees;
    std::vector<RoadPickup> pickups;
};

struct RoadKinds {
    std::vector<RoadKindData> roadKinds;       // at least four
    std::vector<RoadKindData> bonusRoadKinds;  // at least four
};

std::optional<RoadKinds> parseRoadKinds(std::string_view text, std::string_view fileName, std::string& error);
std::optional<RoadKinds> loadRoadKinds(std::string& error);  // data/roads.json

}  // namespace vr::content
