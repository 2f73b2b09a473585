// Runner expectation on a UI image's fill amount (health bars, progress).
#include "app/runner_command.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::app {

VR_RUNNER_COMMAND("expect fill", "expect fill NAME OP V", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(3);
    Comparison c = a.comparison(1);
    SceneObject& o = ctx.object(a.name(0), false);
    const ui::Image* image = o.get<ui::Image>();
    if (!image) throw ScriptError("no image on \"" + o.name + "\"");
    ScriptValue got = ScriptValue::of(image->fillAmount());
    ctx.expect(c.holds(got, 1e-4), "fill of " + inQuotes(o.name) + " " + c.shown(), got.shown());
});

}  // namespace vr::app
