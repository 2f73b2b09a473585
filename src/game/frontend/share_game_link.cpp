/*
 * Opens links and the system share sheet for the menu buttons. Store addresses are read from the
 * settings, while the promotion links are fields of the behaviour and go through openLink, which
 * tolerates unset ones.
 */
#include "game/frontend/share_game_link.hpp"

#include "platform/device/device.hpp"
#include "platform/settings/settings.hpp"

namespace vr::game {
namespace {

const StorePageSettings& storePage() { return Settings::current().storePage; }

// The button name serves only the log line, which tells which link field was empty.
void openLink(const std::string& address, const char* button) {
    if (address.empty()) {
        log::info(std::string("ShareGameLink.") + button + ": no address set; nothing opened");
        return;
    }
    device::openUrl(address);
}

}  // namespace

void ShareGameLink::onCreate() {
    // Overwrites whatever the scene held in both fields, so the shared text is the store page
    // address unless something changes it after creation.
    subject = storePage().webPage();
    ShareMessage = subject;
}

void ShareGameLink::Share() {
    device::ShareRequest r;
    r.mimeType = kShareMimeType;
    r.subject = subject;
    r.title = subject;
    r.text = ShareMessage;
    device::share(r);
}

void ShareGameLink::RateUs() { OpenStoreReview(); }
void ShareGameLink::OpenStoreReview() { device::openUrl(storePage().deepLinkPage()); }
// Takes a package name, not a full address; webPageOf builds the page address from it.
void ShareGameLink::CustomLink(std::string link) { device::openUrl(storePage().webPageOf(link)); }
void ShareGameLink::More() { openLink(MoreLink, "More"); }
void ShareGameLink::InHouseLink() { openLink(InhouseLink, "InHouseLink"); }
void ShareGameLink::InHouseLink2() { openLink(InhouseLink2, "InHouseLink2"); }

VR_OPERATIONS(ShareGameLink) {
    ops.add("Share", &ShareGameLink::Share);
    ops.add("RateUs", &ShareGameLink::RateUs);
    ops.add("OpenStoreReview", &ShareGameLink::OpenStoreReview);
    ops.add("More", &ShareGameLink::More);
    ops.add("CustomLink", &ShareGameLink::CustomLink);
    ops.add("InHouseLink", &ShareGameLink::InHouseLink);
    ops.add("InHouseLink2", &ShareGameLink::InHouseLink2);
}

}  // namespace vr::game
