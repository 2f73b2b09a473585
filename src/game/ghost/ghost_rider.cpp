#include "game/ghost/ghost_rider.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/keys.hpp"
#include "game/core/level_api.hpp"
#include "game/core/play_session.hpp"
#include "game/ghost/ghost_rules.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/camera.hpp"

namespace vr::game {
namespace {

// Where the player's bicycle part `name` (or its first child, the visible
// wheel inside a wheel collider) sits in the bicycle's own space.
std::optional<Vec3> partOf(const SceneObject& root, const char* name, bool firstChild) {
    SceneObject* o = root.findDescendant(name);
    if (o && firstChild) o = o->children().empty() ? nullptr : o->children().front();
    if (!o) return std::nullopt;
    return root.inverseTransformPoint(o->position());
}

}  // namespace

bool GhostRider::switchedOn() { return ProgressStore::instance().getInt(keys::Ghost, keys::GhostDefault) != 0; }

void GhostRider::setSwitchedOn(bool on) { ProgressStore::instance().setInt(keys::Ghost, on ? 1 : 0); }

void GhostRider::onStart() {
    const PlaySession session = PlaySession::read();
    if (!switchedOn() || !session.levels()) return;
    watching_ = true;  // a first best deserves its line too
    // A file that cannot be used (another course version, damaged) is logged by the loader.
    replay::Loaded loaded = replay::loadBest(session.level);
    if (!loaded.run) return;
    if (loaded.run->poses.empty()) {
        log::warn("ghost: none this run: the best run of level " + std::to_string(session.level) + " has no poses");
        return;
    }
    best_ = std::move(loaded.run);
    racing = true;
}

void GhostRider::onLateFrame() {
    if (!watching_) return;
    if (racing) {
        const double now = replay::runSeconds();
        if (now >= 0) pose(static_cast<float>(now));
        watchMarks();
    }
    showNewBest();
}

// Where the wheels and crank sit on this bicycle, once it has been set up.
void GhostRider::takeLayout() {
    layoutTaken_ = true;
    SceneObject& root = *player;
    visual::GhostLayout& at = figure->layout;
    if (auto p = partOf(root, "coll_front_wheel", true)) at.frontWheel = *p;
    if (auto p = partOf(root, "coll_rear_wheel", true)) at.rearWheel = *p;
    if (auto p = partOf(root, "bicycle_pedals", false)) at.crank = *p;
}

void GhostRider::pose(float seconds) {
    if (!layoutTaken_) takeLayout();
    const replay::PoseSample s = best_->poseAt(seconds);
    visual::GhostPose& p = figure->pose;
    p.position = s.position;
    p.rotation = s.rotation;
    p.steer = s.steer;
    p.lean = s.lean;
    p.wheelAngle = std::fmod(s.wheelTurn, 360.0f);
    p.crankAngle = std::fmod(s.crankTurn, 360.0f);
    // Fades away where it would stand between the camera and the player, or on the player.
    const std::vector<visual::Camera*> cams = visual::Camera::allCameras();
    const Vec3 me = player->position();
    const Vec3 eye = cams.empty() ? me : cams.back()->object()->position();
    // Past the end of its run it fades away where it stopped.
    const float afterEnd = seconds - best_->poses.back().t;
    opacity = ghost::opacityAt(ghost::sightClearance(s.position, me, eye)) *
              std::clamp(1.0f - afterEnd / ghost::kEndFadeSeconds, 0.0f, 1.0f);
    figure->opacity = opacity;
}

void GhostRider::watchMarks() {
    if (!finishSeen_)
        if (const std::optional<float> finish = replay::runFinish()) {
            finishSeen_ = true;
            if (best_->finish) showGap(*finish - *best_->finish);
        }
    // A checkpoint the rider rolls through past the finish keeps the finish's gap up.
    const std::vector<float>& marks = replay::runCheckpoints();
    while (marksSeen_ < marks.size()) {
        const size_t i = marksSeen_++;
        if (!finishSeen_ && i < best_->checkpoints.size()) showGap(marks[i] - best_->checkpoints[i]);
    }
}

void GhostRider::showGap(float seconds) {
    lastGap = seconds;
    ui::Text& t = *GapText;
    t.text = ghost::formatGap(seconds);
    t.color = ghost::gapColor(seconds);
    t.object()->setActive(true);
    if (isRunning(gapTimer_)) stopSequence(gapTimer_);
    gapTimer_ = startSequence(hideGapLater(), "hideGapLater");
}

// Real time: the finish's panels stop the game's time.
Sequence GhostRider::hideGapLater() {
    co_await WaitRealSeconds{gapShowSeconds};
    GapText->object()->setActive(false);
}

void GhostRider::showNewBest() {
    if (completionSeen_) return;
    const LevelApi level = runningLevel();
    if (!level || !level.panelShown(facts::kCompletePanel)) return;
    completionSeen_ = true;
    const std::optional<replay::Completion> done = replay::lastCompletion();
    if (!done || !done->newBest) return;
    NewBestText->text = ghost::newBestLine(done->seconds, done->previous);
    NewBest->setActive(true);
}

VR_OPERATIONS(GhostRider) {
    ops.field("racing", &GhostRider::racing);
    ops.field("opacity", &GhostRider::opacity);
    ops.field("lastGap", &GhostRider::lastGap);
}

}  // namespace vr::game
