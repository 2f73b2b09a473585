#include "game/frontend/rate_us_handler.hpp"

namespace vr::game {

Ref<RateUsHandler> RateUsHandler::ins;

void RateUsHandler::fill_start(int) {}
void RateUsHandler::RateUSDone() {}
void RateUsHandler::Close() {}
void RateUsHandler::win() {}
void RateUsHandler::onStart() { ins = this; }

VR_OPERATIONS(RateUsHandler) {
    ops.add("fill_start", &RateUsHandler::fill_start);
    ops.add("RateUSDone", &RateUsHandler::RateUSDone);
    ops.add("Close", &RateUsHandler::Close);
    ops.add("win", &RateUsHandler::win);
}

}  // namespace vr::game
