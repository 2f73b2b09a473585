/*
 * Turns JSON text into a Settings value, key by key, so that one bad entry costs only its own
 * field. Text from the file goes through load and parse, which build a document and let readGroups
 * hand each group to its read overload; a Reader does the checking and logs what it refuses.
 * Settings::set sends a document of one key down the same path, but collects the problems and
 * applies nothing if there are some. The shared instance is replaced as a whole, after reading is
 * done.
 */
#include "platform/settings/settings.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

#include "platform/runtime/files.hpp"
#include "platform/runtime/json_checks.hpp"
#include "platform/runtime/log.hpp"

namespace vr {
namespace {

using json = nlohmann::json;

// Reads one JSON object into fields, leaving the default and logging a
// warning for every key that is missing the mark. Unknown keys are reported
// too: they are usually a misspelt setting.
class Reader {
public:
    // problems: where to collect what is wrong instead of logging it.
    Reader(const json* obj, std::string path, std::string_view file, std::vector<std::string>* problems = nullptr)
        : obj_(obj), path_(std::move(path)), file_(file), problems_(problems) {}

    // Runs after the last get, when known_ holds each key that was asked for; whatever else the
    // object contains is reported. A key with a refused value was still asked for, so it is not
    // reported a second time here.
    ~Reader() {
        if (!obj_) return;
        for (const auto& [key, value] : obj_->items())
            if (!known_.contains(key)) warn(name(key), problems_ ? "is not a setting" : "is not a setting; ignored");
    }
    // A copy would run the destructor's check again and report the same unknown keys twice. group
    // can still return a Reader by value, since C++17 builds it directly in the caller's
    // parameter.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // A missing or refused group yields a Reader without an object, whose gets all leave their
    // fields alone, so callers need no check. The path grows with it: key fill inside adNetwork is
    // reported as adNetwork.fill.
    Reader group(const char* key) {
        const json* v = find(key);
        if (v && !v->is_object()) {
            warn(name(key), "should be an object; its defaults are used");
            v = nullptr;
        }
        return Reader(v, name(key), file_, problems_);
    }

    void get(const char* key, bool& out) {
        if (const json* v = find(key)) {
            if (v->is_boolean())
                out = v->get<bool>();
            else
                wrongType(key, "true or false", out ? "true" : "false");
        }
    }

    void get(const char* key, int& out, int min = std::numeric_limits<int>::min(),
             int max = std::numeric_limits<int>::max()) {
        const json* v = find(key);
        if (!v) return;
        if (v->is_number_integer()) {
            // Compared as unsigned before converting: 18446744073709551615 would turn into -1 as a
            // long long and could then pass a range that admits negatives. A number written 2.0
            // never gets this far, because the JSON library stores it as floating point.
            bool fits = !v->is_number_unsigned() || v->get<unsigned long long>() <= static_cast<unsigned long long>(max);
            long long n = fits ? v->get<long long>() : 0;
            if (fits && n >= min && n <= max) {
                out = static_cast<int>(n);
                return;
            }
        }
        std::string want = "a whole number";
        if (min != std::numeric_limits<int>::min() && max != std::numeric_limits<int>::max())
            want += " from " + std::to_string(min) + " to " + std::to_string(max);
        else if (min != std::numeric_limits<int>::min())
            want += " of at least " + std::to_string(min);
        wrongType(key, want, std::to_string(out));
    }

    template <class F>
        requires std::is_floating_point_v<F>
    void get(const char* key, F& out, double min = -std::numeric_limits<double>::infinity()) {
        const json* v = find(key);
        if (!v) return;
        // Finite in F too: a double beyond a float's range does not convert.
        if (v->is_number() && std::abs(v->get<double>()) <= std::numeric_limits<F>::max() && v->get<double>() >= min) {
            out = static_cast<F>(v->get<double>());
            return;
        }
        // A stream prints a default of 0.5 as 0.5, where std::to_string would give 0.500000.
        std::ostringstream def;
        def << out;
        wrongType(key, std::isfinite(min) ? "a number of at least " + std::to_string(static_cast<int>(min)) : "a number",
                  def.str());
    }

