#pragma once
// Plain values that pass between the game and the advertising SDK.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vr::ads {

// The SDK's preset banner positions, numbered as the game stores them.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };
inline constexpr int kAdPositionCount = 7;

struct AdSize {
    int widthDp = 320;
    int heightDp = 50;
};

// A request for one load. The game adds nothing to it (no keywords, no extras).
struct AdRequest {};

// An error from a load, a show or the consent component. text() is what the
// game puts in its log lines.
struct AdError {
    int code = 0;
    std::string message;
    std::string domain = "house";
    std::string text() const;
};
// Well-known codes of our network.
namespace error_code {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;
inline constexpr int kAlreadyShown = 4;
inline constexpr int kNotReady = 5;
inline constexpr int kAnotherAdShowing = 6;
inline constexpr int kShowFailed = 7;
inline constexpr int kFormUnavailable = 8;
}  // namespace error_code

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
std::string_view formatName(AdFormat f);

// Consent component.
enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class PrivacyOptionsRequirement { Unknown, Required, NotRequired };
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

// An ad unit id as it may appear in a log line: only its last four characters.
std::string maskedId(std::string_view adUnitId);

}  // namespace vr::ads
