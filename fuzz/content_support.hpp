#pragma once
// A private copy of the game's content folder for the course fuzz targets:
// a fuzzed file replaces one file of it, and a scene is built from it.
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "content/autopilot.hpp"
#include "content/data_root.hpp"
#include "content/scene_table.hpp"
#include "fuzz/fuzz_support.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"

namespace vr::fuzz {

inline const std::filesystem::path& sourceContent() {
    static const std::filesystem::path dir = std::filesystem::path(VELOROAD_SOURCE_DIR) / "data";
    return dir;
}

// The copy, made once and set as the content folder.
inline const std::filesystem::path& contentCopy() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = scratch() / "content";
        std::filesystem::copy(sourceContent(), d, std::filesystem::copy_options::recursive);
        content::setDataRoot(d.string());
        return d;
    }();
    return dir;
}

// Puts back the original of a file of the copy (read once, kept in memory).
inline void restoreContent(const std::string& relative) {
    static std::map<std::string, std::string> originals;
    auto it = originals.find(relative);
    if (it == originals.end()) it = originals.emplace(relative, readFile(sourceContent() / relative)).first;
    writeFile(contentCopy() / relative, it->second);
}

// Every object's world position is finite.
inline void expectFinitePositions(Runtime& rt, const char* what) {
    for (const auto& o : rt.objects()) {
        Vec3 p = o->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            broken(std::string(what) + ": \"" + o->name + "\" is at a non-finite position");
    }
}

// Loads a game scene in a fresh runtime and lets the autopilot ride it for
// three seconds; every object must stay at a finite position.
inline void rideScene(int sceneIndex, const char* what) {
    Settings::current() = Settings{};
    Runtime rt;
    installServices(rt);
    content::registerScenes(rt);
    if (!rt.loadScene(sceneIndex)) broken(std::string(what) + ": the scene does not load");
    rt.frame(1.0 / 50);
    content::setAutopilotRiding(rt, true, [](const std::string&) {});
    for (int i = 0; i < 150; ++i) rt.frame(1.0 / 50);
    expectFinitePositions(rt, what);
}

}  // namespace vr::fuzz
