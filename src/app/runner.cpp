#include "app/runner.hpp"

#include "platform/runtime/files.hpp"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace vr::app {
namespace {

class Runner : public ScriptContext {
public:
    Runner(AppContext& app, std::ostream& out) : app_(app), out_(out) {}

    Runtime& runtime() override { return app_.runtime; }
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
            if (app_.frameBudget >= 0 && framesRun_ >= app_.frameBudget)
                throw ScriptError("the run's budget of " + std::to_string(app_.frameBudget) + " frames is spent");
            ++framesRun_;
            app_.runtime.frame(1.0 / fps_);
        }
    }
    double fps() const override { return fps_; }
    void setFps(double f) override { fps_ = f; }
    void notifyQuit() override {
        if (app_.quitNotified) return;
        app_.quitNotified = true;
        app_.runtime.appQuit();
    }
    SceneObject& object(std::string_view name, bool activeOnly) override {
        Runtime& rt = app_.runtime;
        SceneObject* o = rt.find(name);
        if (!o && !activeOnly) o = rt.findIncludingInactive(name);
        if (!o) {
            bool inactive = activeOnly && rt.findIncludingInactive(name);
            throw ScriptError("unknown object \"" + std::string(name) + "\"" + (inactive ? " (it is inactive)" : ""));
        }
        return *o;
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
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"' &&
                   line[i] != '#')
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
        if (words.size() > tokens.size() || words.size() <= nameWords) continue;
        bool match = true;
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
            CommandArgs args(cmd->usage, std::vector<Token>(tokens.begin() + static_cast<std::ptrdiff_t>(n), tokens.end()));
            cmd->run(runner, args);
        } catch (const ScriptError& e) {
            err << "line " << runner.line_ << ": " << printable(e.what()) << "\n";
            status = 2;
            break;
        }
    }
    out << runner.passed_ << " passed, " << runner.failed_ << " failed\n";
    out.flush();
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
