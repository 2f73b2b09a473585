#pragma once
// Scenario-runner commands. Each command registers itself from its own file:
//
//   #include "app/runner_command.hpp"
//   namespace vr::app {
//   VR_RUNNER_COMMAND("ads fill", "ads fill on|off", [](ScriptContext& ctx, const CommandArgs& a) {
//       bool on = a.choice(0, {"on", "off"}) == 0;
//       ...
//   });
//   }
//
// A command's name is one or more words; the runner picks the registered
// name that matches the most leading words of the line, and passes the
// remaining words as arguments. A bad argument is a ScriptError: the runner
// prints "line N: <message>" and ends the run with exit status 2. An
// expectation is counted with ScriptContext::expect, which prints
// "line N: expected ..., got ..." when it fails and lets the script go on.
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/registry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::app {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Token {
    std::string text;
    bool quoted = false;  // written in double quotes
};

// "text" in double quotes, and a token as the script wrote it (for messages).
std::string inQuotes(std::string_view text);
std::string shown(const Token& t);

// A value a script compares: a number, a string (in double quotes) or true/false.
struct ScriptValue {
    enum class Kind { Number, String, Bool } kind = Kind::Number;
    double number = 0;
    std::string text;
    bool flag = false;
    int digits = 12;  // significant digits shown: 7 for a value the game keeps as a float
    static ScriptValue of(double v) { return {Kind::Number, v, {}, false, 12}; }
    static ScriptValue of(float v) { return {Kind::Number, v, {}, false, 7}; }
    static ScriptValue of(int v) { return of(static_cast<double>(v)); }
    static ScriptValue of(std::string s) { return {Kind::String, 0, std::move(s), false, 12}; }
    static ScriptValue ofBool(bool b) { return {Kind::Bool, 0, {}, b, 12}; }
    std::string shown() const;  // as a script would write it: 3, 0.5, "text", true
};

// A comparison as a script writes it: == V, != V, < V, <= V, > V, >= V or
// in A..B (both ends included). Strings and true/false take == and != only.
struct Comparison {
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, In } op = Op::Eq;
    ScriptValue value;
    double upper = 0;  // in A..B: B (value.number holds A)
    // Whether `got` holds; numbers are equal within `tolerance`.
    bool holds(const ScriptValue& got, double tolerance = 0) const;
    std::string shown() const;  // "== 3", "in 1..2"
};

class CommandArgs {
public:
    CommandArgs(std::string command, std::vector<Token> tokens) : command_(std::move(command)), tokens_(std::move(tokens)) {}
    const std::string& command() const { return command_; }
    size_t size() const { return tokens_.size(); }
    const Token& at(size_t i) const;  // ScriptError when missing
    // Exactly n arguments, else ScriptError naming the usage.
    void expectCount(size_t n) const;
    void expectCount(size_t lo, size_t hi) const;
    const std::string& word(size_t i) const;   // any token
    std::string text(size_t i) const;          // a quoted string (ScriptError when not quoted)
    std::string name(size_t i) const;          // an object name, quoted or bare
    int integer(size_t i) const;
    float number(size_t i) const;
    bool boolean(size_t i) const;              // true / false
    // Index of the word among the choices; ScriptError listing them when none.
    size_t choice(size_t i, std::initializer_list<std::string_view> choices) const;
    // The comparison written at arguments i and i + 1; ScriptError naming the usage when it is none.
    Comparison comparison(size_t i) const;

private:
    std::string command_;
    std::vector<Token> tokens_;
};

class ScriptContext {
public:
    virtual ~ScriptContext() = default;
    virtual Runtime& runtime() = 0;
    virtual const std::string& dataDir() const = 0;
    virtual std::ostream& out() = 0;
    virtual int line() const = 0;
    // Counts an expectation; prints "line N: expected <expected>, got <got>" when !ok.
    virtual void expect(bool ok, const std::string& expected, const std::string& got) = 0;
    // Runs frames at the script's frame rate (the fps command).
    virtual void runFrames(int n) = 0;
    virtual double fps() const = 0;
    virtual void setFps(double fps) = 0;
    // Sends the app-quit notification, once per run (the app does not send it again at exit).
    virtual void notifyQuit() = 0;
    // The object a script names: NAME (the first of that name, active first,
    // then inactive), NAME#k (the k-th of that name in creation order, from 1)
    // or a path of such names, Parent/Child; ScriptError "unknown object" when none.
    virtual SceneObject& object(std::string_view name, bool activeOnly = false) = 0;
    // Ends the launch as quitting would and starts a new one on the same data
    // folder (not yet booted); ScriptError where the run has a single launch.
    virtual void restart() = 0;
};

using CommandFn = std::function<void(ScriptContext&, const CommandArgs&)>;

struct RunnerCommand {
    std::string name;   // "click", "expect store", "ads fill"
    std::string usage;  // shown in errors: "ads fill on|off"
    CommandFn run;
};
using RunnerCommands = Registry<RunnerCommand>;

}  // namespace vr::app

#define VR_RUNNER_COMMAND(NAME, USAGE, ...) \
    VR_REGISTER(::vr::app::RunnerCommands, ::vr::app::RunnerCommand{NAME, USAGE, __VA_ARGS__})
