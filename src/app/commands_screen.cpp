// Runner commands for the screen's unsafe margins and its orientation.
#include "app/runner_command.hpp"
#include "platform/device/device.hpp"

namespace vr::app {
namespace {

int margin(const CommandArgs& a, size_t i) {
    int v = a.integer(i);
    if (v < 0) throw ScriptError(a.command() + ": margins are pixels, 0 or more, not " + shown(a.at(i)));
    return v;
}

}  // namespace

VR_RUNNER_COMMAND("insets", "insets TOP BOTTOM [LEFT RIGHT] (safe-area margins in pixels)",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2, 4);
                      if (a.size() == 3) throw ScriptError("insets: give TOP BOTTOM, or TOP BOTTOM LEFT RIGHT");
                      device::Insets in;
                      in.top = margin(a, 0);
                      in.bottom = margin(a, 1);
                      if (a.size() == 4) {
                          in.left = margin(a, 2);
                          in.right = margin(a, 3);
                      }
                      device::Device::of(ctx.runtime()).setSafeInsets(in);
                  });

VR_RUNNER_COMMAND("expect orientation", "expect orientation portrait|landscape",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(1);
                      a.choice(0, {"portrait", "landscape"});
                      std::string got(device::orientationName(device::Device::of(ctx.runtime()).orientation()));
                      ctx.expect(got == a.word(0), "orientation " + a.word(0), got);
                  });

}  // namespace vr::app
