#pragma once
// The command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window_loop.hpp"

namespace vr::app {

struct Options {
    bool headless = false;
    std::string dataDir;            // empty: the XDG default
    std::optional<uint64_t> seed;   // empty: from the clock
    bool verbose = false;
    std::string script;             // empty: no script
    std::optional<int> frames;      // headless: run this many frames, then exit
    bool help = false;
    bool autopilot = false;         // play by the autopilot (the demo without --level / --endless)
    std::optional<int> level;       // with --autopilot: this level
    std::optional<int> endless;     // with --autopilot: this endless mode, 0..3
    std::string dataRoot;           // the game's course data; empty: searched (content/data_root.hpp)
    bool profile = false;           // print the frame time split every 5 s
    std::string audioOut;           // write the mixed sound of the run to this WAV file
    std::string replay;             // play this recording back in the window
    std::string verifyReplay;       // headless: re-simulate this recording and check its poses
    std::string record;             // write the last level or endless run's recording here at exit
    WindowOptions window;           // the window half's options (size, screenshot, scene...)
};

// Parses argv; false with `error` naming the bad argument.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* usage();

// --data-dir, else $XDG_DATA_HOME/veloroad, else ~/.local/share/veloroad;
// empty with `error` set when no folder can be named.
std::string resolveDataDir(const Options& o, std::string& error);

}  // namespace vr::app
