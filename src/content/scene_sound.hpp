#pragma once
// What each scene declares for its sound: the music loop and the ambience
// of its place, and the interface's own sounds; the riding and traffic
// sounds the gameplay prefabs carry.
#include <string_view>

#include "platform/runtime/runtime.hpp"

namespace vr::game {
class GameManager;
}

namespace vr::content {

// "SceneSound": plays "music <music>" (empty: the music fades out) and
// loops "ambience <ambience>" (empty: none); presses, pops and the
// completion chime for the scene's buttons and, given the level controller,
// for its count-up and level-complete panel.
SceneObject* addSceneSound(Runtime& rt, std::string_view music, std::string_view ambience,
                           game::GameManager* manager = nullptr);

// The riding sounds on the bicycle's root (next to its bicycle model).
void addRideSounds(Runtime& rt, SceneObject& bike);

// A vehicle's engine hum and horn (next to its TrafficCar).
void addTrafficSounds(Runtime& rt, SceneObject& car);

}  // namespace vr::content
