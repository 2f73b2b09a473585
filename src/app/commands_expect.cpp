// Runner commands that check and show the game's state: expectations and dumps.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/runner_command.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::app {
namespace {

// Passed for the time scale and for a position's single axis. It absorbs float rounding: 0.1 kept
// as a float is about 1.5e-9 away from the double 0.1 and still counts as equal.
constexpr double kTolerance = 1e-4;  // what == allows between numbers the game keeps as floats

std::string boolText(bool b) { return b ? "true" : "false"; }

// Default stream formatting keeps six significant digits, so 1234567 shows as 1.23457e+06, and two
// values that differ slightly can look the same in a failure message.
std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// What the store holds under key; none when absent.
std::optional<ScriptValue> storeValue(std::string_view key) {
    ProgressStore& s = ProgressStore::instance();
    // Must come before the probes: an absent key would give back both defaults and be taken for a
    // string.
    if (!s.hasKey(key)) return std::nullopt;
    // A string key reads as an empty integer default; an int key as an empty string.
    constexpr int kProbe = -2147483647;
    // Two reads with different defaults tell the types apart. Only a key without an integer
    // returns both -2147483647 and -2147483646. An integer that happens to be -2147483647 matches
    // the first probe but not the second, so it is still read as an int.
    if (s.getInt(key, kProbe) == kProbe && s.getInt(key, kProbe + 1) == kProbe + 1) return ScriptValue::of(s.getString(key));
    return ScriptValue::of(s.getInt(key));
}

// Event names in analytics/events.jsonl, in order. An event is a JSON object;
// its name is under "name" (or "event").
std::vector<std::string> eventLines(const std::string& dataDir) {
    std::vector<std::string> out;
    // The file is opened afresh on every call, so a check sees the lines written up to that
    // moment. If it can't be opened, the loop below reads nothing and the result is empty, which
    // callers treat as no events.
    std::ifstream f(std::filesystem::path(dataDir) / "analytics" / "events.jsonl");
    std::string line;
    while (std::getline(f, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

// An event's name is its "name" (or "event") string.
std::string eventName(const nlohmann::ordered_json& j) {
    // A line that failed to parse arrives as a discarded value, which isn't an object, so it gets
    // the empty name.
    if (!j.is_object()) return {};
    // "name" is tried first; "event" counts only when "name" is missing or isn't a string.
    for (const char* k : {"name", "event"})
        if (auto it = j.find(k); it != j.end() && it->is_string()) return it->get<std::string>();
    return {};
}

// The events of that name, in the order they were sent.
std::vector<nlohmann::ordered_json> eventsNamed(const std::string& dataDir, std::string_view name) {
    std::vector<nlohmann::ordered_json> out;
    for (const std::string& line : eventLines(dataDir)) {
        // Parsing without exceptions lets one malformed line be passed over instead of ending the
        // check.
        auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        if (eventName(j) == name) out.push_back(std::move(j));
    }
    return out;
}

// A field of an event: "status", "location", "params" (its JSON text, keys
// in the order sent) or "params.KEY"; none when it has no such field.
std::optional<ScriptValue> eventField(const nlohmann::ordered_json& e, std::string_view field) {
    // Walks down one dotted part at a time: for params.level, v moves from the event to its params
    // object and then to level. A key that itself contains a dot can't be reached this way.
    const nlohmann::ordered_json* v = &e;
    size_t start = 0;
    while (true) {
        size_t dot = field.find('.', start);
        std::string key(field.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // Stepping into a value that isn't an object gives none, as status.code does when status
        // is a string.
        if (!v->is_object()) return std::nullopt;
        auto it = v->find(key);
        if (it == v->end()) return std::nullopt;
        v = &*it;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (v->is_string()) return ScriptValue::of(v->get<std::string>());
    if (v->is_boolean()) return ScriptValue::ofBool(v->get<bool>());
    // Whole numbers and fractions alike are compared as doubles.
    if (v->is_number()) return ScriptValue::of(v->get<double>());
    // What is left, null, arrays and objects, is compared as its JSON text.
    return ScriptValue::of(v->dump());
}

// The object's own text wins over one on its children, so a check can name a button and find the
// label below it. Null when there is neither.
const ui::Text* textOn(const SceneObject& o) {
    if (auto* t = o.get<ui::Text>()) return t;
    return o.getInChildren<ui::Text>(true);
}

// Writes one line for the object, then calls itself for the children one level deeper, two spaces
// per level, so the output follows the hierarchy depth first.
void dumpObject(std::ostream& out, const SceneObject& o, int depth) {
    Vec3 p = o.position();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name << (o.activeSelf() ? "" : " (inactive)")
        << " [" << number(p.x) << " " << number(p.y) << " " << number(p.z) << "]";
    if (o.tag != "Untagged") out << " tag " << o.tag;
    for (const auto& b : o.behaviours()) out << " " << b->className() << (b->enabled() ? "" : "(off)");
    // Only the object's own text is shown here, unlike textOn; a child's label appears on the
    // child's line.
    if (const auto* t = o.get<ui::Text>()) out << " text " << inQuotes(t->text);
    out << "\n";
    for (const SceneObject* c : o.children()) dumpObject(out, *c, depth + 1);
}

}  // namespace

VR_RUNNER_COMMAND("expect store", "expect store KEY OP V | expect store KEY absent | expect store KEY present",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2, 3);
                      std::string key = a.name(0);
                      // Read once for both forms, so the verdict and the value shown in the
                      // message come from the same read.
                      std::optional<ScriptValue> got = storeValue(key);
                      std::string gotText = got ? got->shown() : "absent";
                      if (a.size() == 2) {
                          bool wantPresent = a.choice(1, {"present", "absent"}) == 0;
                          ctx.expect(got.has_value() == wantPresent, key + (wantPresent ? " present" : " absent"), gotText);
                          return;
                      }
                      Comparison c = a.comparison(1);
                      // An absent key fails every comparison, even !=: "expect store K != 5" needs
                      // K to exist. Use the absent form to check that it doesn't.
                      ctx.expect(got && c.holds(*got), key + " " + c.shown(), gotText);
                  });

VR_RUNNER_COMMAND("expect active", "expect active NAME true|false", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    bool want = a.boolean(1);
    // Looks at the state in the hierarchy, so an object that is switched on below an inactive
    // parent counts as inactive.
    bool got = ctx.object(a.name(0), false).activeInHierarchy();
    ctx.expect(got == want, inQuotes(a.name(0)) + " active " + boolText(want), boolText(got));
});

VR_RUNNER_COMMAND("expect text", "expect text NAME == \"S\" | expect text NAME != \"S\"",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(3);
                      // The result is dropped on purpose: the call insists that the value is text
                      // before comparison reads the operator and value from words 1 and 2.
                      a.text(2);
                      Comparison c = a.comparison(1);
                      SceneObject& o = ctx.object(a.name(0), false);
                      const ui::Text* t = textOn(o);
                      // An object without any text is a script error rather than a failed
                      // expectation, since the script names the wrong object.
                      if (!t) throw ScriptError("no text on \"" + o.name + "\"");
                      ctx.expect(c.holds(ScriptValue::of(t->text)), "text of " + inQuotes(o.name) + " " + c.shown(),
                                 inQuotes(t->text));
                  });

VR_RUNNER_COMMAND("expect interactable", "expect interactable NAME true|false",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2);
                      bool want = a.boolean(1);
                      SceneObject& o = ctx.object(a.name(0), false);
                      auto* s = o.get<ui::Selectable>();
                      if (!s) throw ScriptError("no button or slider on \"" + o.name + "\"");
                      // Compares the control's own interactable field, whereas the click command
                      // asks isInteractable().
                      ctx.expect(s->interactable == want, inQuotes(o.name) + " interactable " + boolText(want),
                                 boolText(s->interactable));
                  });

