/*
 * Plays a script against the game, line by line. runScriptText splits each line with tokenize,
 * finds its command with findCommand and runs it with the remaining words as arguments. Commands
 * act through Runner, which advances frames, looks up objects (using resolvePath for paths and
 * numbered names) and counts expectations. A failed expectation only adds to a count, while a
 * ScriptError stops the script; the exit status is made from both.
 */
#include "app/runner.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/runtime/files.hpp"

namespace vr::app {
namespace {

// The ScriptContext commands see during one script. The line number and the counts are public
// because runScriptText advances and reads them itself.
class Runner : public ScriptContext {
public:
    Runner(AppContext& app, std::ostream& out) : app_(app), out_(out) {}

    Runtime& runtime() override { return app_.runtime(); }
    const std::string& dataDir() const override { return app_.dataDir; }
    std::ostream& out() override { return out_; }
    int line() const override { return line_; }
    void expect(bool ok, const std::string& expected, const std::string& got) override {
        if (ok) {
            ++passed_;
            return;
        }
        ++failed_;
        out_ << "line " << line_ << ": expected " << expected << ", got " << got << "\n";
    }
    void runFrames(int n) override {
        for (int i = 0; i < n; ++i) {
            // Checked before each frame: with a budget of 100 the 101st frame throws. The count
            // runs on across calls, and a negative budget means no limit.
            if (app_.frameBudget >= 0 && framesRun_ >= app_.frameBudget)
                throw ScriptError("the run's budget of " + std::to_string(app_.frameBudget) + " frames is spent");
            ++framesRun_;
            // The runtime takes seconds, so 60 fps gives steps of about 0.0167 s. A setFps call
            // takes effect from the next frame.
            app_.runtime().frame(1.0 / fps_);
        }
    }
    double fps() const override { return fps_; }
    void setFps(double f) override { fps_ = f; }
    void notifyQuit() override {
        // The flag lives in the app context, not here, so it outlasts this runner. It is set
        // before appQuit, so a nested call would return at once.
        if (app_.quitNotified) return;
        app_.quitNotified = true;
        app_.runtime().appQuit();
    }
    // Tries the whole text as a plain name first, active then inactive, and only then as a path.
    // Commands get a reference, so a failed lookup has to throw.
    SceneObject& object(std::string_view name, bool activeOnly) override {
        Runtime& rt = runtime();
        // A name as it stands comes first, so an object named "Coin#2" is still found.
        SceneObject* o = rt.find(name);
        if (!o && !activeOnly) o = rt.findIncludingInactive(name);
        std::vector<SceneObject*> found;
        if (!o && (name.find('/') != std::string_view::npos || name.find('#') != std::string_view::npos)) {
            found = resolvePath(rt, name);
            // Takes the first match that is active in the hierarchy. An inactive one is the
            // fallback only when the caller allows it.
            for (SceneObject* f : found)
                if (!o && f->activeInHierarchy()) o = f;
            if (!o && !activeOnly && !found.empty()) o = found.front();
        }
        if (!o) {
            // The hint appears only when activeOnly is what ruled the object out, so a script
            // writer can tell a hidden object from a misspelt name.
            bool inactive = activeOnly && (rt.findIncludingInactive(name) || !found.empty());
            throw ScriptError("unknown object \"" + std::string(name) + "\"" + (inactive ? " (it is inactive)" : ""));
        }
        return *o;
    }
    void restart() override {
        if (!app_.relaunch) throw ScriptError("this run cannot restart (it has a single launch)");
        app_.restart();
    }

    int line_ = 0;
    int passed_ = 0;
    int failed_ = 0;

private:
    AppContext& app_;
    std::ostream& out_;
    double fps_ = 60;
    long framesRun_ = 0;
};

}  // namespace

// Works in two passes: the path is first split into steps, so a malformed name throws before any
// object is looked at, then the steps are followed down one level at a time, keeping every match.
std::vector<SceneObject*> resolvePath(const Runtime& rt, std::string_view path) {
    // One step of a path: a name, and which of that name (from 1; 0: every one).
    struct Step {
        std::string_view name;
        int k = 0;
    };
    std::vector<Step> steps;
    for (size_t start = 0;;) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        Step step{part, 0};
        // Only the last # can start a number: "A#1#2" is the second object named "A#1".
        if (size_t hash = part.rfind('#'); hash != std::string_view::npos) {
            std::string_view digits = part.substr(hash + 1);
            int k = 0;
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), k);
            // The suffix counts only if all of it is a number. "Coin#2" becomes name Coin, k 2,
            // while "Coin#x" stays a whole name with k 0.
            if (ec == std::errc() && p == digits.data() + digits.size() && !digits.empty() && digits[0] != '+') {
                if (k < 1) throw ScriptError("objects of a name count from 1, got \"" + std::string(part) + "\"");
                step = {part.substr(0, hash), k};
            }
        }
        // Rejects an empty path, "A//B", a leading or trailing slash, and "#2" with no name before
        // it.
        if (step.name.empty()) throw ScriptError("an empty name in \"" + std::string(path) + "\"");
        steps.push_back(step);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A k beyond the number of matches gives an empty list, not an error; the caller decides what
    // finding nothing means.
    auto pick = [](const std::vector<SceneObject*>& named, int k) {
        if (k == 0) return named;
        return static_cast<size_t>(k) <= named.size() ? std::vector<SceneObject*>{named[static_cast<size_t>(k) - 1]}
                                                      : std::vector<SceneObject*>{};
    };
    std::vector<SceneObject*> named;
    // The first step matches objects at any depth, not just roots. Destroyed ones are skipped here
    // and below, so they don't use up a number.
    for (const auto& o : rt.objects())
        if (!o->destroyed() && o->name == steps[0].name) named.push_back(o.get());
    std::vector<SceneObject*> at = pick(named, steps[0].k);
    for (size_t i = 1; i < steps.size(); ++i) {
        std::vector<SceneObject*> next;
        for (SceneObject* parent : at) {
            named.clear();
            for (SceneObject* c : parent->children())
                if (!c->destroyed() && c->name == steps[i].name) named.push_back(c);
            // k is counted afresh for each parent: "Row/Coin#2" with three Rows gives up to three
            // coins, the second of each Row.
            for (SceneObject* c : pick(named, steps[i].k)) next.push_back(c);
        }
        at = std::move(next);
    }
    return at;
}

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Marked as quoted so that later checks can tell "true" or "3" in quotes from the bare
            // word. An empty string still makes a token.
            Token t{{}, true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) d = line[i++];
                t.text += d;
            }
            if (!closed) throw ScriptError("unterminated string");
            out.push_back(std::move(t));
        } else {
            Token t;
            // '#' inside a word is part of it (NAME#k); only one that starts a word begins a comment.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
                t.text += line[i++];
            out.push_back(std::move(t));
        }
    }
    return out;
}

