// Scenario-runner commands that steer the house ad network, its consent
// component and the analytics stand-in's remote configuration.
#include <ostream>

#include "app/runner_command.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/analytics/analytics_sdk.hpp"

namespace vr::app {
namespace {

// Turns a missing network into a ScriptError, so the commands can use the reference without a null
// check of their own.
ads::HouseAdNetwork& network(ScriptContext& ctx) {
    ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(ctx.runtime());
    if (!net) throw ScriptError("the house ad network is not installed");
    return *net;
}

// The same guard for the analytics SDK, used by the two "remote" commands.
analytics::AnalyticsSdk& analyticsSdk(ScriptContext& ctx) {
    analytics::AnalyticsSdk* sdk = analytics::AnalyticsSdk::of(ctx.runtime());
    if (!sdk) throw ScriptError("the analytics SDK is not installed");
    return *sdk;
}

// Checks the argument count as well, so a command that calls this needs no expectCount of its own.
bool onOff(const CommandArgs& a) {
    a.expectCount(1);
    return a.choice(0, {"on", "off"}) == 0;
}

// "expect ad card" compares these words with the script's text, so a changed spelling here must be
// changed in that command's word list too.
const char* formatWord(ads::AdFormat f) {
    switch (f) {
        case ads::AdFormat::Banner: return "banner";
        case ads::AdFormat::Interstitial: return "interstitial";
        case ads::AdFormat::Rewarded: return "rewarded";
        case ads::AdFormat::AppOpen: return "app-open";
    }
    // Reached only by a value outside the four cases; the function then still returns a valid
    // string.
    return "ad";
}

}  // namespace

// The right side of an assignment is evaluated first, so the argument is checked before the
// network is looked up.
VR_RUNNER_COMMAND("ads fill", "ads fill on|off", [](ScriptContext& ctx, const CommandArgs& a) {
    network(ctx).behaviour().fill = onOff(a);
});

VR_RUNNER_COMMAND("ads latency", "ads latency N (frames, 0 or more)", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    int n = a.integer(0);
    // 0 is allowed; only a negative frame count is refused, and the behaviour keeps its earlier
    // latency then.
    if (n < 0) throw ScriptError("ads latency takes 0 or more frames, not " + std::to_string(n));
    network(ctx).behaviour().latencyFrames = n;
});

VR_RUNNER_COMMAND("ads show-fail", "ads show-fail on|off", [](ScriptContext& ctx, const CommandArgs& a) {
    network(ctx).behaviour().showFail = onOff(a);
});

// Ending an ad that is not on screen is a failed expectation: the script
// believed one was shown.
VR_RUNNER_COMMAND("ads finish", "ads finish reward|close", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    // "close" gives false, so finish is told whether the ad ends with a reward or without one.
    bool reward = a.choice(0, {"reward", "close"}) == 0;
    ctx.expect(network(ctx).finish(reward), "a full-screen ad on screen", "none");
});

// Only stores the outcome in the network's consent behaviour; no consent update is started from
// here.
VR_RUNNER_COMMAND("consent update", "consent update ok|error", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    network(ctx).consentBehaviour().update =
        a.choice(0, {"ok", "error"}) == 0 ? ConsentUpdateOutcome::Ok : ConsentUpdateOutcome::Error;
});

VR_RUNNER_COMMAND("consent form", "consent form ok|load-error|show-error", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    // The index of the chosen word picks the outcome, so this array and the word list below must
    // keep the same order: "load-error" is word 1 and outcomes[1] is LoadError. A new word needs
    // an entry at the same place in both.
    constexpr ConsentFormOutcome outcomes[] = {ConsentFormOutcome::Ok, ConsentFormOutcome::LoadError,
                                               ConsentFormOutcome::ShowError};
    network(ctx).consentBehaviour().form = outcomes[a.choice(0, {"ok", "load-error", "show-error"})];
});

VR_RUNNER_COMMAND("consent status", "consent status required|not-required|obtained|unknown",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(1);
                      // Paired by position with the word list below, as in "consent form":
                      // "unknown" is word 3 and statuses[3] is Unknown.
                      constexpr ads::ConsentStatus statuses[] = {ads::ConsentStatus::Required,
                                                                 ads::ConsentStatus::NotRequired,
                                                                 ads::ConsentStatus::Obtained, ads::ConsentStatus::Unknown};
                      network(ctx).consentBehaviour().status =
                          statuses[a.choice(0, {"required", "not-required", "obtained", "unknown"})];
                  });

VR_RUNNER_COMMAND("consent allow", "consent allow true|false", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    // Sets this one flag and leaves the status alone, so a script can combine them freely, for
    // example status required with requests allowed.
    network(ctx).consentBehaviour().canRequestAds = a.boolean(0);
});

VR_RUNNER_COMMAND("privacy", "privacy required|not-required", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    network(ctx).consentBehaviour().privacyOptions = a.choice(0, {"required", "not-required"}) == 0
                                                         ? ads::PrivacyOptionsRequirement::Required
                                                         : ads::PrivacyOptionsRequirement::NotRequired;
});

VR_RUNNER_COMMAND("remote deliver", "remote deliver", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    analyticsSdk(ctx).deliverRemoteConfig();
});