VR_RUNNER_COMMAND("expect timescale", "expect timescale OP V", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    // comparison takes the index of the operator and reads the value from the word after it.
    Comparison c = a.comparison(0);
    ScriptValue got = ScriptValue::of(ctx.runtime().timeScale());
    ctx.expect(c.holds(got, kTolerance), "timescale " + c.shown(), got.shown());
});

VR_RUNNER_COMMAND("expect listener", "expect listener paused true|false", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    // Only one word is allowed here, so this just checks that it is "paused".
    a.choice(0, {"paused"});
    bool want = a.boolean(1);
    bool got = audio::listenerPaused();
    ctx.expect(got == want, "listener paused " + boolText(want), boolText(got));
});

VR_RUNNER_COMMAND("expect scene", "expect scene OP N | expect scene \"Name\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1, 2);
    Runtime& rt = ctx.runtime();
    // The number of words picks the form: one is a scene name in quotes, two are an operator and a
    // scene index.
    if (a.size() == 1) {
        std::string want = a.text(0);
        ctx.expect(rt.sceneName() == want, "scene " + inQuotes(want), inQuotes(rt.sceneName()));
        return;
    }
    Comparison c = a.comparison(0);
    ScriptValue got = ScriptValue::of(rt.sceneIndex());
    ctx.expect(c.holds(got), "scene " + c.shown(), got.shown());
});

