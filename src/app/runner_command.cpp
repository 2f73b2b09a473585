#include "app/runner_command.hpp"
#include "platform/runtime/charconv.hpp"

#include <charconv>
#include <cmath>

namespace vr::app {

std::string inQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

std::string shown(const Token& t) { return t.quoted ? inQuotes(t.text) : t.text; }

const Token& CommandArgs::at(size_t i) const {
    if (i >= tokens_.size()) throw ScriptError("missing argument (usage: " + command_ + ")");
    return tokens_[i];
}

void CommandArgs::expectCount(size_t n) const { expectCount(n, n); }

void CommandArgs::expectCount(size_t lo, size_t hi) const {
    if (tokens_.size() < lo) throw ScriptError("missing argument (usage: " + command_ + ")");
    if (tokens_.size() > hi) {
        const Token& t = tokens_[hi];
        throw ScriptError("unexpected " + shown(t) + " (usage: " + command_ + ")");
    }
}

const std::string& CommandArgs::word(size_t i) const { return at(i).text; }

std::string CommandArgs::text(size_t i) const {
    const Token& t = at(i);
    if (!t.quoted) throw ScriptError("expected a string in double quotes, got " + t.text + " (usage: " + command_ + ")");
    return t.text;
}

std::string CommandArgs::name(size_t i) const { return at(i).text; }

int CommandArgs::integer(size_t i) const {
    const Token& t = at(i);
    int v = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (t.quoted || ec != std::errc() || p != t.text.data() + t.text.size())
        throw ScriptError("expected a whole number, got " + shown(t) +
                          " (usage: " + command_ + ")");
    return v;
}

float CommandArgs::number(size_t i) const {
    const Token& t = at(i);
    float v = 0;
    auto [p, ec] = fromChars(t.text.data(), t.text.data() + t.text.size(), v);
    if (t.quoted || ec != std::errc() || p != t.text.data() + t.text.size() || !std::isfinite(v))
        throw ScriptError("expected a number, got " + shown(t) + " (usage: " +
                          command_ + ")");
    return v;
}

bool CommandArgs::boolean(size_t i) const { return choice(i, {"true", "false"}) == 0; }

size_t CommandArgs::choice(size_t i, std::initializer_list<std::string_view> choices) const {
    const Token& t = at(i);
    size_t k = 0;
    for (std::string_view c : choices) {
        if (!t.quoted && t.text == c) return k;
        ++k;
    }
    std::string list;
    for (std::string_view c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    throw ScriptError("expected one of " + list + ", got " + shown(t) +
                      " (usage: " + command_ + ")");
}

}  // namespace vr::app
