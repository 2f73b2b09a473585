/*
 * Brings up the platform services on one runtime by calling each one's own entry point in a fixed
 * order, then ties the progress store to scene loading.
 */
#include "platform/services.hpp"

#include "platform/ads/house_ad_network.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/audio/audio.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/store/save_notice.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr {

void installServices(Runtime& rt, const std::string& dataDir) {
    // The reachability is handed over once, here; a settings change after this call does not reach
    // the device by this path.
    device::Device::of(rt).setReachability(Settings::current().network.reachability);
    input::Input::of(rt);
    physics::install(rt);
    ui::UiSystem::of(rt);
    audio::AudioSystem::of(rt);
    analytics::AnalyticsSdk::install(rt, dataDir);
    ads::HouseAdNetwork::install(rt, Settings::current());
    SaveNotice::of(rt);
    rt.sceneLoaded.add([](int) { ProgressStore::instance().keepRoom(); });
}

}  // namespace vr
