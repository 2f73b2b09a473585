// The course data loader: the shipped courses, and a table of malformed
// files each refused with its own message naming the file, object and field.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "content/course.hpp"
#include "content/fixtures/limits_course.hpp"

namespace vr::content {
namespace {

// Feeds course and road-kind JSON to the loader and pins down what it accepts, which defaults it
// fills in and how it words each refusal. The parse functions take the text itself plus a file
// name that appears in their messages, so the malformed cases need no files on disk. The helpers
// wrap a fragment in an otherwise valid document, which leaves the changed fragment as the reason
// for a refusal. The ShippedCourses tests load the real data instead and compare levels with one
// another, so editing a level file can fail them without any change to the code.
constexpr const char* kFile = "levels/level02.json";

// A valid course of level 2 with `objects` spliced in (and `top` added at the top).
std::string course(const std::string& objects, const std::string& top = R"("length": 500, "timeLimit": 80)") {
    // `top` stands in for length and timeLimit together, so a caller that changes one has to
    // restate the other. With empty `objects` the list comes out as brackets around two spaces,
    // which is the exact text the "objects not a list" case searches for.
    return R"({ "level": 2, "environment": "meadow", "road": "straight", "collisionChances": 3, )" + top +
           R"(, "objects": [ )" + objects + R"( ] })";
}
// Changes the first match and leaves later ones alone. If `from` is not in `s`, find returns npos
// and std::string::replace throws std::out_of_range, so a case whose pattern no longer fits the
// helpers' spacing stops the test instead of parsing unchanged text.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
}

// Sits exactly at the default length of 500, which is still on the course: the end itself is
// accepted, while the coin at 900 is refused as past it.
const std::string kFinish = R"({ "kind": "finish", "z": 500 })";

// Objects keep the order of the text: checkpoint 0, obstacle 1, ramp 2, hurdle 3, spinner 4, coin
// 5, finish 6. The obstacle at z 120 follows the checkpoint at z 150 and is still expected at
// index 1, so a loader that sorted by z would fail here.
TEST(CourseLoader, ReadsEveryFieldAndFillsDefaults) {
    std::string error;
    auto c = parseCourse(course(R"({ "kind": "checkpoint", "z": 150 },
                                    { "kind": "obstacle", "x": -2, "z": 120, "width": 2.5 },
                                    { "kind": "ramp", "x": 1, "z": 200, "angle": 20 },
                                    { "kind": "hurdle", "z": 300, "keep": true },
                                    { "kind": "spinner", "x": 9, "z": 320, "spin": [0, 0, 90] },
                                    { "kind": "coin", "x": 0, "z": 40 }, )" + kFinish),
                         kFile, 2, error);
    // Has to be an ASSERT, because everything below dereferences c; the loader's own message is
    // printed as the reason.
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->level, 2);
    EXPECT_EQ(c->timeLimit, 80);
    EXPECT_EQ(c->collisionChances, 3);
    EXPECT_FLOAT_EQ(c->length, 500);
    ASSERT_EQ(c->objects.size(), 7u);
    const CourseObject& obstacle = c->objects[1];
    EXPECT_EQ(obstacle.kind, CourseKind::Obstacle);
    EXPECT_FLOAT_EQ(obstacle.width, 2.5f);
    EXPECT_FLOAT_EQ(obstacle.height, 1);  // default
    EXPECT_FLOAT_EQ(c->objects[2].angle, 20);
    EXPECT_FLOAT_EQ(c->objects[2].depth, 6);  // the ramp's default slope length
    EXPECT_TRUE(c->objects[3].keep);
    EXPECT_FLOAT_EQ(c->objects[4].spin.z, 90);
    EXPECT_FLOAT_EQ(c->objects[5].y, 1);  // a pickup floats 1 above the road
    EXPECT_FLOAT_EQ(c->finish().z, 500);
    // A checkpoint is optional, so checkpoint() returns a pointer that can be null. finish() needs
    // no such check, as a course without exactly one finish is refused at load.
    ASSERT_NE(c->checkpoint(), nullptr);
    EXPECT_FLOAT_EQ(c->checkpoint()->z, 150);
}

