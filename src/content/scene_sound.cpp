/*
 * Creates the audio sources and clip references for a scene, its bicycle and its vehicles, then
 * hands them to the components that drive them. Looping sources come from loopOn and start playing
 * at volume 0 unless a volume is given, so the owner only has to change the volume to make them
 * heard. Music is merely declared on a SceneMusic component, while ambience is a real looping
 * source under the same object.
 */
#include "content/scene_sound.hpp"

#include <string>

#include "game/endless/traffic_car.hpp"
#include "game/levels/game_manager.hpp"
#include "game/sound/ride_sounds.hpp"
#include "game/sound/traffic_sounds.hpp"
#include "game/sound/ui_sounds.hpp"
#include "platform/audio/scene_music.hpp"

namespace vr::content {
namespace {

// A looping source of the world group, silent until its owner turns it up.
audio::AudioSource* loopOn(SceneObject& obj, std::string_view clip, float volume = 0) {
    // Playback begins on awake even at volume 0, so raising the volume later needs no separate
    // call to start the source.
    auto* s = obj.add<audio::AudioSource>();
    s->clip = audio::clip(clip);
    s->loop = true;
    s->playOnAwake = true;
    s->volume = volume;
    s->group = audio::MixGroup::World;
    return s;
}

constexpr int kCompletePanel = 2;  // the level controller's level-complete panel

}  // namespace

SceneObject* addSceneSound(Runtime& rt, std::string_view music, std::string_view ambience,
                           game::GameManager* manager) {
    SceneObject* o = rt.create("SceneSound");
    auto* declared = o->add<audio::SceneMusic>();
    declared->loop = music.empty() ? nullptr : audio::clip("music " + std::string(music));
    declared->volume = 0.4f;
    if (!ambience.empty()) loopOn(*rt.create("Ambience", o), "ambience " + std::string(ambience), 0.7f);

    SceneObject* uiObj = rt.create("UiSounds", o);
    auto* source = uiObj->add<audio::AudioSource>();
    auto* ui = uiObj->add<game::UiSounds>();
    ui->source = source;
    ui->press = audio::clip("press");
    ui->pop = audio::clip("pop");
    ui->chime = audio::clip("chime");
    if (manager) {
        ui->countUps.push_back(manager->winText);
        ui->countUps.push_back(manager->Score_);
        // The panel is taken by position, so a list with fewer than three entries leaves
        // completePanel untouched instead of being read past its end.
        if (manager->Refrence.size() > kCompletePanel) ui->completePanel = manager->Refrence[kCompletePanel];
    }
    return o;
}

void addRideSounds(Runtime& rt, SceneObject& bike) {
    // Its own root: the sounds have no place, and the bicycle's children stay as they were.
    SceneObject* o = rt.create("RideSounds");
    // The component sits on the bicycle while the sources it drives sit on the separate object.
    auto* sounds = bike.add<game::RideSounds>();
    sounds->roll = loopOn(*o, "tyre roll");
    sounds->freewheel = loopOn(*o, "freewheel");
    sounds->chain = loopOn(*o, "chain");
    sounds->wind = loopOn(*o, "wind rush");
    sounds->skid = loopOn(*o, "skid");
    sounds->impacts = o->add<audio::AudioSource>();
    sounds->impacts->group = audio::MixGroup::World;
    sounds->landing = audio::clip("landing");
    sounds->crash = audio::clip("impact");
}

void addTrafficSounds(Runtime&, SceneObject& car) {
    // The car must already carry its TrafficCar when this is called, since without one no sound is
    // added.
    auto* traffic = car.get<game::TrafficCar>();
    if (!traffic) return;
    traffic->engineSound = audio::clip("engine");
    traffic->engineSoundSource = loopOn(car, "engine");
    auto* sounds = car.add<game::TrafficSounds>();
    sounds->horn = car.add<audio::AudioSource>();
    sounds->horn->group = audio::MixGroup::World;
    sounds->hornClip = audio::clip("horn");
}

}  // namespace vr::content
