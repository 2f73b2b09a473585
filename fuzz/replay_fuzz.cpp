// Replay files: whatever the bytes, decoding never reads past them and a
// file it accepts encodes back to the same recording. The bytes are also
// tried with their checksum made right, so mutations reach the fields
// behind it; an accepted recording is then played for a few frames on its
// scene (its course checksum put right), feeding whatever it holds.
#include <cmath>

#include "content/scene_table.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/game_state.hpp"
#include "game/replay/playback.hpp"
#include "game/replay/recorder.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

using namespace vr;
using namespace vr::game::replay;

namespace {

constexpr size_t kFramesPlayed = 40;

void check(std::string_view bytes, bool play) {
    Recording rec;
    std::string why;
    if (!decode(bytes, rec, why)) {
        if (why.empty()) fuzz::broken("a refusal without a reason");
        return;
    }
    const std::string again = encode(rec);
    Recording back;
    if (!decode(again, back, why)) fuzz::broken("an accepted file does not read back: " + why);
    // Everything comes back exactly but the poses, which come back within
    // their quantum (a float far from the origin holds fewer of its digits).
    Recording a = rec, b = back;
    a.poses.clear(), b.poses.clear();
    if (encode(a) != encode(b)) fuzz::broken("an accepted file does not encode back the same");
    if (rec.poses.size() != back.poses.size()) fuzz::broken("poses lost on the way back");
    for (size_t i = 0; i < rec.poses.size(); ++i) {
        const Vec3 p = rec.poses[i].position, q = back.poses[i].position;
        const float tol = 1e-3f + 1e-6f * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
        if (std::fabs(p.x - q.x) > tol || std::fabs(p.y - q.y) > tol || std::fabs(p.z - q.z) > tol)
            fuzz::broken("a pose moved on the way back");
    }
    Run run = rec.run();
    for (float t : {-1.0f, 0.0f, 0.05f, 1.0f, 1e9f}) (void)run.poseAt(t);

    if (!play) return;
    game::resetGameState();
    ProgressStore::instance().resetForTests();
    Runtime rt;
    installServices(rt, {});
    Recorder::install(rt, {});
    content::registerScenes(rt);
    if (auto sum = courseChecksum(rec.sceneIndex)) rec.courseChecksum = *sum;
    if (!refusal(rec, rt.sceneCount()).empty()) return;
    if (rec.frameTimes.size() > kFramesPlayed) rec.frameTimes.resize(kFramesPlayed);
    std::erase_if(rec.feeds, [](const Recording::TimedFeed& f) { return f.frame >= kFramesPlayed; });
    Playback playback(rt, rec);
    while (auto dt = playback.nextFrame()) rt.frame(std::min(*dt, 0.1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::string_view bytes = fuzz::bytes(data, size);
    check(bytes, false);
    if (size >= 10) {
        std::string sealed(bytes.substr(0, size - 4));
        const uint32_t c = crc32(sealed);
        for (int i = 0; i < 4; ++i) sealed.push_back(static_cast<char>(c >> (8 * i)));
        check(sealed, true);
    }
    return 0;
}
