// Runner commands for the screen: its size and density, its unsafe margins
// and its orientation.
#include <optional>

#include "app/runner_command.hpp"
#include "platform/device/device.hpp"

namespace vr::app {
namespace {

// Refuses a negative margin with a ScriptError that shows the argument as it was given. Both
// "screen" and "insets" read every margin through here, so the two commands keep the same rule.
int margin(const CommandArgs& a, size_t i) {
    int v = a.integer(i);
    if (v < 0) throw ScriptError(a.command() + ": margins are pixels, 0 or more, not " + shown(a.at(i)));
    return v;
}

}  // namespace

// The orientation follows the size, so one given must fit it.
VR_RUNNER_COMMAND("screen", "screen W H DPI [portrait|landscape] [insets TOP BOTTOM [LEFT RIGHT]]",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(3, 9);
                      int w = a.integer(0), h = a.integer(1);
                      float dpi = a.number(2);
                      if (w < 1 || w > 16384 || h < 1 || h > 16384)
                          throw ScriptError("a screen is 1..16384 pixels each way, got " + a.word(0) + " x " + a.word(1));
                      if (dpi < 1 || dpi > 2000) throw ScriptError("the density must be 1..2000 dpi, got " + a.word(2));
                      // at is the index of the next unread argument, and the optional orientation
                      // moves it on by one. For "screen 1080 1920 420 portrait insets 90 0" it
                      // goes from 3 to 4, where "insets" stands.
                      size_t at = 3;
                      if (a.size() > at && !a.at(at).quoted && a.word(at) != "insets") {
                          bool portrait = a.choice(at, {"portrait", "landscape"}) == 0;
                          // Equal sides pass with either word: 1000 x 1000 is accepted as portrait
                          // and as landscape.
                          if (portrait ? w > h : h > w)
                              throw ScriptError("a " + a.word(at) + " screen is " +
                                                (portrait ? "taller than wide" : "wider than tall") + ", got " +
                                                a.word(0) + " x " + a.word(1));
                          ++at;
                      }
                      // Stays empty when no insets are given, and then setSafeInsets is not called
                      // at all.
                      std::optional<device::Insets> in;
                      if (a.size() > at) {
                          a.choice(at, {"insets"});
                          // Counts the words after "insets": seven arguments with "insets" at
                          // index 4 leave 7 - 4 - 1 = 2, so only top and bottom are read and left
                          // and right keep what device::Insets starts with.
                          size_t n = a.size() - at - 1;
                          if (n != 2 && n != 4) throw ScriptError("screen: give insets TOP BOTTOM, or TOP BOTTOM LEFT RIGHT");
                          in.emplace();
                          in->top = margin(a, at + 1);
                          in->bottom = margin(a, at + 2);
                          if (n == 4) {
                              in->left = margin(a, at + 3);
                              in->right = margin(a, at + 4);
                          }
                      }
                      // The device is touched only after every argument has been read and checked,
                      // so a refused command changes nothing on it.
                      device::Device& d = device::Device::of(ctx.runtime());
                      d.setScreenSize(w, h);
                      d.setDpi(dpi);
                      if (in) d.setSafeInsets(*in);
                  });

VR_RUNNER_COMMAND("insets", "insets TOP BOTTOM [LEFT RIGHT] (safe-area margins in pixels)",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(2, 4);
                      // The range 2 to 4 lets three arguments through, so a LEFT without its RIGHT
                      // has to be refused here.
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
                      // Called only to check the word; the index it returns is dropped. The
                      // comparison below is between texts, so orientationName must spell the two
                      // orientations exactly as this list does.
                      a.choice(0, {"portrait", "landscape"});
                      std::string got(device::orientationName(device::Device::of(ctx.runtime()).orientation()));
                      ctx.expect(got == a.word(0), "orientation " + a.word(0), got);
                  });

}  // namespace vr::app
