#include "content/autopilot.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "content/course.hpp"
#include "content/game_scenes.hpp"
#include "game/core/keys.hpp"
#include "game/core/scene_facts.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/runtime/tool_scope.hpp"

namespace vr::content {
namespace {

constexpr double kFrame = 1.0 / 50;  // one physics step a frame
constexpr int kAccelPointer = 7101;
constexpr int kSteerPointer = 7102;

// Rays across the road, every half metre.
constexpr int kSamples = 17;
constexpr float kSampleX0 = -4.0f, kSampleStep = 0.5f;
constexpr float kRayHeight = 0.2f;   // obstacles stand on the road; this sees the lowest
constexpr float kBodyHalfWidth = 0.5f;  // window of samples that must be clear around a line
constexpr float kTargetLimit = 3.9f;
// How far ahead a pickup or bomb is heeded: pickups from 2 to 35 m, bombs to the rays' reach.
constexpr float kPickupNear = 2, kPickupFar = 35;

constexpr std::array<const char*, game::facts::kPanelCount> kPanelNames = {"pause",       "level failed", "level complete", "unused",
                                                    "crash notice", "rate us",      "reward count"};
constexpr std::array<const char*, 4> kEndlessNames = {"OneWay", "TwoWay", "TimeAttack", "Bomb"};
// The menu taps of the demo, in order: play, steering page, buttons, ride, levels, level 1.
constexpr std::array<const char*, 6> kDemoMenu = {"PlayButton", "RightBtn", "HandleBtn",
                                                  "ConfirmButton", "LevelsButton", "Level1"};

float sampleX(int i) { return kSampleX0 + kSampleStep * static_cast<float>(i); }

std::string fixed(double v, int digits = 1) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

bool isActive(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

int parseEndlessMode(const std::string& s) {
    for (int i = 0; i < 4; ++i)
        if (s == kEndlessNames[static_cast<size_t>(i)] || s == std::to_string(i)) return i;
    return -1;
}

struct Autopilot::State : System {
    Runtime& rt;
    AutopilotOptions o;
    int exit = -1;
    uint64_t sceneSub = 0;
    bool sceneChanged = true;

    // menu
    size_t menuStep = 0;
    double nextTapAt = 0;
    double stepSince = 0;

    // ride
    Ref<game::GameManager> gm;
    // The reward-offer manager, once seen; while there is none, looked for a
    // few times a second rather than by a scan of the scene every frame.
    Ref<game::RewardOfferManager> offers;
    double offersSoughtAt = -1;  // realtime of the last search; -1: search now
    // The behaviour generation at which a search found no manager at all,
    // inactive ones included: until a behaviour is attached, none can appear.
    uint64_t noOffersAt = ~0ull;
    // Built with the gameplay scene and looked at every frame: found once a
    // scene, not by a scan of it each frame.
    Ref<SceneObject> rateLater, startPanel;
    Ref<game::Timer> timer;
    Ref<SceneObject> bike;
    Ref<game::bicycle_code> code;
    std::vector<Ref<SceneObject>> bombs, pickups;
    // A level's pickups and bombs sorted along the road, so a frame reads
    // those ahead of the rider only. Each has a collider without a body, so
    // they are sorted again whenever the physics world placed such a collider
    // (a coin flying to a magnet, one coming back). An endless road moves its
    // pieces, and what is on them, all the time: there every one is read.
    struct Placed {
        float z;
        Ref<SceneObject> what;
        bool operator<(float at) const { return z < at; }
    };
    std::vector<Placed> placedBombs, placedPickups;
    bool placedCourse = false;
    uint64_t placedAt = ~0ull;
    std::vector<bool> panelOn;
    bool reviveOn = false, startOn = false, finished = false, fell = false;
    float checkpointZ = 0;
    int storedScore = 0, obstacleHits = 0, timerX = 0;
    std::string chancesText;
    bool accelHeld = false;
    int steerHeld = 0;  // -1 left, 1 right
    float targetX = 0, lastX = 0, lastZ = 0;
    bool havePose = false;
    double rideStartedAt = -1, deadline = 0;
    // Something solid seen ahead on one ray: its near face and far end (world z),
    // kept until the rider is past it.
    struct Seen {
        int sample;
        float zNear, zFar;
        float vz = 0;        // moving traffic is followed between sightings
        uint64_t what = 0;   // the object seen (its slot and generation)
    };
    std::vector<Seen> hazards;
    std::vector<Seen> ramps;  // ramp slabs: ridden straight up, never crossed from the side
    std::vector<Seen> danger;  // this frame's: the hazards and the bombs near

    State(Runtime& r, AutopilotOptions opts) : rt(r), o(std::move(opts)) {
        if (!o.print) o.print = [](const std::string& line) { std::printf("%s\n", line.c_str()), std::fflush(stdout); };
        sceneSub = rt.sceneLoaded.add([this](int) { sceneChanged = true; });
        rt.addSystem(this);
    }
    ~State() override {
        rt.sceneLoaded.remove(sceneSub);
        rt.removeSystem(this);
    }

    void say(const std::string& what) { o.print("autopilot [" + fixed(rt.timeSinceLevelLoad()) + "s] " + what); }
    void finish(int status, const std::string& why) {
        if (exit >= 0) return;
        say(why);
        releaseAll();
        exit = status;
    }

    // ---- the player's hands

    Vec2 centreOf(SceneObject& obj) const { return ui::rectOf(obj).screenRect().center(); }
    // A tap where the object is drawn; false (said once a second) when something else takes the touch.
    bool tap(SceneObject& obj) {
        ui::UiSystem& uis = ui::UiSystem::of(rt);
        Vec2 at = centreOf(obj);
        SceneObject* hit = uis.pointerTarget(at);
        bool ours = false;
        for (SceneObject* p = hit; p && !ours; p = p->parent()) ours = p == &obj;
        if (!ours) return false;
        uis.clickAt(at);
        return true;
    }
    void hold(SceneObject& obj, int pointer) { input::Input::of(rt).pointerDown(centreOf(obj), pointer); }
    void letGo(SceneObject& obj, int pointer) { input::Input::of(rt).pointerUp(centreOf(obj), pointer); }
    void releaseAll() {
        if (!gm) return;
        if (accelHeld)
            if (SceneObject* a = rt.find("Accelerator")) letGo(*a, kAccelPointer);
        steer(0);
        accelHeld = false;
    }
    void steer(int dir) {
        if (dir == steerHeld || !gm) return;
        if (steerHeld != 0 && gm->left_right.count() > 1)
            if (SceneObject* b = gm->left_right[steerHeld < 0 ? 0 : 1].get()) letGo(*b, kSteerPointer);
        steerHeld = 0;
        if (dir != 0 && gm->left_right.count() > 1)
            if (SceneObject* b = gm->left_right[dir < 0 ? 0 : 1].get(); b && b->activeInHierarchy()) {
                hold(*b, kSteerPointer);
                steerHeld = dir;
            }
    }

    // ---- the frame

    bool rideOnly() const { return o.plan == AutopilotOptions::Plan::Ride; }

    void inputPhase() override {
        ToolScope tool;
        if (!o.ownSeconds) return play();
        const auto t0 = std::chrono::steady_clock::now();
        play();
        *o.ownSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }

    void play() {
        if (exit >= 0) return;
        if (sceneChanged) enterScene();
        if (rideOnly()) {
            if (gm) rideOn(*gm);
            return;
        }
        closeAds();
        if (rt.sceneIndex() == kSplashScene) return;
        if (rt.sceneIndex() == kMenuScene) return menu();
        if (gm) ride();
    }

    // The game is paused behind a full-screen ad: a player closes it (the ride alone waits for the script).
    void coveredFrame(double) override {
        if (exit < 0 && !rideOnly()) closeCard();
    }

    void enterScene() {
        sceneChanged = false;
        if (rt.sceneIndex() >= 0) say("scene \"" + rt.sceneName() + "\" loaded");
        gm.reset();
        offersSoughtAt = -1;
        rateLater = rt.findIncludingInactive("RateLaterButton");
        startPanel = rt.findIncludingInactive("StartPanel");
        menuStep = 0;
        stepSince = rt.realtime();
        if (rt.sceneIndex() == kMenuScene && (o.plan == AutopilotOptions::Plan::Level ||
                                               o.plan == AutopilotOptions::Plan::Endless))
            return finish(1, "back in the menu: the run ended");
        game::GameManager* m = rt.findBehaviour<game::GameManager>();
        if (!m) return;
        gm = m;
        timer = m->object()->get<game::Timer>();
        bike = m->player.get();
        code = bike ? bike->get<game::bicycle_code>() : nullptr;
        panelOn.assign(m->Refrence.size(), false);
        reviveOn = startOn = finished = fell = accelHeld = havePose = false;
        steerHeld = 0;
        hazards.clear();
        ramps.clear();
        bombs = collect("bomb");
        pickups = collect("coins");
        for (auto& c : collect("clock")) pickups.push_back(c);
        placedCourse = m->CurrentLevel > 0;
        placedBombs.clear();
        placedPickups.clear();
        for (auto& b : bombs) placedBombs.push_back({0, b});
        for (auto& c : pickups) placedPickups.push_back({0, c});
        placedAt = ~0ull;
        storedScore = ProgressStore::instance().getInt(keys::Score);
        obstacleHits = game::GameManager::count;
        chancesText = m->CoillisionText ? m->CoillisionText->text : "";
        checkpointZ = game::CheckPoint::ins ? game::CheckPoint::ins->object()->position().z : 0;
        timerX = timer ? timer->x : 0;
        rideStartedAt = -1;
        int limit = 0;
        if (timer && m->CurrentLevel >= 1 && m->CurrentLevel <= timer->TotalTime.count())
            limit = timer->TotalTime[m->CurrentLevel - 1];
        deadline = rt.timeSinceLevelLoad() + (limit > 0 ? limit + 30 : 300);
        if (m->CurrentLevel > 0)
            say("level " + std::to_string(m->CurrentLevel) + " started in \"" + rt.sceneName() + "\"" +
                (m->CurrentLevel >= 2 ? ", time limit " + std::to_string(limit) + " s" : ", no time limit") +
                ", " + std::to_string(m->TotalCollisionChances) + " vehicle chances");
        else
            say("endless run started in \"" + rt.sceneName() + "\"");
    }

    std::vector<Ref<SceneObject>> collect(const char* tag) {
        std::vector<Ref<SceneObject>> out;
        for (SceneObject* s : rt.findAllWithTag(tag)) out.push_back(s);
        return out;
    }

    void keepPlaced() {
        PhysicsWorld* world = physics::world();
        const uint64_t now = world ? world->fixedPlacements() : 0;
        if (now == placedAt) return;
        placedAt = now;
        for (auto* list : {&placedBombs, &placedPickups}) {
            for (Placed& p : *list) p.z = p.what ? p.what->position().z : INFINITY;
            std::sort(list->begin(), list->end(), [](const Placed& a, const Placed& b) { return a.z < b.z; });
        }
    }

    // Calls f on every live object of list that may lie within [from, to].
    template <class F>
    void eachNear(const std::vector<Ref<SceneObject>>& list, const std::vector<Placed>& placed, float from, float to,
                  F&& f) const {
        if (!placedCourse) {
            for (const auto& o : list)
                if (isActive(o)) f(*o);
            return;
        }
        for (auto it = std::lower_bound(placed.begin(), placed.end(), from); it != placed.end() && it->z <= to; ++it)
            if (isActive(it->what)) f(*it->what);
    }

    void closeCard() {
        if (auto* net = ads::HouseAdNetwork::of(rt); net && net->fullScreen()) {
            net->closeFullScreen();
            say("closed a full-screen ad");
        }
    }
    void closeAds() {
        closeCard();
        if (!offers && rt.realtime() - offersSoughtAt >= 0.25) {
            if (rt.behaviourGeneration() != noOffersAt) {
                // The first of them that is active and enabled, as findBehaviour would find it.
                std::vector<game::RewardOfferManager*> all = rt.findBehaviours<game::RewardOfferManager>(true);
                for (game::RewardOfferManager* m : all)
                    if (m->isActiveAndEnabled()) {
                        offers = m;
                        break;
                    }
                if (all.empty()) noOffersAt = rt.behaviourGeneration();
            }
            offersSoughtAt = rt.realtime();
        }
        if (offers && offers->panelOpen && offers->declineButton && tap(*offers->declineButton->object()))
            say("declined the reward offer \"" + (offers->titleText ? offers->titleText->text : "") + "\"");
    }

    void menu() {
        if (menuStep >= kDemoMenu.size()) {
            if (rt.realtime() - stepSince > 10) finish(1, "stuck in the menu after choosing level 1");
            return;
        }
        const char* name = kDemoMenu[menuStep];
        if (rt.realtime() < nextTapAt) return;
        SceneObject* obj = rt.find(name);
        auto* button = obj ? obj->get<ui::Button>() : nullptr;
        // A player who chose buttons before finds that choice's button disabled.
        if (button && !button->isInteractable() && name == std::string_view("HandleBtn") &&
            ProgressStore::instance().getInt(keys::Handle) == 1) {
            say("menu: button steering already chosen");
            ++menuStep;
            stepSince = rt.realtime();
            return;
        }
        if (button && button->isInteractable() && tap(*obj)) {
            say(std::string("menu: tapped ") + name);
            ++menuStep;
            stepSince = rt.realtime();
            nextTapAt = rt.realtime() + 0.4;
        } else if (rt.realtime() - stepSince > 10) {
            finish(1, std::string("stuck in the menu: ") + name + " never became tappable");
        }
    }

    void ride() {
        game::GameManager& m = *gm;
        watchEvents(m);
        watchPanels(m);
        if (exit >= 0) return;
        if (startOn)
            if (SceneObject* go = rt.find("StartRideButton"); go && tap(*go)) say("tapped Ride! on the start panel");
        if (SceneObject* later = rateLater.get(); later && later->activeInHierarchy() && tap(*later))
            say("rate us: tapped Later");

        rideOn(m);
        double now = rt.timeSinceLevelLoad();
        if (o.plan == AutopilotOptions::Plan::Endless && rideStartedAt >= 0 && now - rideStartedAt >= o.endlessSeconds)
            return finish(0, "endless run lasted " + fixed(o.endlessSeconds, 0) + " s, score " + fixed(m.score, 0));
        if (o.plan != AutopilotOptions::Plan::Endless && now > deadline)
            finish(1, "gave up: the level did not end in time");
    }

    // The hands on the controls: the accelerator held, steering while the ride is on.
    void rideOn(game::GameManager& m) {
        if (rideOnly()) {
            watchEvents(m);
            watchPanels(m);
        }
        bool riding = m.HUD && m.HUD->activeInHierarchy() && !finished && rt.timeScale() > 0;
        if (riding && rideStartedAt < 0) rideStartedAt = rt.timeSinceLevelLoad();
        if (riding && !accelHeld) {
            if (SceneObject* a = rt.find("Accelerator")) {
                hold(*a, kAccelPointer);
                accelHeld = true;
                say("holding the accelerator");
            }
        }
        if (riding) drive(m);
        else steer(0);
    }

    void watchPanels(game::GameManager& m) {
        for (size_t i = 0; i < panelOn.size() && i < m.Refrence.size(); ++i) {
            bool on = isActive(m.Refrence[static_cast<std::ptrdiff_t>(i)]);
            if (on && !panelOn[i]) say(std::string("panel shown: ") + (i < kPanelNames.size() ? kPanelNames[i] : "?"));
            panelOn[i] = on;
        }
        bool revive = isActive(m.RevivePanal);
        if (revive && !reviveOn) say("panel shown: revive offer");
        reviveOn = revive;
        SceneObject* start = startPanel.get();
        bool startNow = start && start->activeInHierarchy();
        if (startNow && !startOn) say("panel shown: start (held start)");
        startOn = startNow;

        if (rideOnly()) return;
        using namespace game::facts;
        if (panelOn.size() > kCompletePanel && panelOn[kCompletePanel])
            return finish(0, "level " + std::to_string(m.CurrentLevel) + " complete, score " + fixed(m.score, 0) +
                                 ", coins " + std::to_string(ProgressStore::instance().getInt(keys::Score)));
        if ((panelOn.size() > kFailurePanel && panelOn[kFailurePanel]) || revive) {
            Vec3 p = bike ? bike->position() : Vec3{};
            finish(1, "the run failed at x " + fixed(p.x) + ", z " + fixed(p.z, 0));
        }
    }

    void watchEvents(game::GameManager& m) {
        int score = ProgressStore::instance().getInt(keys::Score);
        // The balance as saved: a write the store could not make is said so.
        if (score > storedScore)
            say("coin +" + std::to_string(score - storedScore) + ", balance " + std::to_string(score) +
                (ProgressStore::instance().isSaved(keys::Score) ? "" : " (not saved)"));
        storedScore = score;
        if (game::CheckPoint* cp = game::CheckPoint::ins.get()) {
            float z = cp->object()->position().z;
            if (z > checkpointZ + 1) say("checkpoint passed at z " + fixed(checkpointZ, 0));
            checkpointZ = z;
        }
        if (game::GameManager::count > obstacleHits)
            say("crash: obstacle hit (health " + fixed(m.playerHealth ? m.playerHealth->fillAmount() : 0, 2) + ")");
        obstacleHits = game::GameManager::count;
        if (m.CoillisionText && m.CoillisionText->text != chancesText) {
            chancesText = m.CoillisionText->text;
            say("crash: vehicle hit, chances " + chancesText);
        }
        if (code && code->crashed && !fell) say("crash: the bicycle fell");
        fell = code && code->crashed;
        if (timer) {
            if (timer->x >= timerX + 5) say("clock +" + std::to_string(timer->x - timerX) + " s, " + std::to_string(timer->x) + " s left");
            timerX = timer->x;
            if (!timer->enabled() && !finished) {
                finished = true;
                say("finish crossed" + (m.CurrentLevel >= 2 ? " with " + std::to_string(timer->x) + " s left" : std::string()));
                steer(0);
            }
        }
    }

    // ---- steering

    static void remember(std::vector<Seen>& list, const Seen& seen) {
        for (Seen& s : list)
            if (s.sample == seen.sample && s.what == seen.what) {
                s = seen;
                return;
            }
        if (list.size() < 1024) list.push_back(seen);
    }

    // Where the rider is ahead of the slide: a released button lets the slide
    // die away over about a metre (the lean decays at 1.5 a second).
    static float stopDistance(float vx) { return vx / 3; }

    void drive(game::GameManager&) {
        if (!bike) return;
        Vec3 p = bike->position();
        float dt = static_cast<float>(kFrame);
        float vx = havePose ? (p.x - lastX) / dt : 0;
        float vz = havePose ? std::max(0.0f, (p.z - lastZ) / dt) : 0;
        lastX = p.x, lastZ = p.z, havePose = true;
        const float reach = std::clamp(vz * 2.8f + 14, 24.0f, 60.0f);

        // What each ray sees: solid things (remembered until passed), ramps, bombs and pickups.
        std::array<bool, kSamples> ramp{};
        std::array<float, kSamples> bonus{};
        for (Seen& s : hazards) s.zNear += s.vz * dt, s.zFar += s.vz * dt;
        std::erase_if(hazards, [&](const Seen& s) { return s.zFar < p.z - 1.0f; });
        std::erase_if(ramps, [&](const Seen& s) { return s.zFar < p.z - 1.0f; });
        std::array<Vec3, kSamples> from;
        std::array<RaycastHit, kSamples> hits;
        std::array<bool, kSamples> found;
        for (int i = 0; i < kSamples; ++i) from[static_cast<size_t>(i)] = {sampleX(i), kRayHeight, p.z + 1.4f};
        physics::raycastParallel(from.data(), kSamples, Vec3::forward(), hits.data(), found.data(), reach,
                                 kDefaultRaycastLayers, QueryTriggers::Ignore);
        for (int i = 0; i < kSamples; ++i) {
            if (!found[static_cast<size_t>(i)]) continue;
            const RaycastHit& hit = hits[static_cast<size_t>(i)];
            if (hit.object && hit.object->compareTag("Player")) continue;
            Seen seen{i, hit.point.z, hit.collider ? hit.collider->bounds().max().z : hit.point.z + 1};
            SceneObject* what = hit.rigidbodyObject ? hit.rigidbodyObject : hit.object;
            if (what) seen.what = (uint64_t{what->slot()} << 32) | what->generation();
            if (hit.rigidbody && !hit.rigidbody->isKinematic()) seen.vz = hit.rigidbody->velocity().z;
            if (hit.object && hit.object->compareTag("Ramp")) {
                ramp[static_cast<size_t>(i)] = true;
                remember(ramps, seen);
                continue;
            }
            remember(hazards, seen);
        }
        danger.assign(hazards.begin(), hazards.end());
        // Both only sum and compare what they find, so the order they are read in does not matter.
        if (placedCourse) keepPlaced();
        eachNear(bombs, placedBombs, p.z - 1.5f, p.z + reach, [&](SceneObject& b) {
            Vec3 q = b.position();
            if (q.z > p.z - 1.5f && q.z < p.z + reach)
                for (int i = 0; i < kSamples; ++i)
                    if (std::fabs(sampleX(i) - q.x) < 0.8f) danger.push_back({i, q.z - 0.8f, q.z + 0.8f});
        });
        eachNear(pickups, placedPickups, p.z + kPickupNear, p.z + kPickupFar, [&](SceneObject& c) {
            Vec3 q = c.position();
            if (q.z > p.z + kPickupNear && q.z < p.z + kPickupFar)
                for (int i = 0; i < kSamples; ++i)
                    if (std::fabs(sampleX(i) - q.x) < 0.5f) bonus[static_cast<size_t>(i)] += 1;
        });
        // The nearest danger on a line from here on, or `reach` when it is clear.
        auto clearFor = [&](float t) {
            float nearest = reach;
            // Rays are half a metre apart and may pass an edge: a sighting also covers its neighbours.
            for (const Seen& d : danger)
                if (std::fabs(sampleX(d.sample) - t) <= kBodyHalfWidth + kSampleStep + 0.01f && d.zFar + 0.8f > p.z)
                    nearest = std::min(nearest, std::max(0.0f, d.zNear - p.z));
            return nearest;
        };

        // The cheapest line: clear ahead for the rider's width, reachable without
        // sliding into anything on the way, close to where it is, past coins.
        const float slide = 3.0f;  // metres a second at full lock
        float best = 1e9f, bestX = targetX;
        for (int i = 0; i < kSamples; ++i) {
            float t = sampleX(i);
            if (std::fabs(t) > kTargetLimit) continue;
            float cost = std::fabs(t - p.x);
            float nearest = clearFor(t);
            if (nearest < reach) cost += 1000 + (reach - nearest) * 10;
            // Sliding over there crosses every ray between: nothing may stand on
            // them before the slide is done (crossing into something is the worst).
            float done = p.z + vz * (std::fabs(t - p.x) / slide + 0.5f) + 2;
            float crossing = reach;
            for (const std::vector<Seen>* list : {&danger, &ramps})
                for (const Seen& d : *list) {
                    float xj = sampleX(d.sample);
                    bool between = (xj - p.x + kSampleStep) * (xj - t - kSampleStep) < 0 ||
                                   (xj - p.x - kSampleStep) * (xj - t + kSampleStep) < 0;
                    // A ramp under the rider's whole width is ridden, not crossed.
                    bool ridden = list == &ramps && std::fabs(xj - t) <= kBodyHalfWidth + 0.01f &&
                                  std::fabs(xj - p.x) <= kBodyHalfWidth + 0.01f;
                    if (between && !ridden && d.zFar > p.z - 0.5f && d.zNear < done)
                        crossing = std::min(crossing, std::max(0.0f, d.zNear - p.z));
                }
            if (crossing < reach) cost += 3000 + (reach - crossing) * 10;
            bool anyRamp = false, allRamp = true;
            for (int j = 0; j < kSamples; ++j) {
                if (std::fabs(sampleX(j) - t) > kBodyHalfWidth + 0.01f) continue;
                anyRamp = anyRamp || ramp[static_cast<size_t>(j)];
                allRamp = allRamp && ramp[static_cast<size_t>(j)];
                cost -= 1.2f * bonus[static_cast<size_t>(j)];
            }
            if (anyRamp && !allRamp) cost += 40;  // never ride off a ramp's edge
            if (std::fabs(t - targetX) < 0.01f) cost -= 1.0f;  // keep to a line once chosen
            if (cost < best) best = cost, bestX = t;
        }
        targetX = bestX;

        // Press toward the line until the slide would stop on it; small errors are
        // left alone (a press always slides about a metre); the opposite button
        // snaps the lean across, so it is kept for a large overshoot.
        float err = targetX - p.x;
        float overshoot = targetX - (p.x + stopDistance(vx));
        int dir = steerHeld;
        if (steerHeld == 0) {
            if (std::fabs(err) > 0.6f && std::fabs(overshoot) > 0.3f) dir = overshoot > 0 ? 1 : -1;
        } else if (overshoot * static_cast<float>(steerHeld) < 0.25f) {
            dir = overshoot * static_cast<float>(steerHeld) < -1.2f ? -steerHeld : 0;
        }
        if (std::getenv("VR_PILOT_DEBUG"))
            say("x " + fixed(p.x, 2) + " z " + fixed(p.z, 1) + " vx " + fixed(vx) + " target " + fixed(targetX) +
                " steer " + std::to_string(dir) + " hazards " + std::to_string(hazards.size()));
        steer(dir);
    }
};

Autopilot::Autopilot(Runtime& rt, AutopilotOptions options) : s_(std::make_unique<State>(rt, std::move(options))) {}
Autopilot::~Autopilot() = default;

void Autopilot::start() {
    Runtime& rt = s_->rt;
    ProgressStore& store = ProgressStore::instance();
    switch (s_->o.plan) {
        case AutopilotOptions::Plan::Demo:
            s_->say("demo: boot, menu, level 1");
            rt.loadScene(kSplashScene);
            break;
        case AutopilotOptions::Plan::Level:
            // What the menu stores before it loads a level.
            store.setString(keys::Mode, "LevelsButton");
            store.setInt(keys::Levels, s_->o.level);
            rt.loadScene(levelSceneIndex(s_->o.level));
            break;
        case AutopilotOptions::Plan::Endless:
            store.setString(keys::Mode, std::string("Endless") + kEndlessNames[static_cast<size_t>(s_->o.endlessMode)]);
            rt.loadScene(kFirstEndlessScene + s_->o.endlessMode);
            break;
        case AutopilotOptions::Plan::Ride: break;  // rides what is loaded
    }
}

void Autopilot::letGo() { s_->releaseAll(); }

bool Autopilot::done() const { return s_->exit >= 0; }
int Autopilot::status() const { return s_->exit < 0 ? 1 : s_->exit; }

int Autopilot::run() {
    start();
    // A hard stop far beyond any level, in case nothing ends the run.
    for (int i = 0; i < 60 * 60 * 50 && !done(); ++i) {
        s_->rt.frame(kFrame);
        if (s_->rt.quitRequested()) s_->finish(1, "the game quit");
    }
    if (!done()) s_->finish(1, "gave up after an hour of game time");
    return status();
}

namespace {

// Owned by the runtime as a service, so it goes with the runtime.
struct RidingPilot {
    std::unique_ptr<Autopilot> pilot;
};

}  // namespace

void setAutopilotRiding(Runtime& rt, bool on, std::function<void(const std::string&)> print) {
    RidingPilot* holder = rt.service<RidingPilot>();
    if (!holder) holder = &rt.setService(std::make_shared<RidingPilot>());
    if (holder->pilot) holder->pilot->letGo();
    holder->pilot.reset();
    if (!on) return;
    AutopilotOptions o;
    o.plan = AutopilotOptions::Plan::Ride;
    o.print = std::move(print);
    holder->pilot = std::make_unique<Autopilot>(rt, o);
}

}  // namespace vr::content