VR_RUNNER_COMMAND("expect position", "expect position NAME X Y Z TOL | expect position NAME x|y|z OP V",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(4, 5);
                      if (a.size() == 4) {
                          // Four words name a single axis, as in "expect position Player x > 2";
                          // choice turns x, y, z into 0, 1, 2.
                          size_t axis = a.choice(1, {"x", "y", "z"});
                          Comparison c = a.comparison(2);
                          SceneObject& o = ctx.object(a.name(0), false);
                          Vec3 p = o.position();
                          ScriptValue got = ScriptValue::of(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
                          ctx.expect(c.holds(got, kTolerance),
                                     "position of " + inQuotes(o.name) + " " + a.word(1) + " " + c.shown(), got.shown());
                          return;
                      }
                      a.expectCount(5);
                      Vec3 want{a.number(1), a.number(2), a.number(3)};
                      float tol = a.number(4);
                      // A negative tolerance could never be met, so it is reported as a mistake in
                      // the script.
                      if (tol < 0) throw ScriptError("the tolerance must be 0 or more, got " + a.word(4));
                      SceneObject& o = ctx.object(a.name(0), false);
                      Vec3 p = o.position();
                      // Each axis is tested by itself, limits included, so the allowed space is a
                      // box and not a ball: with a tolerance of 0.5, a point off by 0.5 on all
                      // three axes passes although it is about 0.87 away.
                      bool ok = std::fabs(p.x - want.x) <= tol && std::fabs(p.y - want.y) <= tol &&
                                std::fabs(p.z - want.z) <= tol;
                      ctx.expect(ok,
                                 "position of " + inQuotes(o.name) + " " + number(want.x) + " " + number(want.y) + " " +
                                     number(want.z) + " within " + number(tol),
                                 number(p.x) + " " + number(p.y) + " " + number(p.z));
                  });

VR_RUNNER_COMMAND("expect log", "expect log \"S\" | expect log \"S\" count OP N", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1, 4);
    std::string want = a.text(0);
    if (a.size() > 1) {
        // The check above lets two and three words through; this one refuses them, since the count
        // form needs all four.
        a.expectCount(4);
        a.choice(1, {"count"});
        Comparison c = a.comparison(2);
        // Counts through the log's own search, so "count == 0" is another way to ask for no such
        // line.
        ScriptValue got = ScriptValue::of(static_cast<int>(log::count(want)));
        ctx.expect(c.holds(got), "log lines with " + inQuotes(want) + " count " + c.shown(), got.shown());
        return;
    }
    ctx.expect(log::contains(want), "a log line with " + inQuotes(want), "none");
});

VR_RUNNER_COMMAND("expect no log", "expect no log \"S\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    std::string want = a.text(0);
    std::string first;
    for (const std::string& l : log::lines())
        if (first.empty() && l.find(want) != std::string::npos) first = l;
    ctx.expect(first.empty(), "no log line with " + inQuotes(want), inQuotes(first));
});

