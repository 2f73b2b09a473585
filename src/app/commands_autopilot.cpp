// The "autopilot" runner command: rides the loaded gameplay scenes through
// the player's controls until switched off, writing its event lines to the
// script's output.
#include <ostream>

#include "app/runner_command.hpp"
#include "content/autopilot.hpp"

namespace vr::app {

VR_RUNNER_COMMAND("autopilot", "autopilot on|off", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    bool on = a.choice(0, {"on", "off"}) == 0;
    std::ostream* out = &ctx.out();
    content::setAutopilotRiding(ctx.runtime(), on, [out](const std::string& line) { *out << line << "\n"; });
});

}  // namespace vr::app
