/*
 * Assembles what a rideable scene shares: physics, light and backdrop, the bicycle, its magnet
 * zone and cameras, the level controller with its timer, the gameplay screen and the sounds. The
 * bicycle's root object is the hub, handed on to the zone, cameras, controller, screen and rider
 * sounds, so it is built before them. The pieces that callers may need are gathered in the
 * returned rig.
 */
#include "content/ride_rig.hpp"

#include <string>

#include "content/course_builder.hpp"
#include "content/scene_sound.hpp"
#include "game/ads/time_count.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/animator.hpp"
#include "platform/visual/camera.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
// Nothing is looked up or reused: a second call on the same runtime adds another bicycle, camera
// set and controller.
RideRig buildRideRig(Runtime& rt, const RideRigOptions& options) {
    using namespace game;
    RideRig rig;
    physics::install(rt);
    buildLight(rt, options.environment);
    buildBackdrop(rt, options.environment);

    rig.bicycle = buildBicycle(rt);
    SceneObject* bike = rig.bicycle.root;
    // Freezes position and rotation on every axis; without the option the body keeps the
    // constraints buildBicycle gave it.
    if (options.heldByConstraints) bike->get<RigidBody>()->setConstraints(RigidbodyConstraints::FreezeAll);

    rig.magnets = buildMagnetZonePrefab(rt, bike);
    // The sky settings below and assignCameraRigs both read these cameras, so they come first.
    rig.cameras = buildCameraRigs(rt, *bike);
    // Each place's own sky: the city's warm grey haze, the desert's turquoise over sand.
    if (options.environment == Environment::City || options.environment == Environment::Desert) {
        // Within this block, anything but the city gets the desert's colours, so a third place
        // added to the condition needs its own choice here.
        bool city = options.environment == Environment::City;
        for (visual::Camera* cam : {rig.cameras.outerCamera, rig.cameras.innerCamera,
                                    rig.cameras.finish[0]->get<visual::Camera>(),
                                    rig.cameras.finish[1]->get<visual::Camera>(),
                                    rig.cameras.finish[2]->get<visual::Camera>()}) {
            cam->skyZenith = city ? Color{0.3f, 0.5f, 0.82f, 1} : Color{0.16f, 0.62f, 0.74f, 1};
            cam->skyHorizon = city ? Color{0.82f, 0.8f, 0.76f, 1} : Color{0.95f, 0.84f, 0.64f, 1};
        }
    }
    // Night clears to one flat colour in place of a gradient. All five cameras get it, so the sky
    // stays the same when the view changes.
    if (options.environment == Environment::Night)
        for (visual::Camera* cam : {rig.cameras.outerCamera, rig.cameras.innerCamera,
                                    rig.cameras.finish[0]->get<visual::Camera>(),
                                    rig.cameras.finish[1]->get<visual::Camera>(),
                                    rig.cameras.finish[2]->get<visual::Camera>()}) {
            cam->clearFlags = visual::ClearFlags::SolidColor;
            cam->backgroundColor = lookOf(options.environment).sky;
        }

    // The level controller and its timer (GameManager first: the timer reads its level).
    SceneObject* gmObj = rt.create("GameManager");
    gmObj->add<audio::AudioSource>()->playOnAwake = false;
    auto* gm = gmObj->add<GameManager>();
    auto* timer = gmObj->add<Timer>();
    // Order sets each clip's index, from bell at 0 to clock at 4; inserting one shifts those after
    // it.
    for (const char* c : {"bell", "camera", "click", "crash", "clock"}) gm->audioClip.push_back(audio::clip(c));
    gm->JumpSounds.push_back(audio::clip("ramp"));
    assignCameraRigs(*gm, rig.cameras);
    for (int i = 0; i < 2; ++i) {
        SceneObject* fx = rt.create("CameraEffect" + std::to_string(i));
        fx->setActive(false);
        gm->effectsPartical.push_back(fx);
    }
    gm->CoinCollectEffect = rt.create("CoinCollectEffect");
    gm->CoinCollectEffect->add<ui::Animator>()->controller = "CoinCollect";
    gm->player = bike;
    gm->trail = rig.bicycle.trail;  // the tyre mark under the rear wheel
    gm->TotalCollisionChances = options.collisionChances;
    gm->minSpeedForGainScore = 20;
    // A mask with that layer's bit set, not the layer number itself.
    gm->trafficCarsLayer = layers::bit(kTrafficCarLayer);

    auto* timeCount = rt.create("TimeCount")->add<TimeCount>();
    // Sound comes back when the timed interstitial closes, and the count starts over.
    timeCount->releaseAfterInterstitialClose = true;
    rig.screen.manager = gm;
    rig.screen.timer = timer;
    rig.screen.rider = bike;
    // The tutorial reads the level before its first frame: created after the controller.
    auto* tutorial = rt.create("TutorialManager")->add<TutorialManager>();
    buildGameplayScreen(rt, rig.screen, timeCount, tutorial);

    addRideSounds(rt, *bike);
    // With no music named, the environment's name serves as both the music and the place.
    const std::string place(environmentName(options.environment));
    addSceneSound(rt, options.music.empty() ? place : options.music, place, gm);
    return rig;
}

}  // namespace vr::content