VR_RUNNER_COMMAND("expect event",
                  "expect event \"NAME\" | expect event \"NAME\" [N|last] FIELD OP V | expect event \"NAME\" count OP N",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      // Valid forms have one, four or five words. Two and three pass this check
                      // and are refused further down, where exactly four are required.
                      a.expectCount(1, 5);
                      std::string want = a.text(0);
                      std::vector<nlohmann::ordered_json> named = eventsNamed(ctx.dataDir(), want);
                      if (a.size() == 1) {
                          ctx.expect(!named.empty(), "an analytics event " + inQuotes(want), "none");
                          return;
                      }
                      // Quotes matter: a bare count asks for the number of events, while "count"
                      // in quotes falls through and compares an event field of that name.
                      if (a.size() == 4 && !a.at(1).quoted && a.word(1) == "count") {
                          Comparison c = a.comparison(2);
                          ScriptValue got = ScriptValue::of(static_cast<int>(named.size()));
                          ctx.expect(c.holds(got), "analytics events " + inQuotes(want) + " count " + c.shown(),
                                     got.shown());
                          return;
                      }
                      // Which of them: the N-th (from 1), the last, or any.
                      size_t at = 2;
                      std::optional<size_t> nth;
                      std::string which;
                      if (a.size() == 5) {
                          if (!a.at(1).quoted && a.word(1) == "last") {
                              // With no events nth becomes 0, which the range test below turns
                              // into a failed expectation.
                              nth = named.empty() ? 0 : named.size();
                              which = " (the last)";
                          } else {
                              int n = a.integer(1);
                              if (n < 1) throw ScriptError("events count from 1, got " + a.word(1));
                              nth = static_cast<size_t>(n);
                              which = " (number " + std::to_string(n) + ")";
                          }
                      } else {
                          a.expectCount(4);
                          // Four words have no N or last, so the field moves up to word 1, with
                          // the operator and value after it.
                          at = 1;
                      }
                      std::string field = a.name(at);
                      Comparison c = a.comparison(at + 1);
                      std::string expected =
                          "an analytics event " + inQuotes(want) + which + " with " + field + " " + c.shown();
                      if (nth) {
                          // Guards the named[*nth - 1] access: asking for number 3 of two events
                          // fails with "2 such events", and 0 never reaches the subtraction.
                          if (*nth == 0 || *nth > named.size()) {
                              ctx.expect(false, expected, std::to_string(named.size()) + " such events");
                              return;
                          }
                          // A missing field fails whatever the operator, != included, just as an
                          // absent store key does.
                          std::optional<ScriptValue> got = eventField(named[*nth - 1], field);
                          ctx.expect(got && c.holds(*got), expected, got ? got->shown() : "no field " + field);
                          return;
                      }
                      // With no particular event asked for, one match is enough. seen gathers the
                      // values that didn't match, to show if none does.
                      std::string seen;
                      for (const auto& e : named) {
                          std::optional<ScriptValue> got = eventField(e, field);
                          if (got && c.holds(*got)) {
                              ctx.expect(true, expected, {});
                              return;
                          }
                          // The limit only stops the list from growing once it has 200 characters,
                          // so the last value may run past it. The remaining events are still
                          // compared.
                          if (seen.size() < 200) seen += (seen.empty() ? "" : ", ") + (got ? got->shown() : "none");
                      }
                      ctx.expect(false, expected, named.empty() ? "no such event" : field + " " + seen);
                  });

VR_RUNNER_COMMAND("expect no event", "expect no event \"NAME\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    std::string want = a.text(0);
    size_t n = eventsNamed(ctx.dataDir(), want).size();
    ctx.expect(n == 0, "no analytics event " + inQuotes(want), std::to_string(n) + (n == 1 ? " event" : " events"));
});

VR_RUNNER_COMMAND("dump store", "dump store", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    std::ostream& out = ctx.out();
    std::string path = (std::filesystem::path(ctx.dataDir()) / "progress.db").string();
    sqlite3* db = nullptr;
    out << "store:\n";
    // Opens its own connection for reading only, which doesn't create the file when it is missing;
    // that case prints the "no store file" line.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM progress ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                // Copied into a string because SQLite's text pointer lasts only until the next
                // step.
                std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                // The file supplies just the keys. Values come through storeValue, so they appear
                // in the same form as in an expect store message.
                std::optional<ScriptValue> v = storeValue(key);
                out << "  " << key << " = " << (v ? v->shown() : "absent") << "\n";
            }
        }
        // Outside the if because finalizing a null statement does nothing, so a failed prepare
        // needs no case of its own.
        sqlite3_finalize(st);
    } else {
        out << "  (no store file)\n";
    }
    // Runs on both paths: SQLite normally hands back a connection even when opening fails, and
    // that one must be closed too.
    sqlite3_close_v2(db);
});

VR_RUNNER_COMMAND("dump log", "dump log", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    ctx.out() << "log:\n";
    for (const std::string& l : log::lines()) ctx.out() << "  " << l << "\n";
});

VR_RUNNER_COMMAND("dump events", "dump events", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    ctx.out() << "events:\n";
    // Prints the raw lines, including ones that don't parse and that expect event would pass over.
    for (const std::string& l : eventLines(ctx.dataDir())) ctx.out() << "  " << l << "\n";
});

VR_RUNNER_COMMAND("dump scene", "dump scene", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    Runtime& rt = ctx.runtime();
    ctx.out() << "scene " << rt.sceneIndex() << " " << inQuotes(rt.sceneName()) << ":\n";
    // Starts only from objects without a parent, because dumpObject reaches the children itself;
    // without that test a child would be listed again as a root.
    for (const auto& o : rt.objects())
        if (!o->parent() && !o->destroyed()) dumpObject(ctx.out(), *o, 1);
});

}  // namespace vr::app
