/*
 * Turns the words after a command's name into typed arguments, and compares and prints the values
 * that scripts check. The CommandArgs readers fetch their token through at and throw a ScriptError
 * quoting the usage when it is missing or of the wrong form, so commands need no checks of their
 * own for that. comparison builds a Comparison from two arguments; a command then calls holds with
 * the game's value and can use shown for the report.
 */
#include "app/runner_command.hpp"

#include <charconv>
#include <cmath>
#include <iterator>
#include <sstream>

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
        // With more than hi arguments, index hi is the first one too many, and the message names
        // it.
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
    // The whole token must be read: "12x" and "1.5" stop early and are refused, as are a number
    // too large for int and a quoted "3".
    if (t.quoted || ec != std::errc() || p != t.text.data() + t.text.size())
        throw ScriptError("expected a whole number, got " + shown(t) +
                          " (usage: " + command_ + ")");
    return v;
}

float CommandArgs::number(size_t i) const {
    const Token& t = at(i);
    float v = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    // from_chars also accepts "inf" and "nan", so those are ruled out separately.
    if (t.quoted || ec != std::errc() || p != t.text.data() + t.text.size() || !std::isfinite(v))
        throw ScriptError("expected a number, got " + shown(t) + " (usage: " +
                          command_ + ")");
    return v;
}

std::string ScriptValue::shown() const {
    switch (kind) {
        case Kind::String: return inQuotes(text);
        case Kind::Bool: return flag ? "true" : "false";
        case Kind::Number: break;
    }
    std::ostringstream o;
    // A float widened to double carries noise: 0.1f is 0.10000000149, which 7 digits print as 0.1
    // and 12 would not.
    o.precision(digits);
    o << number;
    return o.str();
}

namespace {
// In the same order as Comparison::Op, since an index here is cast to an Op and back. A new
// operator must go at the same place in both.
constexpr std::string_view kOps[] = {"==", "!=", "<", "<=", ">", ">=", "in"};

bool parseNumber(std::string_view text, double& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}
}  // namespace

bool Comparison::holds(const ScriptValue& got, double tolerance) const {
    // Values of different kinds are never equal, so only != holds between them; the string "3"
    // differs from the number 3.
    if (got.kind != value.kind) return op == Op::Ne;
    // Only == and != reach here from a parsed comparison. For != the right side is false, so the
    // result is true when the texts differ.
    if (value.kind == ScriptValue::Kind::String) return (got.text == value.text) == (op == Op::Eq);
    if (value.kind == ScriptValue::Kind::Bool) return (got.flag == value.flag) == (op == Op::Eq);
    double v = got.number, w = value.number;
    switch (op) {
        // The tolerance widens == and narrows != alike: with 0.01, 1.005 equals 1. The ordered
        // comparisons and ranges ignore it.
        case Op::Eq: return std::fabs(v - w) <= tolerance;
        case Op::Ne: return std::fabs(v - w) > tolerance;
        case Op::Lt: return v < w;
        case Op::Le: return v <= w;
        case Op::Gt: return v > w;
        case Op::Ge: return v >= w;
        case Op::In: return v >= w && v <= upper;
    }
    return false;
}

std::string Comparison::shown() const {
    std::string out(kOps[static_cast<size_t>(op)]);
    out += ' ';
    out += value.shown();
    if (op == Op::In) out += ".." + ScriptValue::of(upper).shown();
    return out;
}

// Reads the operator at i and the value at i + 1. The kind of value follows from how it is
// written: quoted is a string, bare true or false a bool, anything else must be a number.
Comparison CommandArgs::comparison(size_t i) const {
    const Token& o = at(i);
    Comparison c;
    size_t k = 0;
    while (k < std::size(kOps) && (o.quoted || o.text != kOps[k])) ++k;
    if (k == std::size(kOps))
        throw ScriptError("expected a comparison (==, !=, <, <=, >, >= or in A..B), got " + shown(o) + " (usage: " +
                          command_ + ")");
    c.op = static_cast<Comparison::Op>(k);
    const Token& v = at(i + 1);
    auto usage = [&] { return " (usage: " + command_ + ")"; };
    if (c.op == Comparison::Op::In) {
        // Splits at the first "..", so "1..2.5" gives 1 and 2.5; single decimal points don't get
        // in the way.
        size_t dots = v.text.find("..");
        double a = 0, b = 0;
        if (v.quoted || dots == std::string::npos || !parseNumber(std::string_view(v.text).substr(0, dots), a) ||
            !parseNumber(std::string_view(v.text).substr(dots + 2), b))
            throw ScriptError("expected a range A..B, got " + shown(v) + usage());
        // Equal ends are allowed: 2..2 holds for exactly 2.
        if (a > b) throw ScriptError("the range " + v.text + " is empty" + usage());
        c.value = ScriptValue::of(a);
        c.upper = b;
        return c;
    }
    // Strings and bools have no order here, so <, <=, > and >= with one are refused while parsing
    // and never reach holds.
    bool ordered = c.op != Comparison::Op::Eq && c.op != Comparison::Op::Ne;
    if (v.quoted || v.text == "true" || v.text == "false") {
        if (ordered) throw ScriptError(std::string(kOps[k]) + " compares numbers, not " + shown(v) + usage());
        c.value = v.quoted ? ScriptValue::of(v.text) : ScriptValue::ofBool(v.text == "true");
        return c;
    }
    double n = 0;
    if (!parseNumber(v.text, n)) throw ScriptError("expected a number, got " + shown(v) + usage());
    c.value = ScriptValue::of(n);
    return c;
}

bool CommandArgs::boolean(size_t i) const { return choice(i, {"true", "false"}) == 0; }

// Returns the position in the caller's list, so reordering that list changes the meaning of the
// result; boolean relies on "true" being first.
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
