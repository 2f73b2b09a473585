#pragma once
// The game headless, set up as the app sets it up for a player: a scratch
// data folder with the Progress store, the settings, the device log and the
// analytics events; every service; the scene table. Shared by the game
// benchmarks, which each build one program from a .cpp beside this header.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/autopilot.hpp"
#include "content/scene_table.hpp"
#include "game/replay/recorder.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::bench {

class Game {
public:
    Game() {
        char tmpl[] = "/tmp/veloroad-bench-XXXXXX";
        if (!mkdtemp(tmpl)) std::perror("mkdtemp");
        dir_ = tmpl;
        log::openFile(dir_ + "/device.log");
        random::seed(7);
        ProgressStore::instance().open(dir_);
        Settings::load(dir_);
        rt_ = std::make_unique<Runtime>();
        installServices(*rt_, dir_);
        game::replay::Recorder::install(*rt_, dir_);  // every run is recorded, as in the game
        content::registerScenes(*rt_);
    }
    ~Game() {
        rt_.reset();
        ProgressStore::instance().close();
        ProgressStore::instance().resetForTests();
        log::closeFile();
        log::clear();
        std::filesystem::remove_all(dir_);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Runtime& rt() { return *rt_; }
    const std::string& dataDir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<Runtime> rt_;
};

// An autopilot that keeps its event lines to itself.
inline content::AutopilotOptions quietPilot(content::AutopilotOptions o = {}) {
    o.print = [](const std::string&) {};
    return o;
}
inline content::AutopilotOptions levelPilot(int level) {
    content::AutopilotOptions o;
    o.plan = content::AutopilotOptions::Plan::Level;
    o.level = level;
    return quietPilot(o);
}
inline content::AutopilotOptions endlessPilot(int mode, double seconds) {
    content::AutopilotOptions o;
    o.plan = content::AutopilotOptions::Plan::Endless;
    o.endlessMode = mode;
    o.endlessSeconds = seconds;
    return quietPilot(o);
}

// Resident memory now and at its peak so far, in MiB.
inline double residentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}
inline double peakResidentMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The q-quantile (0..1) of samples, which it sorts.
inline double quantile(std::vector<double>& samples, double q) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(i, samples.size() - 1)];
}

}  // namespace vr::bench
