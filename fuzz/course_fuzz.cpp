// Course files (data/levels/levelNN.json): any text either loads as a course
// that keeps the loader's promises or is refused with a message naming the
// file; a course that loads is built as its level scene and ridden by the
// autopilot for a few seconds with every object at a finite position.
#include "content/course.hpp"
#include "content/game_scenes.hpp"
#include "fuzz/content_support.hpp"
#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

using namespace vr;
using content::CourseKind;

namespace {

bool finite(float v) { return std::isfinite(v); }

void checkPromises(const content::Course& c) {
    if (c.level < 1 || c.level > content::kLevelCount) fuzz::broken("a level number out of range");
    if (c.count(CourseKind::Finish) != 1) fuzz::broken("a course without exactly one finish");
    if (c.count(CourseKind::Checkpoint) > 1) fuzz::broken("a course with two checkpoints");
    for (int k = 0; k < content::kCourseKindCount; ++k)
        if (c.count(static_cast<CourseKind>(k)) > content::kMaxCourseObjects[k]) fuzz::broken("a course past its limits");
    if (!finite(c.length) || c.finish().z > c.length) fuzz::broken("a finish past the course's length");
    if (const content::CourseObject* cp = c.checkpoint(); cp && cp->z >= c.finish().z)
        fuzz::broken("a checkpoint at or past the finish");
    for (const content::CourseObject& o : c.objects)
        for (float v : {o.x, o.y, o.z, o.width, o.height, o.depth, o.angle, o.spin.x, o.spin.y, o.spin.z})
            if (!finite(v)) fuzz::broken("a course object with a non-finite field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::contentCopy();
    std::string_view text = fuzz::bytes(data, size);
    std::string error;
    std::optional<content::Course> course = content::parseCourse(text, "levels/level07.json", 0, error);
    if (!course) {
        if (error.find("levels/level07.json") == std::string::npos) fuzz::broken("an error without the file: " + error);
        return 0;
    }
    checkPromises(*course);

    // The level scene, as the menu loads it, on this course.
    const std::string file = content::courseFileName(course->level);
    fuzz::writeFile(fuzz::contentCopy() / file, text);
    ProgressStore& store = ProgressStore::instance();
    store.resetForTests();
    store.setString(keys::Mode, keys::ModeLevels);
    store.setInt(keys::Levels, course->level);
    fuzz::rideScene(content::levelSceneIndex(course->level), "a level ridden");
    fuzz::restoreContent(file);
    return 0;
}
