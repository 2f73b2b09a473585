#pragma once
// An endless test bed: the level controller's scene (its stand-in rider
// "rigid_bike" carries the endless rider and a CoM marker), a run handler
// in a chosen mode, and whatever else a test adds while the scene builds.
// Nothing here simulates the bicycle: tests place things and call in.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/fixtures/levels_fixture.hpp"
#include "game/core/keys.hpp"
#include "game/endless/game_play_handler.hpp"
#include "game/endless/player_handler.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/finish_point.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::endless_test {

constexpr int kTrafficMask = 1 << kTrafficCarLayer;

// A plain box on a layer: a stand-in vehicle or obstacle for the rays.
inline SceneObject* box(Runtime& rt, const std::string& name, Vec3 at, Vec3 size = {2, 1.5f, 4},
                        int layer = kTrafficCarLayer) {
    SceneObject* o = rt.create(name);
    o->layer = layer;
    o->setPosition(at);
    o->add<BoxCollider>()->size = size;
    return o;
}

class EndlessBed {
public:
    using Extra = std::function<void(EndlessBed&, Runtime&)>;  // runs while the scene builds
    struct Options {
        int mode;
        std::string storedMode;
        int storedLevel;
        Extra extra;
    };

    explicit EndlessBed(int mode = 0, Extra extra = {}, std::string storedMode = "EndlessButton", int storedLevel = 2)
        : options{mode, std::move(storedMode), storedLevel, std::move(extra)} {
        ProgressStore::instance().resetForTests();
        log::clear();
        random::seed(7);
        installServices(rt);
        store().setString(keys::Mode, options.storedMode);
        store().setInt(keys::Levels, options.storedLevel);
        store().setInt(keys::Initial1, keys::TutorialShownValue);  // no steering tutorial stops the run
        rt.addScene("Endless Bed", [this](Runtime& r) { build(r); });
        rt.addScene("Elsewhere", [](Runtime&) {});
        // The level-start offer only records that it was asked for.
        game::RewardOfferManager::Instance()->pauseDuringOffer = false;
        frame();
        rt.loadScene(0);
        frame();
    }

    void frame(double dt = 1.0 / 50.0) { rt.frame(dt); }
    void seconds(double s, double fps = 50.0) { rt.runSeconds(s, fps); }
    ProgressStore& store() { return ProgressStore::instance(); }

    game::GameManager& gm() { return *fx.manager; }
    game::PlayerHandler& player() { return *rider; }
    game::GamePlayHandler& handler() { return *run; }
    SceneObject& bike() { return *fx.rider; }
    // Holds the stand-in still: rays and contacts only.
    void hold() { bike().get<RigidBody>()->setIsKinematic(true); }

    Options options;
    Runtime rt;
    content::LevelFixture fx;
    SceneObject* com = nullptr;
    game::PlayerHandler* rider = nullptr;
    game::GamePlayHandler* run = nullptr;

private:
    void build(Runtime& r) {
        fx = content::buildLevelFixture(r);
        fx.manager->trafficCarsLayer = kTrafficMask;
        fx.finish->object()->setActive(false);  // endless: no finish line
        com = r.create("CoM", fx.rider);
        com->setLocalPosition({0, 0, 0});
        fx.bicycle->CoM = com;
        SceneObject* h = r.create("GamePlayHandler");
        run = h->add<game::GamePlayHandler>();
        run->selectedModeIndex = options.mode;
        rider = fx.rider->add<game::PlayerHandler>();
        if (options.extra) options.extra(*this, r);
    }
};

}  // namespace vr::endless_test
