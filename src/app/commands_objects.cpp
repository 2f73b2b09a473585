// Runner commands on scene objects: putting one at a place, reading a
// behaviour's published fields, and the sounds heard.
#include <cmath>

#include "app/runner_command.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/rigidbody.hpp"

namespace vr::app {
namespace {

constexpr double kTolerance = 1e-4;  // what == allows between numbers the game keeps as floats

ScriptValue valueOf(const OpArg& v) {
    switch (v.index()) {
        case 1: return ScriptValue::of(std::get<int>(v));
        case 2: return ScriptValue::of(std::get<float>(v));
        case 3: return ScriptValue::ofBool(std::get<bool>(v));
        case 4: return ScriptValue::of(std::get<std::string>(v));
        default: return ScriptValue::of(std::string());
    }
}

// "Class.field" split at its dot; ScriptError when it is not of that form.
std::pair<std::string, std::string> classAndField(const CommandArgs& a, size_t i) {
    const std::string& w = a.word(i);
    size_t dot = w.find('.');
    if (a.at(i).quoted || dot == std::string::npos || dot == 0 || dot + 1 == w.size())
        throw ScriptError("expected Class.field, got " + shown(a.at(i)) + " (usage: " + a.command() + ")");
    return {w.substr(0, dot), w.substr(dot + 1)};
}

bool heard(ScriptContext& ctx, const std::string& clip) {
    for (const audio::PlayRecord& r : audio::AudioSystem::of(ctx.runtime()).played())
        if (r.clip == clip && r.audible) return true;
    return false;
}

}  // namespace

// The body on the object and every one below it stop, so the placed object
// starts from rest wherever it was going.
VR_RUNNER_COMMAND("place", "place NAME X Y Z [YAW]", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(4, 5);
    Vec3 at{a.number(1), a.number(2), a.number(3)};
    SceneObject& o = ctx.object(a.name(0), false);
    if (a.size() == 5)
        o.setPositionAndRotation(at, Quat::euler({0, a.number(4), 0}));
    else
        o.setPosition(at);
    std::vector<RigidBody*> bodies;
    o.getAllInChildren(bodies, true);
    for (RigidBody* b : bodies) {
        b->setVelocity({});
        b->setAngularVelocity({});
    }
});

VR_RUNNER_COMMAND("expect field", "expect field NAME Class.field OP V", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(4);
    auto [cls, field] = classAndField(a, 1);
    Comparison c = a.comparison(2);
    SceneObject& o = ctx.object(a.name(0), false);
    const Behaviour* found = nullptr;
    for (const auto& b : o.behaviours())
        if (!found && b->className() == cls) found = b.get();
    if (!found) throw ScriptError("no " + cls + " on \"" + o.name + "\"");
    const FieldInfo* f = found->classInfo().findField(field);
    if (!f) {
        std::string list;
        for (const FieldInfo& p : found->classInfo().fields) list += (list.empty() ? "" : ", ") + p.name;
        throw ScriptError(cls + " publishes no field " + field +
                          (list.empty() ? " (it publishes none)" : " (it publishes " + list + ")"));
    }
    ScriptValue got = valueOf(f->read(*found));
    ctx.expect(c.holds(got, kTolerance), inQuotes(o.name) + " " + cls + "." + field + " " + c.shown(), got.shown());
});

// A sound is heard when it was played audibly: the listener not paused, its
// volume and the source's above 0, the source not muted.
VR_RUNNER_COMMAND("expect sound", "expect sound \"CLIP\" played", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    std::string clip = a.text(0);
    a.choice(1, {"played"});
    ctx.expect(heard(ctx, clip), "the sound " + inQuotes(clip) + " played", "not played");
});

VR_RUNNER_COMMAND("expect no sound", "expect no sound \"CLIP\" played", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    std::string clip = a.text(0);
    a.choice(1, {"played"});
    ctx.expect(!heard(ctx, clip), "no sound " + inQuotes(clip) + " played", "played");
});

}  // namespace vr::app