    void get(const char* key, std::string& out) {
        if (const json* v = find(key)) {
            if (v->is_string())
                out = v->get<std::string>();
            else
                wrongType(key, "a string", "");  // ids are never logged
        }
    }

    void get(const char* key, std::vector<std::string>& out) {
        const json* v = find(key);
        if (!v) return;
        bool ok = v->is_array();
        // All or nothing: a single entry that is not a string leaves the whole field as it was. An
        // empty list passes and clears the field.
        if (ok)
            for (const auto& e : *v) ok = ok && e.is_string();
        if (ok)
            out = v->get<std::vector<std::string>>();
        else
            wrongType(key, "a list of strings", "");
    }

    // The names table serves both ways: text to value for reading, and value to text for naming
    // the default in the warning. The match is exact, so "Close" does not select "close". A value
    // that is not a string ends in the same warning.
    template <class E>
    void getEnum(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        const json* v = find(key);
        if (!v) return;
        if (v->is_string())
            for (const auto& [text, value] : names)
                if (*v == text) {
                    out = value;
                    return;
                }
        std::string want = "one of";
        std::string def;
        for (const auto& [text, value] : names) {
            want += std::string(" \"") + text + "\"";
            if (value == out) def = std::string("\"") + text + "\"";
        }
        wrongType(key, want, def);
    }

private:
    // The key is noted before the lookup, so that the destructor knows it even when it is absent.
    // An explicit JSON null is returned as a value, not as absent, and so the getters report it as
    // the wrong type. The pointer leads into the document, which must outlive the Reader.
    const json* find(const char* key) {
        known_.insert(key);
        if (!obj_) return nullptr;
        auto it = obj_->find(key);
        return it == obj_->end() ? nullptr : &*it;
    }
    std::string name(std::string_view key) const { return path_.empty() ? std::string(key) : path_ + "." + std::string(key); }
    // The fallback is mentioned only when logging. When problems are collected, the caller drops
    // the whole change, so no default comes into play.
    void wrongType(const char* key, const std::string& want, const std::string& def) const {
        if (problems_)
            warn(name(key), "should be " + want);
        else
            warn(name(key), "should be " + want + (def.empty() ? "; the default is kept" : "; using the default " + def));
    }
    void warn(const std::string& key, const std::string& what) const {
        if (problems_)
            problems_->push_back("\"" + key + "\" " + what);
        else
            log::warn(std::string(file_) + ": \"" + key + "\" " + what);
    }

