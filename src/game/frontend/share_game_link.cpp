#include "game/frontend/share_game_link.hpp"

namespace vr::game {

void ShareGameLink::Share() {}
void ShareGameLink::RateUs() {}
void ShareGameLink::OpenStoreReview() {}
void ShareGameLink::More() {}
void ShareGameLink::CustomLink(std::string) {}
void ShareGameLink::InHouseLink() {}
void ShareGameLink::InHouseLink2() {}
void ShareGameLink::onCreate() {}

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