// One refusal: `what` labels the case in test output and `text` is the whole input. The course
// table compares `message` as a prefix, the road-kind table compares it in full.
struct Malformed {
    const char* what;
    std::string text;
    std::string message;  // the whole message after the file name
};

TEST(CourseLoader, RefusesMalformedFilesEachWithItsOwnMessage) {
    const std::string coin = R"({ "kind": "coin", "x": 0, "z": 40 }, )";
    // Where the fault is in an object, many rows put a good coin first, so the message must say
    // objects[1] and a loader that always reported index 0 would fail. The kind follows the index
    // in brackets once it is known; a missing or unknown kind gives the bare index. Boundaries are
    // tested too: a checkpoint at 500 is refused against a finish at 500, because it must stand
    // strictly before it. In the last row the checkpoint moves from 150 to 350 in two passes, so a
    // zone at 351 is refused although the file never mentions 350.
    const std::vector<Malformed> cases = {
        {"not JSON", "{ \"level\": 2,", "not valid JSON: parse error at line 1, column 14"},
        {"top is not an object", "[1, 2]", "expected an object at the top, got an array"},
        {"missing field", course(kFinish, R"("timeLimit": 80)"), R"(field "length": missing)"},
        {"mistyped field", course(kFinish, R"("length": "long", "timeLimit": 80)"),
         R"(field "length": expected a number, got a string)"},
        {"number out of range", course(kFinish, R"("length": 20, "timeLimit": 80)"),
         R"(field "length": 20 is out of range 100..5000)"},
        {"number not finite", course(kFinish, R"("length": 1e999, "timeLimit": 80)"),
         "not a finite number: number overflow parsing '1e999'"},
        {"fraction where a whole number goes", course(kFinish, R"("length": 500, "timeLimit": 80.5)"),
         R"(field "timeLimit": expected a whole number, got 80.5)"},
        {"unknown top-level field", course(kFinish, R"("length": 500, "timeLimit": 80, "lenght": 3)"),
         R"(unknown field "lenght")"},
        {"level of another file", R"({ "level": 3, "environment": "meadow", "road": "straight", "length": 500,
           "timeLimit": 80, "collisionChances": 3, "objects": [ )" + kFinish + " ] }",
         R"(field "level": 3 in the file of level 2)"},
        {"unknown environment", R"({ "level": 2, "environment": "moon", "road": "straight", "length": 500,
           "timeLimit": 80, "collisionChances": 3, "objects": [ )" + kFinish + " ] }",
         R"(field "environment": unknown value "moon" (one of: meadow, city, desert, night))"},
        {"objects not a list", replaced(course(""), "[  ]", "{}"),
         R"(field "objects": expected an array, got an object)"},
        {"object not an object", course("7, " + kFinish), "objects[0]: expected an object, got a whole number"},
        {"object without a kind", course(R"({ "x": 0, "z": 40 }, )" + kFinish), R"(objects[0]: field "kind": missing)"},
        {"unknown kind", course(R"({ "kind": "coins", "x": 0, "z": 40 }, )" + kFinish),
         R"(objects[0]: field "kind": unknown value "coins" (one of: obstacle, ramp, coin, magnet, clock, bomb, )"
         R"(hurdle, clearing zone, spinner, close-pass post, vehicle, checkpoint, finish))"},
        {"object missing a field", course(coin + R"({ "kind": "bomb", "z": 60 }, )" + kFinish),
         R"(objects[1] (bomb): field "x": missing)"},
        {"object field out of range", course(coin + R"({ "kind": "coin", "x": 5, "z": 60 }, )" + kFinish),
         R"(objects[1] (coin): field "x": 5 is out of range -4.4..4.4)"},
        {"object field mistyped", course(coin + R"({ "kind": "hurdle", "z": 60, "keep": "yes" }, )" + kFinish),
         R"(objects[1] (hurdle): field "keep": expected true or false, got a string)"},
        {"unknown object field", course(coin + R"({ "kind": "obstacle", "x": 0, "z": 60, "widht": 2 }, )" + kFinish),
         R"(objects[1] (obstacle): unknown field "widht")"},
        {"vector field mistyped", course(coin + R"({ "kind": "spinner", "x": 9, "z": 60, "spin": 90 }, )" + kFinish),
         R"(objects[1] (spinner): field "spin": expected an array of 3 numbers, got a whole number)"},
        {"object past the end", course(coin + R"({ "kind": "coin", "x": 0, "z": 900 }, )" + kFinish),
         R"(objects[1] (coin): field "z": 900 is past the end of the course (length 500))"},
        {"post on the road", course(coin + R"({ "kind": "close-pass post", "x": 2, "z": 60 }, )" + kFinish),
         R"(objects[1] (close-pass post): field "x": 2 stands on the road; a post needs |x| of at least 4.6)"},
        {"no finish", course(R"({ "kind": "coin", "x": 0, "z": 40 })"), "no finish (a course needs exactly one)"},
        {"two finishes", course(coin + kFinish + ", " + kFinish),
         "objects[2] (finish): a second finish (the first is objects[1])"},
        {"two checkpoints", course(R"({ "kind": "checkpoint", "z": 100 }, { "kind": "checkpoint", "z": 200 }, )" +
                                   kFinish),
         "objects[1] (checkpoint): a second checkpoint (the first is objects[0]; it leaps ahead by itself)"},
        {"checkpoint past the finish", course(R"({ "kind": "checkpoint", "z": 500 }, )" + kFinish),
         R"(objects[0] (checkpoint): field "z": 500 is not before the finish at 500)"},
        {"clearing zone on the checkpoint's path",
         course(R"({ "kind": "checkpoint", "z": 150 }, { "kind": "clearing zone", "z": 351 }, )" + kFinish),
         R"(objects[1] (clearing zone): field "z": 351 would switch off the checkpoint, which stands at 350 after )"
         R"(2 passes)"},
    };
    // Collects the complete errors rather than the expected prefixes, so the count at the end
    // falls short if two different faults produce the same text.
    std::set<std::string> messages;
    for (const Malformed& m : cases) {
        // Declared inside the loop so that each case starts with an empty string and cannot match
        // a message left by the one before.
        std::string error;
        EXPECT_FALSE(parseCourse(m.text, kFile, 2, error)) << m.what;
        // rfind with position 0 can match only at the very start, which makes this a prefix test.
        // The remainder is left open because the JSON parser adds its own wording: for the 13
        // characters of the first case the message is fixed up to "column 14", one past the end,
        // and no further.
        EXPECT_EQ(error.rfind(std::string(kFile) + ": " + m.message, 0), 0u) << m.what << "\n  got: " << error;
        messages.insert(error);
    }
    EXPECT_EQ(messages.size(), cases.size()) << "two cases share a message";
}

