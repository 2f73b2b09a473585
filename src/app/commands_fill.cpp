// Runner expectation on a UI image's fill amount (health bars, progress).
#include <cmath>
#include <sstream>

#include "app/runner_command.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::app {

VR_RUNNER_COMMAND("expect fill", "expect fill NAME == V", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(3);
    a.choice(1, {"=="});
    float want = a.number(2);
    SceneObject& o = ctx.object(a.name(0), false);
    const ui::Image* image = o.get<ui::Image>();
    if (!image) throw ScriptError("no image on \"" + o.name + "\"");
    std::ostringstream w, g;
    w << want;
    g << image->fillAmount();
    ctx.expect(std::fabs(image->fillAmount() - want) <= 1e-4f, "fill of " + inQuotes(o.name) + " == " + w.str(), g.str());
});

}  // namespace vr::app
