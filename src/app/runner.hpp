#pragma once
// The scenario runner: plays a script against the game, one command a line
// (the commands register themselves, see runner_command.hpp).
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "app/runner_command.hpp"

namespace vr::app {

// Splits a line into words and double-quoted strings (\" and \\ escape
// inside them); a '#' that starts a word outside a string starts a comment
// (inside a word it is part of it: Coin#2). ScriptError on an unterminated
// string.
std::vector<Token> tokenize(std::string_view line);

// The registered command whose name matches the most leading words of
// `tokens`, and how many words that is; null when none does.
const RunnerCommand* findCommand(const std::vector<Token>& tokens, size_t& nameWords);

// The objects a script's name for them stands for: NAME#k is the k-th object
// of that name in creation order (from 1), Parent/Child a child of that name
// (#k among its parent's children of the name); every match, in order.
// ScriptError for a malformed name.
std::vector<SceneObject*> resolvePath(const Runtime& rt, std::string_view path);

// Runs the script file; the exit status: 0 all expectations held, 1 one
// failed, 2 a script error (or an unreadable file).
int runScript(AppContext& ctx, const std::string& path);
// The same on text already read, writing the report to `out` and errors to `err`.
int runScriptText(AppContext& ctx, std::string_view text, std::ostream& out, std::ostream& err);

}  // namespace vr::app
