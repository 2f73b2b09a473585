// Writes the gallery: pictures of every scene, a ride through each place and
// endless mode, the shop and the panels, in landscape and portrait, and the
// icon set. Usage: veloroad_gallery OUTPUT_DIR [--only ghost] [WxH ...]
// (scripts/gallery.sh runs it whole, at 960x540 and 540x960; --only ghost
// makes the ghost's pictures alone, at the sizes given).
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "content/shop_materials.hpp"
#include "platform/visual/camera.hpp"
#include "platform/visual/ghost_figure.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/ui_manager.hpp"
#include "game/ghost/ghost_rider.hpp"
#include "game/ghost/ghost_rules.hpp"
#include "game/levels/finish_point.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "render/icons.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

namespace {

using namespace vr;
namespace fs = std::filesystem;

// Set once by main from the first argument, before anything is drawn; shoot() and iconSheet()
// append their file names to it.
fs::path g_out;
// Goes up only when writePng reports success, so the total main prints counts files written, not
// pictures tried.
int g_written = 0;

// One fresh game at the window's size: its own runtime and renderer, the store reset.
struct Game {
    int w, h;
    // Declared before the renderer, which is built on it: members are destroyed in reverse order,
    // so the renderer goes first and never outlives its runtime.
    Runtime rt;
    std::unique_ptr<render::Renderer> renderer;
    Game(int width, int height) : w(width), h(height) {
        // The store is one instance for the whole process, so without this reset the mode, level
        // and unlocks set by one Game would show up in the next.
        ProgressStore::instance().resetForTests();
        installServices(rt);
        content::registerScenes(rt);
        device::Device::of(rt).setScreenSize(w, h);
        // The density follows the shorter side, 160 at 720 pixels, in whole numbers: 960x540 and
        // 540x960 both give 160 * 540 / 720 = 120.
        device::Device::of(rt).setDpi(160 * std::min(w, h) / 720);
        renderer = std::make_unique<render::Renderer>(rt);
        renderer->setSize(w, h);
    }
    // Runs before the members are destroyed, so the runtime handed to the autopilot is still alive
    // here.
    ~Game() { content::setAutopilotRiding(rt, false); }
    bool has(const std::string& name) { return rt.find(name) != nullptr; }
    // False when no object has the name, when it carries no button, or when the button itself
    // refuses the click.
    bool click(const std::string& name) {
        SceneObject* o = rt.find(name);
        ui::Button* b = o ? o->get<ui::Button>() : nullptr;
        return b && b->click();
    }
    // Does nothing when no offer is up, so it can be called on every frame, as finishLevel() does.
    void declineOffer() {
        if (has("RewardOfferPanel")) click("No Thanks");
    }
    // Frames without drawing, until `until` holds or the time is up.
    void ride(double seconds, const std::function<bool()>& until = {}) {
        // With the renderer out of the systems, the frames below move the game but draw nothing.
        // Steps are 1/50 s, so ride(20) is at most 1000 frames. `until` is asked after each frame,
        // so at least one frame runs even if it already holds.
        rt.removeSystem(renderer.get());
        for (int i = 0; i < static_cast<int>(seconds * 50); ++i) {
            rt.frame(1.0 / 50);
            if (until && until()) break;
        }
        // Reached after an early break too; shoot() needs the renderer back in the loop to have
        // fresh pixels to read.
        rt.addSystem(renderer.get());
    }
    // Runs one drawn frame before reading the pixels, so each picture also moves the game on by
    // 1/60 s unless time is stopped. The name carries the orientation but not the size: "menu"
    // becomes menu.png when wider than high, and menu-portrait.png otherwise, a square included.
    void shoot(const std::string& name) {
        rt.frame(1.0 / 60);
        std::string file = (g_out / (name + (w > h ? "" : "-portrait") + ".png")).string();
        if (render::writePng(renderer->readPixels(), file)) ++g_written;
        else std::fprintf(stderr, "gallery: cannot write %s\n", file.c_str());
    }
    // A picture through a camera of the gallery's own, drawn over the game's.
    void lookFrom(Vec3 eye, Vec3 target, const std::string& name) {
        // The camera is made on the first call and moved on later ones. Nothing here removes it,
        // so a picture meant for the game's own camera has to be taken before the first close-up
        // of that Game.
        SceneObject* cam = rt.find("GalleryCamera");
        if (!cam) {
            cam = rt.create("GalleryCamera");
            auto* c = cam->add<visual::Camera>();
            c->depth = 100;
            c->fieldOfView = 40;
        }
        cam->setPosition(eye);
        cam->lookAt(target);
        shoot(name);
    }
    // A camera of its own close to the bicycle, at three-quarter view from the front right.
    void closeUp(const std::string& name, Vec3 offset = {2.8f, 0.5f, 2.3f}) {
        SceneObject* bike = rt.find("rigid_bike");
        if (!bike) return;
        // The offset is turned with the bicycle, so it keeps the same side of it whatever the
        // heading: positive z looks from the front, negative z from behind. closeUpOf() differs,
        // taking its offset along the world's axes.
        Vec3 target = bike->position() + Vec3{0, -0.2f, 0};
        lookFrom(target + bike->rotation() * offset, target, name);
    }
    // A close look at the first active object named `object` (or tagged so) ahead of the bicycle.
    void closeUpOf(const std::string& object, const std::string& name, Vec3 offset) {
        SceneObject* bike = rt.find("rigid_bike");
        if (!bike) return;
        SceneObject* best = nullptr;
        // Ahead means a larger z, and the sideways distance plays no part. With the bicycle at z
        // 100, an object at 103 is passed over, and of two at 110 and 130 the first wins.
        auto consider = [&](SceneObject* o) {
            if (!o->activeInHierarchy() || o->position().z < bike->position().z + 4) return;
            if (!best || o->position().z < best->position().z) best = o;
        };
        // An object that matches by both tag and name is considered twice, which changes nothing,
        // since only a strictly smaller z replaces the best one.
        for (SceneObject* o : rt.findAllWithTag(object)) consider(o);
        for (const auto& o : rt.objects())
            if (o->name == object) consider(o.get());
        // With no match ahead the picture is simply left out, and the caller goes on to its next
        // one.
        if (!best) return;
        Vec3 target = best->position() + Vec3{0, 0.6f, 0};
        lookFrom(target + offset, target, name);
    }
    // The bicycle put just short of the finish, ridden over it until the
    // level-complete panel is up.
    bool finishLevel() {
        SceneObject* bike = rt.find("rigid_bike");
        game::FinishPoint* finish = rt.findBehaviour<game::FinishPoint>();
        if (!bike || !finish) return false;
        Vec3 f = finish->object()->position();
        // Lined up with the finish sideways, height kept, and 4 units short, so that the line is
        // crossed by riding and not jumped over.
        bike->setPosition({f.x, bike->position().y, f.z - 4});
        // The offer is declined inside the condition because it may come up on any frame before
        // the panel does. The wait ends after 20 seconds of game time at the latest.
        ride(20, [&] {
            declineOffer();
            return has("LevelCompletePanel");
        });
        rt.runFrames(30);
        return true;
    }
    // A level or endless run as the menu starts it, ridden by the autopilot.
    bool start(const std::string& family, int level, const std::string& scene) {
        // Mode and level go into the store before loadScene, so they are in place when the scene
        // starts.
        ProgressStore& store = ProgressStore::instance();
        store.setString(keys::Mode, family);
        store.setInt(keys::Levels, level);
        store.setInt(keys::Unlocklevels, 20);
        store.setInt("initial1", 1);
        // False for a scene that isn't registered or won't load; callers then skip the pictures
        // that depend on it.
        if (rt.sceneIndexOf(scene) < 0 || !rt.loadScene(scene)) return false;
        rt.runFrames(2);
        ride(1);
        declineOffer();
        content::setAutopilotRiding(rt, true, [](const std::string&) {});
        // Waits for a late offer, stopping as soon as one appears. If none comes within five
        // seconds, the declineOffer() after it has no effect.
        ride(5, [&] { return has("RewardOfferPanel"); });
        declineOffer();
        // A held start waits behind its panel: ride off as a player would.
        if (SceneObject* held = rt.find("StartPanel"); held && held->activeInHierarchy()) {
            click("StartRideButton");
            ride(4);
        }
        return true;
    }
};

void scenes(int w, int h) {
    {
        Game g(w, h);
        g.rt.loadScene("Splash");
        g.rt.runFrames(20);
        g.shoot("splash");
    }
    Game g(w, h);
    g.rt.loadScene("MainMenu");
    g.rt.runFrames(30);
    g.shoot("menu");
    game::UI_Manager* ui = g.rt.findBehaviour<game::UI_Manager>();
    // Without the manager the plain menu picture stands and the panels are skipped.
    if (!ui) return;
    for (int i = 0; i < static_cast<int>(ui->Refrence.size()); ++i) {
        // An empty slot is skipped but still uses up its index, because EnablePanel takes the
        // position in this same list.
        SceneObject* panel = ui->Refrence[static_cast<size_t>(i)].get();
        if (!panel) continue;
        ui->EnablePanel(i);
        g.rt.runFrames(20);
        g.shoot("menu-" + panel->name);
    }
}

void rides(int w, int h, bool all) {
    struct Ride {
        const char* family;
        int level;
        const char* scene;
        const char* name;
    };
    const Ride list[] = {
        {"LevelsButton", 2, "LevelScene 2", "ride-meadow"},       {"LevelsButton", 6, "LevelScene 6", "ride-city"},
        {"LevelsButton", 9, "LevelScene 9", "ride-desert"},       {"LevelsButton", 14, "LevelScene 14", "ride-night"},
        {"LevelsButton", 5, "LevelScene 5", "ride-bonus-city"},   {"LevelsButton", 13, "LevelScene 13", "ride-bonus-night"},
        {"EndlessOneWay", 4, "Endless OneWay", "endless-oneway"}, {"EndlessTwoWay", 4, "Endless TwoWay", "endless-twoway"},
        {"EndlessTimeAttack", 4, "Endless TimeAttack", "endless-timeattack"}, {"EndlessBomb", 4, "Endless Bomb", "endless-bomb"},
    };
    for (const Ride& r : list) {
        // Without `all`, only these two rides are made, one picture each: every effect and
        // close-up below also asks for `all`.
        if (!all && std::string(r.name) != "ride-meadow" && std::string(r.name) != "endless-twoway") continue;
        // A new Game for each ride, so one that fails to start costs only its own pictures.
        Game g(w, h);
        if (!g.start(r.family, r.level, r.scene)) continue;
        g.shoot(r.name);
        if (all && std::string(r.name) == "ride-meadow") {
            // At top speed, then over the finish line.
            g.ride(10);
            // Drawn frames, unlike those of ride(): the effects belong to the renderer's scene,
            // which ride() takes out of the loop.
            for (int i = 0; i < 30; ++i) g.rt.frame(1.0 / 50);
            g.shoot("effect-speed-lines");
            if (SceneObject* finish = g.rt.find("FinishPoint")) {
                float line = finish->position().z;
                // Undrawn up to 12 units before the line, then drawn across it. For a finish at z
                // 500 the drawing starts just past 488; the next loop gives the crossing at most
                // 200 frames, or 4 seconds.
                g.ride(60, [&] { SceneObject* b = g.rt.find("rigid_bike"); return b && b->position().z > line - 12; });
                for (int i = 0; i < 200 && g.rt.find("rigid_bike")->position().z < line; ++i) g.rt.frame(1.0 / 50);
                for (int i = 0; i < 60; ++i) g.rt.frame(1.0 / 50);
                g.shoot("effect-confetti");
            }
        }
        if (all && std::string(r.name) == "ride-meadow") {
            // Every bicycle and rider of the shop, close.
            for (int k = 0; k < 5; ++k) {
                content::bicycleMaterial()->mainTexture = "bicycle_" + std::to_string(k);
                content::riderMaterial()->mainTexture = "rider_" + std::to_string(k);
                g.closeUp("bicycle-" + std::to_string(k));
            }
            // The materials are reached without a Game and so are not renewed with one; left
            // alone, the last bicycle and rider would appear in later pictures.
            content::bicycleMaterial()->mainTexture = "bicycle_0";
            content::riderMaterial()->mainTexture = "rider_0";
        }
        if (all && std::string(r.name) == "endless-oneway") {
            // Ride on, drawn, until a pickup bursts.
            for (int i = 0; i < 400 && g.renderer->scene().effects().playing() == 0; ++i) g.rt.frame(1.0 / 50);
            // Another 0.16 s, so the burst has opened a little. The loop above gives up after 400
            // frames, and the picture is taken either way.
            for (int i = 0; i < 8; ++i) g.rt.frame(1.0 / 50);
            g.shoot("effect-pickup");
        }
        if (all && std::string(r.name) == "endless-twoway") g.closeUpOf("UseableCars", "closeup-car", {3.5f, 1.5f, -5});
        if (all && std::string(r.name) == "endless-bomb") {
            // Ridden onto the nearest bomb ahead: the blast a moment later.
            SceneObject* bike = g.rt.find("rigid_bike");
            SceneObject* bomb = nullptr;
            for (SceneObject* o : g.rt.findAllWithTag("bomb"))
                if (o->activeInHierarchy() && o->position().z > bike->position().z + 6 && (!bomb || o->position().z < bomb->position().z)) bomb = o;
            if (bomb) {
                Vec3 at = bomb->position();
                content::setAutopilotRiding(g.rt, false);  // it would steer round the bomb
                bike->setPosition({at.x, bike->position().y, at.z - 1.5f});
                for (int i = 0; i < 12; ++i) g.rt.frame(1.0 / 50);
                // The failure panel opens at once: the picture is of the blast behind it.
                for (ui::Canvas* c : g.rt.findBehaviours<ui::Canvas>()) c->setEnabled(false);
                g.shoot("effect-bomb");
                for (ui::Canvas* c : g.rt.findBehaviours<ui::Canvas>()) c->setEnabled(true);
            }
            // Searches again from where the bicycle now stands, so it shows a bomb at least 4
            // units further on, not the one just hit.
            g.closeUpOf("Bomb", "closeup-bomb", {1.6f, 0.6f, -2.4f});
        }
        if (all && std::string(r.name) == "endless-timeattack") g.closeUpOf("Clock", "closeup-clock", {1.2f, 0.4f, -2.4f});
        if (all && std::string(r.name) == "ride-meadow") {
            g.closeUp("bicycle-behind", {0.3f, 1.0f, -3.2f});
        }
    }
}

// A close look at each kind of course object, on the level that has them all.
void props(int w, int h) {
    Game g(w, h);
    if (!g.start("LevelsButton", 20, "LevelScene 20")) return;
    // Offsets run along the world's axes from a point 0.6 above the object. Negative z puts the
    // camera on the side the rider comes from: a ramp at z 50 is seen from z 44.
    const struct {
        const char* object;
        const char* name;
        Vec3 offset;
    } shots[] = {
        {"Ramp", "closeup-ramp", {5, 2.5f, -6}},          {"Hurdle", "closeup-hurdle", {2.2f, 1, -3}},
        {"Spinner", "closeup-spinner", {-4, 0, -7}},      {"Obstacle", "closeup-obstacle", {3, 1.2f, -5}},
        {"ClosePassPost", "closeup-post", {1.5f, 0.6f, -2.5f}}, {"CheckPoint", "closeup-checkpoint", {6, 1.5f, -14}},
        {"FinishPoint", "closeup-finish", {6, 1.5f, -14}}, {"ClearingZone", "closeup-clearing-zone", {4, 6, -12}},
        {"Magnet", "closeup-magnet", {1.2f, 0.4f, -2.4f}},
    };
    for (const auto& s : shots) g.closeUpOf(s.object, s.name, s.offset);
}

void panels(int w, int h) {
    {
        Game g(w, h);
        ProgressStore::instance().setString(keys::Mode, "LevelsButton");
        ProgressStore::instance().setInt(keys::Levels, 1);
        // Loaded directly and not through start(), which would decline offers, press the start
        // button and ride away from the opening view.
        g.rt.loadScene("LevelScene 1");
        g.rt.runFrames(60);
        g.shoot("level-start");
    }
    {
        Game g(w, h);
        if (!g.start("LevelsButton", 3, "LevelScene 3")) return;
        g.click("PauseButton");
        g.rt.runFrames(20);
        g.shoot("panel-pause");
    }
    {
        Game g(w, h);
        if (!g.start("LevelsButton", 3, "LevelScene 3")) return;
        if (!g.finishLevel()) return;
        g.shoot("panel-level-complete");
    }
}

// The ghost of a best run beside the rider, and the level-complete panel as a
// new best shows it (the ghost posed and the line written by hand here: the
// gallery keeps no best runs).
void ghost(int w, int h) {
    Game g(w, h);
    if (!g.start("LevelsButton", 2, "LevelScene 2")) return;
    SceneObject* bike = g.rt.find("rigid_bike");
    SceneObject* obj = g.rt.find("Ghost");
    auto* figure = obj ? obj->get<visual::GhostFigure>() : nullptr;
    auto* rider = obj ? obj->get<game::GhostRider>() : nullptr;
    // All three are needed, so a scene without its ghost yields none of the pictures below.
    if (!bike || !figure || !rider) return;
    figure->pose.position = bike->position() + Vec3{2.0f, 0, 2.5f};
    figure->pose.rotation = bike->rotation();
    figure->pose.crankAngle = 60;
    figure->opacity = game::ghost::kOpacity;
    // Text and colour are given the same gap, so that they agree.
    rider->GapText->text = game::ghost::formatGap(-0.8f);
    rider->GapText->color = game::ghost::gapColor(-0.8f);
    rider->GapText->object()->setActive(true);
    // Each shoot() runs a frame; with time stopped the bicycle stays beside the ghost posed by
    // hand, and both pictures show the same moment.
    g.rt.setTimeScale(0);
    g.shoot("ride-ghost");
    g.closeUp("closeup-ghost", {4.5f, 0.8f, 3.5f});
    // Time has to run again before finishLevel(), which rides the bicycle over the line.
    g.rt.setTimeScale(1);
    rider->GapText->object()->setActive(false);
    if (!g.finishLevel()) return;
    rider->NewBestText->text = game::ghost::newBestLine(42.7f, 45.1f);
    rider->NewBest->setActive(true);
    g.shoot("panel-level-complete-new-best");
}

void iconSheet() {
    const auto& names = render::iconNames();
    // The 16 extra pixels leave a margin of 8 on each side of an icon.
    const int cols = 8, cell = render::kIconSize + 16;
    // Rounds up, so a part-filled last row gets its space: 17 icons make (17 + 7) / 8 = 3 rows.
    const int rows = static_cast<int>((names.size() + cols - 1) / cols);
    render::Image out;
    out.width = cols * cell;
    out.height = rows * cell;
    out.rgba.resize(static_cast<size_t>(out.width * out.height * 4));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = out.px(x, y);
            p[0] = 34, p[1] = 40, p[2] = 56, p[3] = 255;  // the panels' slate
        }
    for (size_t i = 0; i < names.size(); ++i) {
        render::Image ic = render::drawIcon(names[i]);
        // Rows are filled from the largest y down. With 17 icons in 3 rows, icon 0 starts at y = 2
        // * cell + 8 and icon 16 at y = 8.
        int ox = static_cast<int>(i % cols) * cell + 8, oy = (rows - 1 - static_cast<int>(i / cols)) * cell + 8;
        for (int y = 0; y < ic.height; ++y)
            for (int x = 0; x < ic.width; ++x) {
                const uint8_t* s = ic.px(x, y);
                uint8_t* d = out.px(ox + x, oy + y);
                float a = static_cast<float>(s[3]) / 255.0f;
                // Blends the icon over the slate by its alpha and leaves the sheet's own alpha at
                // 255. A value of 255 at alpha 128 over 34 gives 128 + 16.9, cut to 144.
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(static_cast<float>(s[k]) * a + static_cast<float>(d[k]) * (1 - a));
            }
    }
    if (render::writePng(out, (g_out / "icons.png").string())) ++g_written;
}

}  // namespace