// Here the messages are compared whole. The valid file at the end uses the same helpers as the
// broken ones, which shows that the refusals come from the altered part and not from the frame
// around it.
TEST(CourseLoader, RoadKindsAreCheckedLikeCourses) {
    // `extra` goes in after the last field, so it must begin with its own comma. The length of 60
    // matters to the pickup case: it is the upper bound in "70 is out of range 0..60".
    auto kind = [](const std::string& extra) {
        return R"({ "name": "k", "length": 60, "surface": [0.3, 0.3, 0.3], "scenery": "trees")" + extra + " }";
    };
    // Builds `first` plus `more` plain kinds and uses that list for both arrays. With more = 2
    // each array has three kinds, one short of the minimum of four, and the error names
    // "roadKinds", so that array is reported ahead of "bonusRoadKinds".
    auto file = [&](const std::string& first, int more) {
        std::string list = first;
        for (int i = 0; i < more; ++i) list += ", " + kind("");
        return R"({ "roadKinds": [ )" + list + R"( ], "bonusRoadKinds": [ )" + list + " ] }";
    };
    const std::vector<Malformed> cases = {
        {"too few kinds", file(kind(""), 2), R"(field "roadKinds": needs at least 4 road kinds, has 3)"},
        {"colour out of range", file(replaced(kind(""), "0.3, 0.3, 0.3", "0.3, 2, 0.3"), 3),
         R"(roadKinds[0]: field "surface": 2 is out of range 0..1)"},
        {"pickup a road cannot carry",
         file(kind(R"(, "pickups": [ { "kind": "ramp", "x": 0, "z": 10 } ])"), 3),
         R"(roadKinds[0].pickups[0] (ramp): field "kind": a road kind carries only coins, magnets, clocks and bombs)"},
        {"pickup past the segment", file(kind(R"(, "pickups": [ { "kind": "coin", "x": 0, "z": 70 } ])"), 3),
         R"(roadKinds[0].pickups[0] (coin): field "z": 70 is out of range 0..60)"},
    };
    for (const Malformed& m : cases) {
        std::string error;
        EXPECT_FALSE(parseRoadKinds(m.text, "roads.json", error)) << m.what;
        EXPECT_EQ(error, "roads.json: " + m.message) << m.what;
    }
    std::string error;
    // Four kinds is the smallest accepted number. All of them are named "k", so the loader must
    // also accept repeated names.
    EXPECT_TRUE(parseRoadKinds(file(kind(""), 3), "roads.json", error)) << error;
}

