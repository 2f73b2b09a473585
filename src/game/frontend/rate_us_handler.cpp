#include "game/frontend/rate_us_handler.hpp"

#include <algorithm>

#include "game/core/keys.hpp"
#include "game/core/level_api.hpp"
#include "platform/device/device.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {
namespace {

// Hides the panel; the level-complete panel follows either way.
void finish(SceneObject& panel) {
    panel.setActive(false);
    if (LevelApi level = runningLevel()) level.complete();
}

}  // namespace

Ref<RateUsHandler> RateUsHandler::ins;

void RateUsHandler::onStart() { ins = this; }

void RateUsHandler::fill_start(int index) {
    starsPack->setActive(false);
    BackButton->setActive(true);
    rateBtn->setActive(true);
    for (auto& star : fillStars) star->setActive(false);
    int shown = std::clamp(index, 0, fillStars.count());
    for (int i = 0; i < shown; ++i) fillStars[i]->setActive(true);
}

void RateUsHandler::RateUSDone() {
    device::openUrl(Settings::current().storePage.deepLinkPage());
    // Stored now: the panel is not offered again even if the player never rates in the store.
    ProgressStore::instance().setInt(keys::Rate, 1);
    callLater("win", kWinDelay);
}

void RateUsHandler::win() { finish(*object()); }

void RateUsHandler::Close() {
    ProgressStore::instance().setInt(keys::Rate, 0);
    finish(*object());
}

VR_OPERATIONS(RateUsHandler) {
    ops.add("fill_start", &RateUsHandler::fill_start);
    ops.add("RateUSDone", &RateUsHandler::RateUSDone);
    ops.add("Close", &RateUsHandler::Close);
    ops.add("win", &RateUsHandler::win);
}

}  // namespace vr::game
