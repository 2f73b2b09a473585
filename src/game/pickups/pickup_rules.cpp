/*
 * Reads the stored mode and level for the pickups, finds the level controller and formats numbers.
 */
#include "game/pickups/pickup_rules.hpp"

#include <charconv>

#include "game/core/keys.hpp"
#include "platform/runtime/charconv.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game::pickups {

// A case-sensitive substring test: the stored mode may hold more than the family name, and an
// empty family matches any mode.
bool modeHas(std::string_view family) {
    return ProgressStore::instance().getString(keys::Mode).find(family) != std::string::npos;
}

int storedLevel() { return ProgressStore::instance().getInt(keys::Levels); }

GameManager& levelController() {
    GameManager* gm = GameManager::Instance();
    if (!gm) raise("no level controller in the scene");
    return *gm;
}

std::string numberText(float v) {
    char buf[32];
    const auto r = toChars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace vr::game::pickups
