// Runner commands that check and show the game's state: expectations and dumps.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "app/runner_command.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::app {
namespace {

std::string boolText(bool b) { return b ? "true" : "false"; }

std::string number(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// What the store holds under key, as a script would write it.
std::string storeValue(std::string_view key) {
    ProgressStore& s = ProgressStore::instance();
    if (!s.hasKey(key)) return "absent";
    std::string text = s.getString(key);
    // A string key reads as an empty integer default; an int key as an empty string.
    constexpr int kProbe = -2147483647;
    if (s.getInt(key, kProbe) == kProbe && s.getInt(key, kProbe + 1) == kProbe + 1) return inQuotes(text);
    return std::to_string(s.getInt(key));
}

// Event names in analytics/events.jsonl, in order. An event is a JSON object;
// its name is under "name" (or "event").
std::vector<std::string> eventLines(const std::string& dataDir) {
    std::vector<std::string> out;
    std::ifstream f(std::filesystem::path(dataDir) / "analytics" / "events.jsonl");
    std::string line;
    while (std::getline(f, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

std::string eventName(const std::string& line) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_object()) return {};
    for (const char* k : {"name", "event"})
        if (auto it = j.find(k); it != j.end() && it->is_string()) return it->get<std::string>();
    return {};
}

const ui::Text* textOn(const SceneObject& o) {
    if (auto* t = o.get<ui::Text>()) return t;
    return o.getInChildren<ui::Text>(true);
}

void dumpObject(std::ostream& out, const SceneObject& o, int depth) {
    Vec3 p = o.position();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.name << (o.activeSelf() ? "" : " (inactive)")
        << " [" << number(p.x) << " " << number(p.y) << " " << number(p.z) << "]";
    if (o.tag != "Untagged") out << " tag " << o.tag;
    for (const auto& b : o.behaviours()) out << " " << b->className() << (b->enabled() ? "" : "(off)");
    if (const auto* t = o.get<ui::Text>()) out << " text " << inQuotes(t->text);
    out << "\n";
    for (const SceneObject* c : o.children()) dumpObject(out, *c, depth + 1);
}

}  // namespace

VR_RUNNER_COMMAND("expect store", "expect store KEY == V | expect store KEY absent | expect store KEY present",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2, 3);
                      std::string key = a.name(0);
                      std::string got = storeValue(key);
                      if (a.size() == 2) {
                          bool wantPresent = a.choice(1, {"present", "absent"}) == 0;
                          ctx.expect((got != "absent") == wantPresent, key + (wantPresent ? " present" : " absent"),
                                     got == "absent" ? "absent" : got);
                          return;
                      }
                      a.choice(1, {"=="});
                      std::string want = a.at(2).quoted ? inQuotes(a.text(2)) : std::to_string(a.integer(2));
                      ctx.expect(got == want, key + " == " + want, got);
                  });

VR_RUNNER_COMMAND("expect active", "expect active NAME true|false", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    bool want = a.boolean(1);
    bool got = ctx.object(a.name(0), false).activeInHierarchy();
    ctx.expect(got == want, inQuotes(a.name(0)) + " active " + boolText(want), boolText(got));
});

VR_RUNNER_COMMAND("expect text", "expect text NAME == \"S\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(3);
    a.choice(1, {"=="});
    std::string want = a.text(2);
    SceneObject& o = ctx.object(a.name(0), false);
    const ui::Text* t = textOn(o);
    if (!t) throw ScriptError("no text on \"" + o.name + "\"");
    ctx.expect(t->text == want, "text of " + inQuotes(o.name) + " == " + inQuotes(want), inQuotes(t->text));
});

VR_RUNNER_COMMAND("expect interactable", "expect interactable NAME true|false",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2);
                      bool want = a.boolean(1);
                      SceneObject& o = ctx.object(a.name(0), false);
                      auto* s = o.get<ui::Selectable>();
                      if (!s) throw ScriptError("no button or slider on \"" + o.name + "\"");
                      ctx.expect(s->interactable == want, inQuotes(o.name) + " interactable " + boolText(want),
                                 boolText(s->interactable));
                  });

VR_RUNNER_COMMAND("expect timescale", "expect timescale == V", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    a.choice(0, {"=="});
    float want = a.number(1);
    float got = ctx.runtime().timeScale();
    ctx.expect(std::fabs(got - want) <= 1e-4f, "timescale == " + number(want), number(got));
});

VR_RUNNER_COMMAND("expect listener", "expect listener paused true|false", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    a.choice(0, {"paused"});
    bool want = a.boolean(1);
    bool got = audio::listenerPaused();
    ctx.expect(got == want, "listener paused " + boolText(want), boolText(got));
});

VR_RUNNER_COMMAND("expect scene", "expect scene == N | expect scene \"Name\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1, 2);
    Runtime& rt = ctx.runtime();
    if (a.size() == 1) {
        std::string want = a.text(0);
        ctx.expect(rt.sceneName() == want, "scene " + inQuotes(want), inQuotes(rt.sceneName()));
        return;
    }
    a.choice(0, {"=="});
    int want = a.integer(1);
    ctx.expect(rt.sceneIndex() == want, "scene == " + std::to_string(want), std::to_string(rt.sceneIndex()));
});

VR_RUNNER_COMMAND("expect position", "expect position NAME X Y Z TOL", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(5);
    Vec3 want{a.number(1), a.number(2), a.number(3)};
    float tol = a.number(4);
    if (tol < 0) throw ScriptError("the tolerance must be 0 or more, got " + a.word(4));
    SceneObject& o = ctx.object(a.name(0), false);
    Vec3 p = o.position();
    bool ok = std::fabs(p.x - want.x) <= tol && std::fabs(p.y - want.y) <= tol && std::fabs(p.z - want.z) <= tol;
    ctx.expect(ok,
               "position of " + inQuotes(o.name) + " " + number(want.x) + " " + number(want.y) + " " + number(want.z) +
                   " within " + number(tol),
               number(p.x) + " " + number(p.y) + " " + number(p.z));
});

VR_RUNNER_COMMAND("expect log", "expect log \"S\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    std::string want = a.text(0);
    ctx.expect(log::contains(want), "a log line with " + inQuotes(want), "none");
});

VR_RUNNER_COMMAND("expect event", "expect event \"S\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    std::string want = a.text(0);
    bool seen = false;
    for (const std::string& line : eventLines(ctx.dataDir())) seen = seen || eventName(line) == want;
    ctx.expect(seen, "an analytics event " + inQuotes(want), "none");
});

VR_RUNNER_COMMAND("dump store", "dump store", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    std::ostream& out = ctx.out();
    std::string path = (std::filesystem::path(ctx.dataDir()) / "progress.db").string();
    sqlite3* db = nullptr;
    out << "store:\n";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM progress ORDER BY key", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                out << "  " << key << " = " << storeValue(key) << "\n";
            }
        }
        sqlite3_finalize(st);
    } else {
        out << "  (no store file)\n";
    }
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
    for (const std::string& l : eventLines(ctx.dataDir())) ctx.out() << "  " << l << "\n";
});

VR_RUNNER_COMMAND("dump scene", "dump scene", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    Runtime& rt = ctx.runtime();
    ctx.out() << "scene " << rt.sceneIndex() << " " << inQuotes(rt.sceneName()) << ":\n";
    for (const auto& o : rt.objects())
        if (!o->parent() && !o->destroyed()) dumpObject(ctx.out(), *o, 1);
});

}  // namespace vr::app
