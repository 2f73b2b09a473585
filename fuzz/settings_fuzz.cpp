// settings.json: any bytes parse to settings within their ranges, and the
// services that read them (house ad network, consent, reachability) run a
// launch of the ad fixture on them without fault.
#include <cmath>

#include "content/scene_table.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    Settings s = Settings::parse(fuzz::bytes(data, size), "settings.json");

    const AdManagerSettings& m = s.adManager;
    if (m.bannerPosition < 0 || m.bannerPosition >= ads::kAdPositionCount ||
        m.customBannerPosition < 0 || m.customBannerPosition >= ads::kAdPositionCount)
        fuzz::broken("a banner position out of range was accepted");
    if (!std::isfinite(m.appOpenCooldownSeconds) || !std::isfinite(m.appOpenSuppressionSeconds))
        fuzz::broken("a non-finite app-open time was accepted");
    const AdNetworkSettings& n = s.adNetwork;
    if (n.latencyFrames < 0 || n.autoFinishFrames < 0 || n.rewardAfterFrames < 0 || !std::isfinite(n.rewardAmount) ||
        n.rewardAmount < 0)
        fuzz::broken("a negative or non-finite ad network value was accepted");

    // Parsing twice says the same things.
    size_t lines = log::lines().size();
    Settings again = Settings::parse(fuzz::bytes(data, size), "settings.json");
    if (log::lines().size() != 2 * lines) fuzz::broken("parsing the same text twice logged differently");

    Settings::current() = s;
    {
        Runtime rt;
        installServices(rt);
        content::registerScenes(rt);
        if (!rt.loadScene("Fixture Offers")) fuzz::broken("the offers fixture does not load");
        for (int i = 0; i < 90; ++i) rt.frame(1.0 / 20);
    }
    Settings::current() = Settings{};
    return 0;
}