// Setting a value does not call deliverRemoteConfig. A script can set several keys and then
// deliver them with one "remote deliver".
VR_RUNNER_COMMAND("remote", "remote KEY \"VALUE\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(2);
    analyticsSdk(ctx).setRemoteValue(a.name(0), a.text(1));
});

// A banner is shown when it is loaded and asked to show: what the screen draws.
VR_RUNNER_COMMAND("expect ad banner", "expect ad banner [\"UNIT\"] shown|hidden", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1, 2);
    // Without a unit this stays empty, and since every string ends with the empty one, the loop
    // below then takes in all banners.
    std::string unit = a.size() == 2 ? a.text(0) : std::string();
    // The wanted state is the last argument in both forms, at index 0 without a unit and at index
    // 1 with one.
    bool wantShown = a.choice(a.size() - 1, {"shown", "hidden"}) == 0;
    std::string got;
    bool shown = false;
    for (const auto& b : network(ctx).banners()) {
        // The unit is matched as a suffix, so a script may give just the end of it, and several
        // banners can match.
        if (!b.unitTail.ends_with(unit)) continue;
        bool drawn = b.loaded && b.visible;
        // One drawn banner among the matches is enough for "shown", so "hidden" holds only when
        // none of them is drawn. With no match at all shown stays false: "hidden" passes and
        // "shown" fails, reporting "no banner".
        shown = shown || drawn;
        got += (got.empty() ? "" : ", ") + b.unitTail + (drawn ? " shown" : b.visible ? " not loaded" : " hidden");
    }
    std::string which = unit.empty() ? "a banner" : "the banner " + inQuotes(unit);
    ctx.expect(shown == wantShown, wantShown ? which + " shown" : unit.empty() ? "no banner shown" : which + " hidden",
               got.empty() ? "no banner" : got);
});

VR_RUNNER_COMMAND("expect ad card", "expect ad card interstitial|rewarded|app-open|none",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(1);
                      // Only checks that the word is a known one; without it a misspelt format
                      // would look like a failed expectation instead of a script error.
                      a.choice(0, {"interstitial", "rewarded", "app-open", "none"});
                      auto card = network(ctx).fullScreen();
                      std::string got = card ? formatWord(card->format) : "none";
                      ctx.expect(got == a.word(0), "the full-screen card " + a.word(0), got);
                  });

namespace {
// An SDK call is named by its first words ("app-open.show"), or whole with its masked unit.
int timesCalled(ScriptContext& ctx, const std::string& name) {
    int n = 0;
    // The text after the name must begin with a space, so "app-open.show" counts "app-open.show x"
    // but not "app-open.shown". Reading c[name.size()] stays in bounds because starts_with has
    // already shown that c is at least that long. Each match adds 1.
    for (const std::string& c : network(ctx).calls())
        n += c == name || (c.starts_with(name) && c[name.size()] == ' ');
    return n;
}
}  // namespace

VR_RUNNER_COMMAND("expect ad call", "expect ad call \"NAME\" | expect ad call \"NAME\" count OP N",
                  [](ScriptContext& ctx, const CommandArgs& a) {
                      a.expectCount(1, 4);
                      std::string name = a.text(0);
                      int n = timesCalled(ctx, name);
                      if (a.size() > 1) {
                          // The first check lets two and three arguments through; once there is
                          // more than the name, the full form "NAME" count OP N is required.
                          a.expectCount(4);
                          a.choice(1, {"count"});
                          Comparison c = a.comparison(2);
                          ctx.expect(c.holds(ScriptValue::of(n)), "ad SDK calls " + inQuotes(name) + " count " + c.shown(),
                                     std::to_string(n));
                          return;
                      }
                      // Without a count, one call or more satisfies the expectation.
                      ctx.expect(n > 0, "an ad SDK call " + inQuotes(name), "none");
                  });

VR_RUNNER_COMMAND("expect no ad call", "expect no ad call \"NAME\"", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(1);
    std::string name = a.text(0);
    int n = timesCalled(ctx, name);
    ctx.expect(n == 0, "no ad SDK call " + inQuotes(name), n == 1 ? "1 call" : std::to_string(n) + " calls");
});

// Writes to the script's output and checks nothing, so it cannot fail an expectation. Banners come
// first, then the full-screen ad if there is one, then the recorded calls in the order the network
// keeps them.
VR_RUNNER_COMMAND("dump ads", "dump ads", [](ScriptContext& ctx, const CommandArgs& a) {
    a.expectCount(0);
    ads::HouseAdNetwork& net = network(ctx);
    std::ostream& out = ctx.out();
    out << "ads:\n";
    for (const auto& b : net.banners()) {
        out << "  banner " << b.unitTail << " " << b.sizeDp.widthDp << "x" << b.sizeDp.heightDp;
        // An anchored banner prints its position as the enum's number; one that is not anchored
        // prints its pixel coordinates.
        if (b.anchored)
            out << " anchor " << static_cast<int>(b.position);
        else
            out << " at " << b.xPx << "," << b.yPx;
        out << (b.loaded ? " loaded" : " not loaded") << (b.visible ? " visible" : " hidden") << "\n";
    }
    if (auto card = net.fullScreen())
        out << "  on screen: " << formatWord(card->format) << " " << card->unitTail << " for " << card->framesOnScreen
            << " frames\n";
    for (const auto& c : net.calls()) out << "  call " << c << "\n";
});

}  // namespace vr::app
