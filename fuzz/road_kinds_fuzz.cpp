// Road kinds (data/roads.json): any text either loads as road kinds that
// keep the loader's promises or is refused with a message naming the file;
// road kinds that load are laid by an endless run's road pool, ridden by the
// autopilot for a few seconds with every object at a finite position.
#include "content/course.hpp"
#include "content/game_scenes.hpp"
#include "fuzz/content_support.hpp"
#include "platform/store/progress_store.hpp"

using namespace vr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    fuzz::contentCopy();
    std::string_view text = fuzz::bytes(data, size);
    std::string error;
    std::optional<content::RoadKinds> roads = content::parseRoadKinds(text, "roads.json", error);
    if (!roads) {
        if (error.find("roads.json") == std::string::npos) fuzz::broken("an error without the file: " + error);
        return 0;
    }
    if (roads->roadKinds.size() < 4 || roads->bonusRoadKinds.size() < 4) fuzz::broken("fewer than four road kinds");
    for (const auto* list : {&roads->roadKinds, &roads->bonusRoadKinds})
        for (const content::RoadKindData& k : *list) {
            if (!std::isfinite(k.length) || k.length <= 0) fuzz::broken("a road kind without a length");
            for (const content::RoadPickup& p : k.pickups)
                if (!std::isfinite(p.x) || !std::isfinite(p.z)) fuzz::broken("a pickup at a non-finite place");
        }

    fuzz::writeFile(fuzz::contentCopy() / "roads.json", text);
    ProgressStore::instance().resetForTests();
    fuzz::rideScene(1, "an endless road ridden");  // one-way traffic
    fuzz::restoreContent("roads.json");
    return 0;
}
