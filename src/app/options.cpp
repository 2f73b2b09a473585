/*
 * Turns the command line into Options and works out where the player's data is kept. Parsing has
 * two stages: a loop reads the arguments one by one and checks each value alone, then a row of
 * checks refuses options that do not go together. Window options are handed to parseWindowOption,
 * which shares the loop's way of taking a value. Failures come back as a false or empty result
 * with a message in error, and nothing is printed here. The usage text is joined from a part
 * common to all builds and a part for builds with a window.
 */
#include "app/options.hpp"

#include <charconv>
#include <cstdlib>

#include "content/autopilot.hpp"

namespace vr::app {
namespace {

// Accepts s only when the whole of it is a number that fits T. "12x" fails because parsing stops
// before the x, and an empty string, a leading space, a leading plus sign or an overflowing value
// fails too. For an unsigned T, "-1" is refused rather than wrapped round.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

const char* headlessUsage() {
    return "usage: veloroad [--headless] [--data-dir DIR] [--seed N] [--verbose] [--script FILE] [--frames N]\n"
           "  --headless       run without a window\n"
           "  --data-dir DIR   keep the player's data in DIR (default $XDG_DATA_HOME/veloroad)\n"
           "  --seed N         seed the random numbers (0 .. 2^64-1)\n"
           "  --verbose        echo the device log to stderr\n"
           "  --script FILE    play a scenario script (needs --headless)\n"
           "  --frames N       headless: run N frames, then exit (with --screenshot: frames before the picture)\n"
           "  --autopilot      play by the autopilot: the demo (splash, menu, level 1), or with\n"
           "    --level N        level N (1..20), exit 0 when it is completed\n"
           "    --endless MODE   an endless mode (OneWay, TwoWay, TimeAttack, Bomb or 0..3) for a minute\n"
           "  --data-root DIR  read the course data from DIR (default: data/ by the executable or the source tree)\n"
           "  --profile        print every 5 s where the frame time goes (physics, behaviours, sequences,\n"
           "                   delayed calls, UI, render), as microseconds per frame\n"
           "  --audio-out FILE write the mixed sound of the run to FILE (WAV, 44100 Hz, 16-bit stereo)\n"
           "  --record FILE    write the recording of the last level or endless run to FILE at exit\n"
           "  --verify-replay FILE  (with --headless) re-simulate a recording and check that its poses are\n"
           "                   met within 1 mm; exit 0 when they are, 1 naming the first step that differs\n"
           "  --replay FILE    play a recording back in the window (with --screenshot: after --frames N)\n";
}

}  // namespace

const char* usage() {
    // Static because the caller gets a pointer into this string, which must outlive the call. It
    // is built once, on the first call.
    static const std::string text = std::string(headlessUsage()) + (windowBuilt() ? windowUsage() : "");
    return text.c_str();
}

// Stops at the first bad argument and returns false. o may by then hold the options read before
// it, so it should not be used after a failure. An option given twice keeps its last value.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    std::string windowFlag;  // the first window option given, refused with --headless
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i onto it, so the loop goes on after it.
        // Whatever comes next is taken, even if it looks like an option: "--script --headless"
        // reads "--headless" as the file name. a still names the option afterwards, because it
        // refers to the element and not to i.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--profile") {
            o.profile = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return false;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            uint64_t s = 0;
            if (!parseNumber(v, s)) {
                error = "--seed needs a whole number from 0 to 18446744073709551615, not \"" + v + "\"";
                return false;
            }
            o.seed = s;
        } else if (a == "--script") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--script needs a file";
                return false;
            }
            o.script = v;
        } else if (a == "--frames") {
            if (!value(v)) return false;
            int n = 0;
            // 0 frames is valid; negative counts parse as an int and so need their own test.
            if (!parseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, 0 or more, not \"" + v + "\"";
                return false;
            }
            o.frames = n;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--level") {
            if (!value(v)) return false;
            int n = 0;
            if (!parseNumber(v, n) || n < 1 || n > 20) {
                error = "--level needs a level from 1 to 20, not \"" + v + "\"";
                return false;
            }
            o.level = n;
        } else if (a == "--endless") {
            if (!value(v)) return false;
            // A negative result means the mode was not recognised; 0 is a mode like the others.
            int m = content::parseEndlessMode(v);
            if (m < 0) {
                error = "--endless needs OneWay, TwoWay, TimeAttack, Bomb or 0..3, not \"" + v + "\"";
                return false;
            }
            o.endless = m;
        } else if (a == "--audio-out") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--audio-out needs a file";
                return false;
            }
            o.audioOut = v;
        } else if (a == "--replay" || a == "--verify-replay" || a == "--record") {
            // The three recording options share the check for an empty file name, and the
            // conditional below picks the field that belongs to the option given.
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + " needs a file";
                return false;
            }
            (a == "--replay" ? o.replay : a == "--record" ? o.record : o.verifyReplay) = v;
        } else if (a == "--data-root") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data-root needs a folder";
                return false;
            }
            o.dataRoot = v;
        } else if (int taken = parseWindowOption(a, value, o.window, error)) {
            // parseWindowOption returns 0 for an argument that is not a window option, which then
            // falls through to the unknown-argument error. A negative result is a window option
            // that failed, and a positive one was taken.
            if (taken < 0) return false;
            if (windowFlag.empty()) windowFlag = a;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    // The combinations are checked after the loop so that the order of the options does not
    // matter: "--script F --headless" and "--headless --script F" are both accepted.
    if (!o.script.empty() && !o.headless) {
        error = "--script needs --headless";
        return false;
    }
    if (o.headless && !windowFlag.empty()) {
        error = windowFlag == "--screenshot" ? "--screenshot needs the window build without --headless"
                                             : windowFlag + " is a window option; --headless has no window";
        return false;
    }
    // With a screenshot, --frames says how many frames come before the picture: "--frames 30"
    // gives 30, and leaving it out gives 1. This has to wait for the end of the loop, as --frames
    // may follow --screenshot.
    if (!o.window.screenshot.empty()) o.window.frames = o.frames.value_or(1);
    if ((o.level || o.endless) && !o.autopilot) {
        error = std::string(o.level ? "--level" : "--endless") + " needs --autopilot";
        return false;
    }
    if (o.level && o.endless) {
        error = "--level and --endless cannot be combined";
        return false;
    }
    if (o.autopilot && !o.script.empty()) {
        error = "--autopilot and --script cannot be combined";
        return false;
    }
    if (!o.verifyReplay.empty() && !o.headless) {
        error = "--verify-replay needs --headless";
        return false;
    }
    if (!o.replay.empty() && o.headless) {
        error = "--replay plays in the window; check a recording with --headless --verify-replay";
        return false;
    }
    // The message names the first conflict in the order autopilot, script, scene. "--headless
    // --verify-replay R --script S" ends here with "--verify-replay cannot be combined with
    // --script".
    if ((!o.replay.empty() || !o.verifyReplay.empty()) && (o.autopilot || !o.script.empty() || !o.window.scene.empty())) {
        error = std::string(o.replay.empty() ? "--verify-replay" : "--replay") + " cannot be combined with " +
                (o.autopilot ? "--autopilot" : !o.script.empty() ? "--script" : "--scene");
        return false;
    }
    if (!o.replay.empty() && !o.verifyReplay.empty()) {
        error = "--replay and --verify-replay cannot be combined";
        return false;
    }
    // Tests whether --frames was given and not its value, so "--frames 0" is refused together with
    // a script as well.
    if (!o.script.empty() && o.frames) {
        error = "--frames and --script cannot be combined (the script says how long to run)";
        return false;
    }
    return true;
}

// Tries --data-dir, then XDG_DATA_HOME, then HOME. The option's folder is used exactly as given,
// while the other two get a subfolder: XDG_DATA_HOME=/x gives "/x/veloroad". An empty result means
// that none of them could be used, and error then says what to set.
std::string resolveDataDir(const Options& o, std::string& error) {
    if (!o.dataDir.empty()) return o.dataDir;
    // XDG: a relative value is invalid and must be ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/veloroad";
    // HOME must be an absolute path too; an unset, empty or relative one leads to the error below.
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') return std::string(h) + "/.local/share/veloroad";
    error = "no data folder: set --data-dir, XDG_DATA_HOME or HOME";
    return {};
}

}  // namespace vr::app