const RunnerCommand* findCommand(const std::vector<Token>& tokens, size_t& nameWords) {
    const RunnerCommand* best = nullptr;
    nameWords = 0;
    for (const RunnerCommand& c : RunnerCommands::items()) {
        std::vector<Token> words = tokenize(c.name);
        // Skips names longer than the line and those that can't beat the best so far. "ads fill"
        // therefore wins over "ads" in either order of registration, and of two equal matches the
        // first one stays.
        if (words.size() > tokens.size() || words.size() <= nameWords) continue;
        bool match = true;
        // A quoted word is never part of a command's name.
        for (size_t i = 0; i < words.size() && match; ++i)
            match = !tokens[i].quoted && tokens[i].text == words[i].text;
        if (match) {
            best = &c;
            nameWords = words.size();
        }
    }
    return best;
}

namespace {
constexpr size_t kMaxScriptBytes = 4u << 20;  // the test suite's longest script is under 20 KB
constexpr size_t kMaxScriptLine = 4096;

// A message that may quote the script: a binary file's bytes are shown as
// escapes, not written raw to the terminal.
std::string printable(std::string_view text) {
    std::string out;
    static const char* hex = "0123456789abcdef";
    for (char ch : text) {
        // Plain char may be signed; without the cast a byte above 0x7f could give a negative index
        // into hex.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

int runScriptText(AppContext& ctx, std::string_view text, std::ostream& out, std::ostream& err) {
    Runner runner(ctx, out);
    int status = 0;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        // Counted before anything can throw, and for blank and comment lines too, so messages give
        // the line's real place in the script.
        ++runner.line_;
        try {
            if (line.size() > kMaxScriptLine)
                throw ScriptError("longer than " + std::to_string(kMaxScriptLine) + " characters");
            std::vector<Token> tokens = tokenize(line);
            if (tokens.empty()) continue;
            size_t n = 0;
            const RunnerCommand* cmd = findCommand(tokens, n);
            if (!cmd) {
                std::string word = shown(tokens[0]);
                // Name the whole command when the first word is known but the rest is not.
                for (const RunnerCommand& c : RunnerCommands::items())
                    if (tokenize(c.name)[0].text == tokens[0].text && !tokens[0].quoted && tokens.size() > 1) {
                        word += ' ' + shown(tokens[1]);
                        break;
                    }
                throw ScriptError("unknown command " + inQuotes(word));
            }
            // Drops the words of the name: "ads fill on" matches two words and leaves "on" as
            // argument 0. The usage text goes along for error messages.
            CommandArgs args(cmd->usage, std::vector<Token>(tokens.begin() + static_cast<std::ptrdiff_t>(n), tokens.end()));
            cmd->run(runner, args);
        } catch (const ScriptError& e) {
            err << "line " << runner.line_ << ": " << printable(e.what()) << "\n";
            status = 2;
            break;
        }
    }
    // Printed after a script error too, with the counts up to that point.
    out << runner.passed_ << " passed, " << runner.failed_ << " failed\n";
    out.flush();
    // A script error keeps its status 2 even if expectations failed before it.
    if (status == 0 && runner.failed_ > 0) status = 1;
    return status;
}

int runScript(AppContext& ctx, const std::string& path) {
    files::ReadResult f = files::readRegular(path, kMaxScriptBytes);
    if (f.status != files::Read::Ok) {
        std::cerr << "veloroad: cannot read the script " << printable(path) << " ("
                  << (f.status == files::Read::Absent ? "no such file" : f.why) << ")\n";
        return 2;
    }
    log::info("runner: script " + path);
    return runScriptText(ctx, f.text, std::cout, std::cerr);
}

}  // namespace vr::app
