#pragma once
// What the pickups read from the stored progress and how they reach the
// level controller, in one place.
#include <string>

#include "game/levels/game_manager.hpp"

namespace vr::game::pickups {

// Whether the stored family name contains `family` (case-sensitive).
bool modeHas(std::string_view family);
// The stored level number.
int storedLevel();
// The level controller; raises the runtime's error when the scene has none.
GameManager& levelController();
// A number in the default text form: "30" for 30, "12.5" for 12.5.
std::string numberText(float v);
// A behaviour the object must carry; raises the runtime's error naming it.
template <class T>
T& required(SceneObject& obj, const char* what) {
    T* t = obj.get<T>();
    if (!t) raise(obj.name + " has no " + what);
    return *t;
}

}  // namespace vr::game::pickups
