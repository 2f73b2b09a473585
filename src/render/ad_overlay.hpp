#pragma once
// The ad stand-in on screen: its banners at their positions and its one
// full-screen card (with a close button), drawn over the game's UI. While a
// card shows it takes every pointer press, as a real full-screen ad would.
#include "platform/ads/house_ad_network.hpp"
#include "render/ui_pass.hpp"

namespace vr::render {

// Adds the overlay to the UI pass.
void installAdOverlay(UiPass& ui);

// A banner's rectangle in pixels (lower-left origin) on a screen of w x h at
// `dpi` with no unsafe margins (HouseAdNetwork::bannerRect with the safe area).
Rect bannerRect(const ads::HouseAdNetwork::BannerState& b, float dpi, int w, int h);
// The card and its close button.
Rect cardRect(int w, int h);
Rect cardCloseRect(int w, int h);

// A pointer going down (or up) at p: true when the overlay took it. Pressing
// the card's close button closes the card.
bool adOverlayPointer(Runtime& rt, Vec2 p, bool down, int w, int h);

}  // namespace vr::render
