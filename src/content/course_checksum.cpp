// The identity of the course a run is ridden on, for recorded runs: the
// CRC-32 of the level's file and of the road kinds (which the pooled levels
// and the endless roads lay), read as the scene builders read them.
#include "content/course.hpp"
#include "content/data_root.hpp"
#include "game/core/scene_facts.hpp"
#include "game/replay/recorder.hpp"
#include "platform/runtime/files.hpp"

namespace vr::content {
namespace {

std::optional<uint32_t> fileCrc(const std::string& relative, uint32_t crc) {
    files::ReadResult r = files::readRegular(dataPath(relative), kMaxCourseFileBytes);
    if (r.status != files::Read::Ok) return std::nullopt;
    return game::replay::crc32(r.text, crc);
}

std::optional<uint32_t> sceneCourse(int scene) {
    using namespace game::facts;
    uint32_t crc = 0;
    if (scene >= kFirstLevelScene && scene < kFirstLevelScene + kLevelCount) {
        auto level = fileCrc(courseFileName(scene - kFirstLevelScene + 1), crc);
        if (!level) return std::nullopt;
        crc = *level;
    } else if (scene < kFirstEndlessScene || scene >= kFirstEndlessScene + kEndlessSceneCount) {
        return std::nullopt;
    }
    return fileCrc("roads.json", crc);
}

const bool registered = [] {
    game::replay::setCourseChecksum(sceneCourse);
    return true;
}();

}  // namespace
}  // namespace vr::content
