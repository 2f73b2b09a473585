#pragma once
// The menu's share, rate, more-games and promotion buttons. The store page
// addresses come from the deployment settings.
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr::game {

class ShareGameLink : public Behaviour {
    VR_CLASS(ShareGameLink)

    static constexpr const char* kShareMimeType = "text/plain";

    std::string subject;       // set when created: this app's store web page
    std::string ShareMessage;  // set when created: this app's store web page
    std::string MoreLink;      // addresses set in the scene (from the settings)
    std::string InhouseLink;
    std::string InhouseLink2;

    // Scene-bound operations.
    void Share();
    void RateUs();
    void OpenStoreReview();
    void More();
    void CustomLink(std::string link);  // the store web page of package `link`
    void InHouseLink();
    void InHouseLink2();

    void onCreate() override;
};

}  // namespace vr::game
