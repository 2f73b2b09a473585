#include "game/riding/fail.hpp"

namespace vr::game {

bool fail::ishit = true;
int32_t fail::count = 0;

void fail::fail_() {}
void fail::off() { ismove = false; }
void fail::revive() {}
void fail::resetplayer() {}
void fail::CheckHit() {}
void fail::checkTrail() {}
void fail::Active() { isonce = true; }
void fail::onStart() {}
void fail::onFrame() {}
void fail::onContactEnter(const Contact&) {}

VR_OPERATIONS(fail) {
    ops.add("fail_", &fail::fail_);
    ops.add("off", &fail::off);
    ops.add("revive", &fail::revive);
    ops.add("resetplayer", &fail::resetplayer);
    ops.add("CheckHit", &fail::CheckHit);
    ops.add("checkTrail", &fail::checkTrail);
    ops.add("Active", &fail::Active);
}

}  // namespace vr::game