// ---------------------------------------------------------------- the shipped data

// What a course may hold: a million coins took 16 s and 1.9 GB to load.
// A course at every limit is accepted; one object of a kind more, or a file
// past its size, is refused naming the file and the field.
TEST(CourseLoader, LimitsWhatACourseHolds) {
    std::string error;
    // The fixture fills every kind to its limit, so lowering a limit or adding a kind has to be
    // matched there.
    const std::string full = courseAtTheLimits(2);
    auto c = parseCourse(full, kFile, 2, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->objects.size(), static_cast<size_t>(kMaxCourseObjectsInAll));
    // Together with the total above, this ties kMaxCourseObjectsInAll to the sum of the limits per
    // kind. Raising one kind's limit alone breaks the test.
    for (int k = 0; k < kCourseKindCount; ++k) EXPECT_EQ(c->count(static_cast<CourseKind>(k)), kMaxCourseObjects[k]);

    // Unlike Malformed, `error` holds the entire message, file name included, and is compared for
    // equality.
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    std::string coins, tooMany;
    // The <= makes one coin more than allowed: 1001 coins at indices 0 to 1000, so the first one
    // over the limit is objects[1000], as the message says.
    for (int i = 0; i <= kMaxCourseObjects[static_cast<int>(CourseKind::Coin)]; ++i)
        coins += R"({ "kind": "coin", "x": 0, "z": 40 }, )";
    // Makes 2173 bombs, and the finish brings the list to 2174 against a limit of 2172. The bombs
    // also exceed their own limit, yet the message is about the total, so the loader has to check
    // the size of the whole list before it counts kinds.
    for (int i = 0; i <= kMaxCourseObjectsInAll; ++i) tooMany += R"({ "kind": "bomb", "x": 0, "z": 40 }, )";
    const Case cases[] = {
        {"one coin too many", course(coins + kFinish),
         "levels/level02.json: objects[1000] (coin): field \"kind\": one coin too many; a course holds at most 1000"},
        {"too many objects", course(tooMany + kFinish),
         "levels/level02.json: field \"objects\": holds 2174 objects; a course holds at most 2172"},
        {"too long", course(kFinish, R"("length": 5001, "timeLimit": 80)"),
         "levels/level02.json: field \"length\": 5001 is out of range 100..5000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // `error` is shared with the accepted course above and with the earlier cases, so it is
        // emptied to keep an old message from passing as a new one.
        error.clear();
        EXPECT_FALSE(parseCourse(k.text, kFile, 2, error));
        EXPECT_EQ(error, k.error);
    }
}

TEST(ShippedCourses, EveryLevelLoadsAndDifficultyRises) {
    std::vector<Course> all;
    // Levels are loaded in order, so all[i] holds level i + 1 and all[i - 1] below is the level
    // before it.
    for (int n = 1; n <= kLevelCount; ++n) {
        std::string error;
        auto c = loadCourse(n, error);
        ASSERT_TRUE(c) << error;
        all.push_back(*c);
    }
    std::set<Environment> environments;
    for (size_t i = 0; i < all.size(); ++i) {
        const Course& c = all[i];
        environments.insert(c.environment);
        // Levels 5 and 13 must use the road pool and no other level may; the scene tests expect
        // the same two to ride the bonus roads.
        EXPECT_EQ(c.road == RoadKind::Pool, c.level == 5 || c.level == 13) << c.file;
        ASSERT_NE(c.checkpoint(), nullptr) << c.file;
        // Finishable at a steady 12.5 m/s after the 2.5 s start, with a few seconds to spare.
        if (c.level >= 2) {
            // For a finish at 500 this asks for at least 2.5 + 40 + 5 = 47.5 s. Level 1 is exempt.
            EXPECT_GE(c.timeLimit, 2.5 + c.finish().z / 12.5 + 5) << c.file;
        }
        if (i == 0) continue;
        const Course& prev = all[i - 1];
        // Length must strictly increase, while collision chances may stay level but never go up.
        // Shortening or lengthening one course therefore has to respect both neighbours.
        EXPECT_GT(c.length, prev.length) << c.file;
        EXPECT_LE(c.collisionChances, prev.collisionChances) << c.file;
        // Ramps are left out of this count, although the level 1 test below treats them as
        // hazards.
        int hazards = c.count(CourseKind::Obstacle) + c.count(CourseKind::Vehicle) + c.count(CourseKind::Bomb) +
                      c.count(CourseKind::Hurdle);
        int prevHazards = prev.count(CourseKind::Obstacle) + prev.count(CourseKind::Vehicle) +
                          prev.count(CourseKind::Bomb) + prev.count(CourseKind::Hurdle);
        EXPECT_GE(hazards, prevHazards) << c.file;
        // The spare time shrinks: the limit grows slower than the course.
        if (prev.level >= 2) {
            // Spare time is the limit minus the ride at 13 m/s. A 500 m course with 80 s has about
            // 41.5 s to spare, so a 600 m course after it must stay under about 87.7 s. The first
            // pair compared is levels 2 and 3.
            EXPECT_LT(c.timeLimit - c.length / 13, prev.timeLimit - prev.length / 13) << c.file;
        }
    }
    EXPECT_GE(environments.size(), 3u);
}

// The first minutes: level 1 opens with a stretch that has nothing to hit
// (about seven seconds of riding), and its hazards come one at a time, each
// a few seconds after the last, so a new player learns to steer.
TEST(ShippedCourses, LevelOneIsAGentleStart) {
    std::string error;
    auto c = loadCourse(1, error);
    ASSERT_TRUE(c) << error;
    std::vector<float> hazards;
    for (const CourseObject& o : c->objects)
        if (o.kind == CourseKind::Obstacle || o.kind == CourseKind::Vehicle || o.kind == CourseKind::Bomb ||
            o.kind == CourseKind::Hurdle || o.kind == CourseKind::Ramp)
            hazards.push_back(o.z);
    // Guards front() below, which is undefined on an empty vector.
    ASSERT_FALSE(hazards.empty());
    // The loader keeps file order, which need not follow the road, so the gaps between neighbours
    // mean something only after sorting.
    std::sort(hazards.begin(), hazards.end());
    EXPECT_GE(hazards.front(), 100.0f) << "the first stretch has nothing to hit";
    for (size_t i = 1; i < hazards.size(); ++i)
        EXPECT_GE(hazards[i] - hazards[i - 1], 60.0f) << "hazards at z " << hazards[i - 1] << " and " << hazards[i];
}

TEST(ShippedCourses, RoadKindsLoad) {
    std::string error;
    auto roads = loadRoadKinds(error);
    ASSERT_TRUE(roads) << error;
    // Four is also the minimum the loader enforces for roadKinds.
    EXPECT_GE(roads->roadKinds.size(), 4u);
    EXPECT_GE(roads->bonusRoadKinds.size(), 4u);
}

}  // namespace
}  // namespace vr::content
