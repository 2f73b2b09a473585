// remote-config.json: whatever the file holds, the analytics stand-in reads
// it at start-up and the remote ad switches end with exactly the values of a
// well-formed file, or with every placement on when the file is not one
// flat object of strings.
#include <nlohmann/json.hpp>

#include "content/scene_table.hpp"
#include "fuzz/fuzz_support.hpp"
#include "game/analytics/remote_ad_switches.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/services.hpp"

using namespace vr;

namespace {

// What a switch should read, from an independent reading of the file.
std::string expected(const nlohmann::json& doc, bool usable, const char* key) {
    if (!usable || !doc.contains(key)) return "true";
    return doc[key].get<std::string>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    std::filesystem::path dir = fuzz::freshFolder("remote");
    fuzz::writeFile(dir / analytics::AnalyticsSdk::kRemoteConfigFile, fuzz::bytes(data, size));

    auto doc = nlohmann::json::parse(fuzz::bytes(data, size), nullptr, false);
    bool usable = !doc.is_discarded() && doc.is_object();
    if (usable)
        for (const auto& item : doc.items()) usable = usable && item.value().is_string();

    Runtime rt;
    installServices(rt, dir.string());
    content::registerScenes(rt);
    if (!rt.loadScene("Fixture Offers")) fuzz::broken("the offers fixture does not load");
    for (int i = 0; i < 60; ++i) rt.frame(1.0 / 20);  // past the switches' first 2 s wait

    analytics::AnalyticsSdk* sdk = analytics::AnalyticsSdk::of(rt);
    game::RemoteAdSwitches* sw = game::RemoteAdSwitches::instance.get();
    if (!sdk || !sw) fuzz::broken("the analytics stand-in or the remote switches are missing");
    if (sdk->remoteConfigReady() != usable) fuzz::broken("a remote configuration arrived from a file that is not one");
    using S = game::RemoteAdSwitches;
    const std::pair<const char*, const std::string*> switches[] = {
        {S::kBannerRightKey, &sw->BannerHandlerRight},   {S::kBannerLeftKey, &sw->BannerHandlerLeft},
        {S::kCustomBannerKey, &sw->CustomBannerHandler}, {S::kInterstitialKey, &sw->InterstitialHandler},
        {S::kOpenAppKey, &sw->OpenAppHandler}};
    for (const auto& [key, value] : switches)
        if (*value != expected(doc, usable, key)) fuzz::broken(std::string("the switch for ") + key + " is wrong");
    return 0;
}