int main(int argc, char** argv) {
    bool ghostOnly = false;
    std::vector<std::pair<int, int>> sizes;
    for (int i = 2; i < argc; ++i) {
        int w = 0, h = 0;
        // Catches anything after the size: "960x540" fills two fields and passes, while "960x540a"
        // fills three and is refused.
        char end = 0;
        if (std::string(argv[i]) == "--only" && i + 1 < argc && std::string(argv[i + 1]) == "ghost") ghostOnly = true, ++i;
        else if (std::sscanf(argv[i], "%dx%d%c", &w, &h, &end) == 2 && w >= 64 && h >= 64 && w <= 4096 && h <= 4096)
            sizes.emplace_back(w, h);
        else {
            std::fprintf(stderr, "veloroad_gallery: bad argument \"%s\" (a size is WxH, 64 to 4096)\n", argv[i]);
            return 2;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: veloroad_gallery OUTPUT_DIR [--only ghost] [WxH ...]\n");
        return 2;
    }
    if (sizes.empty()) sizes = {{960, 540}, {540, 960}};
    g_out = argv[1];
    std::error_code ec;
    // The error_code form doesn't throw; if the folder can't be made, the run goes on and the
    // writes into it fail one by one.
    fs::create_directories(g_out, ec);
    log::setEcho(false);
    // Made once and not per size: it is composed in memory and needs no window.
    if (!ghostOnly) iconSheet();
    for (auto [w, h] : sizes) {
        std::string error;
        // Opened before any Game of this size, since the renderer each one creates draws in this
        // window's context. Pictures of earlier sizes stay on disk if this fails.
        auto window = render::Window::open(render::WindowConfig::offscreenOf(w, h), error);
        if (!window) {
            std::fprintf(stderr, "gallery: no offscreen GL context: %s\n", error.c_str());
            return 1;
        }
        // A square size counts as portrait, matching the suffix shoot() adds, and gets the short
        // set: scenes, two rides and the ghost.
        bool landscape = w > h;
        if (!ghostOnly) {
            scenes(w, h);
            rides(w, h, landscape);
            if (landscape) panels(w, h);
            if (landscape) props(w, h);
        }
        ghost(w, h);
        // Hands the window over instead of letting it close at the end of this turn. The Games
        // drawn in it are already gone, each being local to its function.
        render::keepUntilExit(std::move(window));
    }
    std::printf("gallery: %d pictures in %s\n", g_written, g_out.string().c_str());
    return 0;
}