    // Not owned; null when the group was missing or was not an object.
    const json* obj_;
    std::string path_;
    // Only a view: the caller's file name has to live as long as the Reader, because the
    // destructor may still log with it.
    std::string_view file_;
    std::vector<std::string>* problems_;
    std::set<std::string, std::less<>> known_;
};

// Each read overload takes its Reader by value, so the Reader ends with the call and the group's
// unknown keys are reported then, after all its gets. A setting is known only if it is asked for
// here; a new field needs a line of its own.
void read(Reader r, AdManagerSettings& s) {
    r.get("initializeOnAwake", s.initializeOnAwake);
    r.get("requestConsentOnAwake", s.requestConsentOnAwake);
    r.get("persistAcrossScenes", s.persistAcrossScenes);
    r.get("tagForUnderAgeOfConsent", s.tagForUnderAgeOfConsent);
    r.get("enableConsentDebug", s.enableConsentDebug);
    r.get("forceDebugGeographyEEA", s.forceDebugGeographyEEA);
    r.get("consentDebugDeviceIds", s.consentDebugDeviceIds);
    r.get("androidBannerAdUnitId", s.androidBannerAdUnitId);
    r.get("iosBannerAdUnitId", s.iosBannerAdUnitId);
    r.get("bannerWidth", s.bannerWidth);
    r.get("bannerHeight", s.bannerHeight);
    // Limits the number to 0 up to kAdPositionCount - 1; one outside that range is reported and
    // the field keeps its value.
    r.get("bannerPosition", s.bannerPosition, 0, ads::kAdPositionCount - 1);
    r.get("autoShowBanner", s.autoShowBanner);
    r.get("autoShowCustomBanner", s.autoShowCustomBanner);
    r.get("androidCustomBannerAdUnitId", s.androidCustomBannerAdUnitId);
    r.get("iosCustomBannerAdUnitId", s.iosCustomBannerAdUnitId);
    r.get("customBannerPosition", s.customBannerPosition, 0, ads::kAdPositionCount - 1);
    r.get("customBannerWidthDp", s.customBannerWidthDp);
    r.get("customBannerHeightDp", s.customBannerHeightDp);
    r.get("customBannerUseCustomPosition", s.customBannerUseCustomPosition);
    r.get("customBannerOffsetXDp", s.customBannerOffsetXDp);
    r.get("customBannerOffsetYDp", s.customBannerOffsetYDp);
    r.get("androidInterstitialAdUnitId", s.androidInterstitialAdUnitId);
    r.get("iosInterstitialAdUnitId", s.iosInterstitialAdUnitId);
    r.get("autoReloadInterstitial", s.autoReloadInterstitial);
    r.get("androidRewardedAdUnitId", s.androidRewardedAdUnitId);
    r.get("iosRewardedAdUnitId", s.iosRewardedAdUnitId);
    r.get("autoReloadRewarded", s.autoReloadRewarded);
    r.get("androidAppOpenAdUnitId", s.androidAppOpenAdUnitId);
    r.get("iosAppOpenAdUnitId", s.iosAppOpenAdUnitId);
    r.get("autoReloadAppOpen", s.autoReloadAppOpen);
    r.get("appOpenCooldownSeconds", s.appOpenCooldownSeconds);
    r.get("appOpenSuppressionSeconds", s.appOpenSuppressionSeconds);
}

void read(Reader r, AdNetworkSettings& s) {
    r.get("fill", s.fill);
    // Zero is accepted; a negative count is refused, as it is for the other frame counts below.
    r.get("latencyFrames", s.latencyFrames, 0);
    r.get("showFail", s.showFail);
    r.getEnum("autoFinish", s.autoFinish,
              {{"none", AdAutoFinish::None}, {"reward", AdAutoFinish::Reward}, {"close", AdAutoFinish::Close}});
    r.get("autoFinishFrames", s.autoFinishFrames, 0);
    r.get("rewardAfterFrames", s.rewardAfterFrames, 0);
    r.get("appOpenGapSeconds", s.appOpenGapSeconds, 0.0);
    r.get("rewardType", s.rewardType);
    r.get("rewardAmount", s.rewardAmount, 0.0);
}

void read(Reader r, ConsentSettings& s) {
    using ads::ConsentStatus;
    using ads::PrivacyOptionsRequirement;
    r.getEnum("update", s.update, {{"ok", ConsentUpdateOutcome::Ok}, {"error", ConsentUpdateOutcome::Error}});
    r.getEnum("form", s.form,
              {{"ok", ConsentFormOutcome::Ok},
               {"load-error", ConsentFormOutcome::LoadError},
               {"show-error", ConsentFormOutcome::ShowError}});
    r.getEnum("status", s.status,
              {{"required", ConsentStatus::Required},
               {"not-required", ConsentStatus::NotRequired},
               {"obtained", ConsentStatus::Obtained},
               {"unknown", ConsentStatus::Unknown}});
    r.get("canRequestAds", s.canRequestAds);
    r.getEnum("privacyOptions", s.privacyOptions,
              {{"required", PrivacyOptionsRequirement::Required},
               {"not-required", PrivacyOptionsRequirement::NotRequired},
               {"unknown", PrivacyOptionsRequirement::Unknown}});
}

void read(Reader r, NetworkSettings& s) {
    using device::NetworkReachability;
    r.getEnum("reachability", s.reachability,
              {{"none", NetworkReachability::NotReachable},
               {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork},
               {"local", NetworkReachability::ReachableViaLocalAreaNetwork}});
}

void read(Reader r, StorePageSettings& s) {
    r.get("packageId", s.packageId);
    r.get("webAddress", s.webAddress);
    r.get("deepLink", s.deepLink);
}

void read(Reader r, LinkSettings& s) {
    r.get("more", s.more);
    r.get("inhouse", s.inhouse);
    r.get("inhouse2", s.inhouse2);
}

// Asks for each group whether or not it is present, which also makes its name known to root. A
// top-level key not listed here is reported when root is destroyed.
void readGroups(Reader& root, Settings& s) {
    read(root.group("adManager"), s.adManager);
    read(root.group("adNetwork"), s.adNetwork);
    read(root.group("consent"), s.consent);
    read(root.group("network"), s.network);
    read(root.group("storePage"), s.storePage);
    read(root.group("links"), s.links);
}

}  // namespace

// Built with the defaults on the first call. load assigns into this same object, so references
// taken earlier stay valid and see the new values.
Settings& Settings::current() {
    static Settings s;
    return s;
}

Settings Settings::parse(std::string_view text, std::string_view fileName) {
    Settings s;
    json doc;
    std::vector<std::string> repeated;
    try {
        // A number past a double's range becomes text: its key is reported
        // as mistyped and keeps its default, the others are read.
        doc = json_checks::parse(json_checks::quoteHugeNumbers(text), true, repeated);
    } catch (const json::exception& e) {  // a syntax error, or a number too large for a double (out_of_range)
        std::string what = e.what();
        // The library begins its messages with a tag such as "[json.exception.parse_error.101] ";
        // everything through the bracket and the space is cut, leaving the readable part.
        if (auto p = what.find("] "); what.starts_with("[json.exception") && p != std::string::npos) what.erase(0, p + 2);
        log::warn(std::string(fileName) + ": not valid JSON (" + what + "); every setting keeps its default");
        return s;
    }
    // Text such as [] or 5 is valid JSON and parses without an exception, but it has no keys to
    // read.
    if (!doc.is_object()) {
        log::warn(std::string(fileName) + ": should hold one JSON object; every setting keeps its default");
        return s;
    }
    for (const std::string& key : repeated)
        log::warn(std::string(fileName) + ": \"" + key + "\" is given more than once; the last one is used");
    Reader root(&doc, "", fileName);
    readGroups(root, s);
    return s;
}

// Path adNetwork.latencyFrames with value 3 becomes {"adNetwork":{"latencyFrames":3}} and is read
// like a file. Returns an empty string on success, otherwise the first problem, with this object
// unchanged.
std::string Settings::set(std::string_view path, std::string_view jsonValue) {
    size_t dot = path.find('.');
    // Refuses a path without a dot, or with nothing before or after it. Only the first dot splits,
    // so a.b.c means key b.c in group a.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == path.size())
        return "\"" + std::string(path) + "\" should be GROUP.KEY";
    // Exceptions are turned off, so bad text gives a discarded value instead of a throw. Strings
    // need their JSON quotes: a bare word like carrier does not parse.
    json value = json::parse(jsonValue.begin(), jsonValue.end(), nullptr, false);
    if (value.is_discarded()) return "\"" + std::string(path) + "\" needs a value";
    json doc = json::object();
    doc[std::string(path.substr(0, dot))][std::string(path.substr(dot + 1))] = std::move(value);
    std::vector<std::string> problems;
    // Works on a copy, so fields the document does not name keep their current values and a
    // refused value leaves no trace.
    Settings s = *this;
    {
        // The inner block matters: an unknown group is added to problems only by root's
        // destructor, which must run before the list is looked at.
        Reader root(&doc, "", "", &problems);
        readGroups(root, s);
    }
    if (!problems.empty()) return problems.front();
    *this = std::move(s);
    return {};
}

Settings& Settings::load(const std::string& dataDir) {
    std::filesystem::path path = std::filesystem::path(dataDir) / kFileName;
    Settings& s = current();
    files::ReadResult file = files::readRegular(path.string(), kMaxFileBytes);
    if (file.status == files::Read::Absent) {
        // No file is a normal case and logs nothing. The reset clears whatever an earlier load or
        // set left in the shared instance.
        s = Settings{};
        return s;
    }
    if (file.status == files::Read::Refused) {
        log::warn(path.string() + ": cannot be read (" + file.why + "); every setting keeps its default");
        s = Settings{};
        return s;
    }
    // parse starts from the defaults, so a key no longer in the file goes back to its default
    // rather than keeping the value of a previous load.
    s = parse(file.text, path.string());
    return s;
}

}  // namespace vr
