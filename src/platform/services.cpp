#include "platform/services.hpp"

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/audio/audio.hpp"
#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr {

void installServices(Runtime& rt, const std::string& dataDir) {
    device::Device::of(rt);
    input::Input::of(rt);
    ui::UiSystem::of(rt);
    audio::AudioSystem::of(rt);
    analytics::AnalyticsSdk::install(rt, dataDir);
}

}  // namespace vr
