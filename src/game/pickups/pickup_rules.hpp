#pragma once
// Small helpers the pickups share.
#include "game/core/required.hpp"

namespace vr::game::pickups {

using ::vr::game::required;

}  // namespace vr::game::pickups
