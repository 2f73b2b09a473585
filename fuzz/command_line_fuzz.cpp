// The command line: the input is argv, split at NUL bytes. Parsing never
// faults and what it accepts is consistent; lines that fail, ask for help or
// ask for a few headless frames in the default data folder also go through
// the game's real entry point (this build has no window to open, and
// nothing that starts the autopilot's whole level gets that far).
#include <cstdlib>

#include "app/app.hpp"
#include "app/options.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace vr;

namespace {

constexpr int kMaxFrames = 3;

// The default data folder lies in the scratch folder.
void privateHome() {
    static const bool done = [] {
        setenv("XDG_DATA_HOME", (fuzz::scratch() / "xdg").c_str(), 1);
        setenv("HOME", (fuzz::scratch() / "home").c_str(), 1);
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    privateHome();
    fuzz::quietLog();
    std::vector<std::string> args;
    std::string_view in = fuzz::bytes(data, size);
    for (size_t start = 0; start <= in.size() && size > 0;) {
        size_t end = std::min(in.find('\0', start), in.size());
        args.emplace_back(in.substr(start, end - start));
        start = end + 1;
    }
    if (args.size() > 64) return -1;

    app::Options o;
    std::string error;
    bool ok = app::parseOptions(args, o, error);
    if (!ok && error.empty()) fuzz::broken("a refused command line without a message");
    if (ok) {
        if (!o.script.empty() && (!o.headless || o.frames)) fuzz::broken("a script without --headless, or with --frames");
        if (!o.window.screenshot.empty() && o.headless) fuzz::broken("a screenshot with --headless");
        if (o.frames && *o.frames < 0) fuzz::broken("a negative frame count");
        if (o.window.width < 16 || o.window.height < 16 || o.window.width > 16384 || o.window.height > 16384)
            fuzz::broken("a window size out of range");
        if ((o.level || o.endless) && !o.autopilot) fuzz::broken("a level or endless mode without --autopilot");
        if ((o.level && (*o.level < 1 || *o.level > 20)) || (o.endless && (*o.endless < 0 || *o.endless > 3)))
            fuzz::broken("a level or endless mode out of range");
        if (o.autopilot && !o.script.empty()) fuzz::broken("the autopilot with a script");
        std::string dirError;
        std::string dir = app::resolveDataDir(o, dirError);
        if (dir.empty() == dirError.empty()) fuzz::broken("a data folder and an error, or neither");
    }
    if (std::string(app::usage()).empty()) fuzz::broken("no usage text");

    // Short runs only: an error, help, or a few headless frames without a script or the
    // autopilot (which plays a whole level), in the scratch data folder and the game's own content.
    bool shortRun = !ok || o.help ||
                    (o.headless && !o.autopilot && o.frames && *o.frames <= kMaxFrames && o.script.empty() &&
                     o.dataDir.empty() && o.dataRoot.empty());
    if (!shortRun) return 0;
    std::vector<std::string> argvText = args;
    argvText.insert(argvText.begin(), "veloroad");
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    int status = app::run(static_cast<int>(argvText.size()), argv.data());
    if (!ok && status != 2) fuzz::broken("a bad command line did not exit with 2");
    if (ok && o.help && status != 0) fuzz::broken("--help did not exit with 0");
    return 0;
}
