/*
 * Turns ad errors, formats and unit ids into the text used in log lines.
 */
#include "platform/ads/ad_types.hpp"

namespace vr::ads {

std::string AdError::text() const {
    return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

std::string_view formatName(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "app-open";
    }
    return "ad";
}

std::string maskedId(std::string_view adUnitId) {
    // With four characters or fewer the tail would be the whole id, so just the dots are returned.
    if (adUnitId.size() <= 4) return "...";
    return "..." + std::string(adUnitId.substr(adUnitId.size() - 4));
}

}  // namespace vr::ads
