/*
 * Draws the ad network's banners and full-screen card from a callback registered on the UI pass,
 * reading the network's state afresh at each call. The pointer handler derives the close button
 * from the screen size just as the drawing does, so a press counts where the button is seen.
 * Nothing is kept here between calls: closing the card is a request to the network, and later
 * drawing follows what it then reports.
 */
#include "render/ad_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device/device.hpp"

namespace vr::render {
namespace {

std::string cardTitle(ads::AdFormat f) {
    switch (f) {
        case ads::AdFormat::Interstitial: return "Interstitial ad";
        case ads::AdFormat::Rewarded: return "Rewarded video";
        case ads::AdFormat::AppOpen: return "Welcome back";
        case ads::AdFormat::Banner: break;
    }
    return "Ad";
}

// The card counts its frames; at the desktop's 60 a second, whole seconds rounded up.
std::string secondsLeft(uint64_t framesOnScreen, int framesNeeded) {
    // Made signed before subtracting, because an unsigned count past framesNeeded would wrap to a
    // huge number; the max then holds it at 0. Adding 59 rounds up: 61 frames left give 120 / 60 =
    // 2 s, 60 give 1 s and 0 give 0 s.
    long long left = std::max(0LL, static_cast<long long>(framesNeeded) - static_cast<long long>(framesOnScreen));
    return std::to_string((left + 59) / 60) + " s";
}

// Everything scales with the banner's height. At 50 pixels the badge is 32.5 x 25 and sits 10 from
// the left, and the text runs from 10 past the badge to 10 short of the right edge.
void drawBanner(UiPass& ui, Rect r) {
    ui.rect(r, {0.96f, 0.96f, 0.93f, 1});
    // The max keeps this edge line a full pixel thick on banners less than 25 pixels high.
    ui.rect({r.x, r.y, r.width, std::max(1.0f, r.height * 0.04f)}, {0.7f, 0.7f, 0.65f, 1});
    float badge = r.height * 0.5f;
    Rect b{r.x + r.height * 0.2f, r.center().y - badge / 2, badge * 1.3f, badge};
    ui.rect(b, {0.95f, 0.7f, 0.1f, 1});
    ui.text("Ad", b, badge * 0.6f, {0.1f, 0.1f, 0.1f, 1}, ui::TextAnchor::MiddleCenter, true);
    Rect t{b.xMax() + r.height * 0.2f, r.y, r.xMax() - b.xMax() - r.height * 0.4f, r.height};
    ui.text("Veloroad house ad", t, r.height * 0.36f, {0.15f, 0.15f, 0.2f, 1},
            ui::TextAnchor::MiddleLeft);
}

void drawCard(UiPass& ui, ads::HouseAdNetwork& net, const ads::HouseAdNetwork::CardState& card, int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    ui.rect({0, 0, fw, fh}, {0, 0, 0, 0.8f});
    Rect c = cardRect(w, h);
    ui.sprite("card", c, {0.16f, 0.2f, 0.3f, 1});
    // Text follows the shorter side, so it fits in either orientation: a 1000 x 500 screen has a
    // 700 x 350 card and a title size of 38.5.
    float unit = std::min(c.width, c.height);
    ui.text(cardTitle(card.format), {c.x, c.y + c.height * 0.55f, c.width, c.height * 0.3f}, unit * 0.11f, Color::white(),
            ui::TextAnchor::MiddleCenter, true);
    ui.text("Veloroad house ad", {c.x, c.y + c.height * 0.4f, c.width, c.height * 0.15f}, unit * 0.06f, {0.8f, 0.85f, 0.9f, 1},
            ui::TextAnchor::MiddleCenter);
    if (card.format == ads::AdFormat::Rewarded) {
        // At least 1, so a setting of 0 cannot divide by zero. The clamp below stops the bar at
        // full width when the card stays up longer than the reward needs.
        auto after = static_cast<float>(std::max(1, net.behaviour().rewardAfterFrames));
        float t = std::clamp(static_cast<float>(card.framesOnScreen) / after, 0.0f, 1.0f);
        Rect bar{c.x + c.width * 0.15f, c.y + c.height * 0.2f, c.width * 0.7f, c.height * 0.05f};
        ui.rect(bar, {0, 0, 0, 0.5f});
        ui.rect({bar.x, bar.y, bar.width * t, bar.height}, {0.3f, 0.85f, 0.4f, 1});
        // The game says what it pays once the video is done; the network's own
        // reward unit ("1 coins") would only contradict the offer.
        std::string line = card.rewardEarnedOnClose
                               ? "Reward earned"
                               : "Reward in " + secondsLeft(card.framesOnScreen, net.behaviour().rewardAfterFrames);
        ui.text(line, {c.x, bar.yMax(), c.width, c.height * 0.12f}, unit * 0.055f, Color::white(),
                ui::TextAnchor::MiddleCenter);
    } else if (net.behaviour().autoFinish != AdAutoFinish::None) {
        // A countdown appears only when the network finishes cards by itself; otherwise the card
        // promises no time.
        ui.text("Closes in " + secondsLeft(card.framesOnScreen, net.behaviour().autoFinishFrames),
                {c.x, c.y + c.height * 0.2f, c.width, c.height * 0.12f}, unit * 0.055f, Color::white(),
                ui::TextAnchor::MiddleCenter);
    }
    Rect x = cardCloseRect(w, h);
    ui.sprite("close_round", x, {0.9f, 0.9f, 0.9f, 1});
    ui.text("X", x, x.height * 0.55f, {0.15f, 0.15f, 0.2f, 1}, ui::TextAnchor::MiddleCenter, true);
}

}  // namespace

Rect bannerRect(const ads::HouseAdNetwork::BannerState& b, float dpi, int w, int h) {
    return ads::HouseAdNetwork::bannerRect(b, dpi, h, {0, 0, static_cast<float>(w), static_cast<float>(h)});
}

Rect cardRect(int w, int h) {
    float fw = static_cast<float>(w), fh = static_cast<float>(h);
    return {fw * 0.15f, fh * 0.15f, fw * 0.7f, fh * 0.7f};
}

// Measured back from the card's upper right corner: 1.2 sides leave a gap of 0.2. On 1000 x 500
// the button is 42 wide with a gap of 8.4.
Rect cardCloseRect(int w, int h) {
    Rect c = cardRect(w, h);
    float s = std::min(c.width, c.height) * 0.12f;
    return {c.xMax() - s * 1.2f, c.yMax() - s * 1.2f, s, s};
}

void installAdOverlay(UiPass& ui) {
    ui.addOverlay([](UiPass& pass, Runtime& rt, int w, int h) {
        ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt);
        if (!net) return;
        // Banners are drawn before the card, so that its dimming layer goes over them too.
        for (const auto& b : net->banners())
            if (b.visible && b.loaded) drawBanner(pass, ads::HouseAdNetwork::bannerRectOnScreen(rt, b));
        if (auto card = net->fullScreen()) drawCard(pass, *net, *card, w, h);
    });
}

// While a card shows, presses and releases are both taken, wherever they land, but only a press on
// the button closes it. The release that follows is taken only if a card is still up.
bool adOverlayPointer(Runtime& rt, Vec2 p, bool down, int w, int h) {
    ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt);
    if (!net || !net->fullScreen()) return false;
    if (down && cardCloseRect(w, h).contains(p)) net->closeFullScreen();
    return true;
}

}  // namespace vr::render
