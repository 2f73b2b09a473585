/*
 * Checks how JSON text becomes settings. parse() returns a separate value, while load() looks for
 * settings.json in a directory and refills the one object that current() also returns. Both start
 * from the defaults and replace them key by key, so a bad key costs only itself and unreadable
 * text costs nothing but the overrides. Problems surface solely as log lines, which is why the
 * tests count those lines and clear the log between inputs.
 */
#include "platform/settings/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime/log.hpp"

namespace vr {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The log outlives a single test, and the exact line counts below hold only if it starts
    // empty.
    void SetUp() override { log::clear(); }
};

TEST_F(SettingsTest, AbsentFileMeansDefaultsWithoutComplaint) {
    // mkdtemp() overwrites the X's in place, so this must be a writable array; afterwards it holds
    // the name of the created directory.
    char tmpl[] = "/tmp/veloroad-settings-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Settings::current().adNetwork.latencyFrames = 7;  // a leftover of an earlier load
    Settings& s = Settings::load(tmpl);
    EXPECT_EQ(&s, &Settings::current());
    // The 7 set above is gone, which shows that loading begins from fresh defaults even when there
    // is no file, not from what the shared object held.
    EXPECT_EQ(s.adNetwork.latencyFrames, 30);
    EXPECT_TRUE(s.adNetwork.fill);
    EXPECT_EQ(s.network.reachability, device::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(s.adManager.bannerWidth, 320);
    EXPECT_FALSE(s.adManager.androidInterstitialAdUnitId.empty());  // house ads show out of the box
    // The page address is a plain concatenation, so webAddress has to end exactly where the
    // package id begins.
    EXPECT_EQ(s.storePage.webPage(), s.storePage.webAddress + s.storePage.packageId);
    EXPECT_TRUE(log::lines().empty());

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() opens it.
    std::ofstream(std::string(tmpl) + "/settings.json") << R"({"adNetwork": {"fill": false}})";
    EXPECT_FALSE(Settings::load(tmpl).adNetwork.fill);
    std::filesystem::remove_all(tmpl);
}

TEST_F(SettingsTest, ValuesOverrideDefaultsKeyByKey) {
    Settings s = Settings::parse(R"({
        // comments are allowed
        "adManager": {"androidRewardedAdUnitId": "unit-9876", "bannerPosition": 4,
                      "consentDebugDeviceIds": [" A1 ", ""], "appOpenCooldownSeconds": 2.5,
                      "requestConsentOnAwake": false},
        "adNetwork": {"latencyFrames": 0, "showFail": true, "autoFinish": "reward", "rewardAmount": 50,
                      "appOpenGapSeconds": 0},
        "consent": {"update": "error", "form": "show-error", "status": "required", "canRequestAds": false,
                    "privacyOptions": "required"},
        "network": {"reachability": "carrier"},
        "storePage": {"packageId": "org.example.ride"},
        "links": {"inhouse2": "https://example.org/x"}
    })",
                                 "settings.json");
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty log.
    EXPECT_TRUE(log::lines().empty()) << log::lines().front();
    EXPECT_EQ(s.adManager.androidRewardedAdUnitId, "unit-9876");
    EXPECT_EQ(s.adManager.bannerPosition, 4);
    // List entries are kept exactly as written, with the surrounding spaces and the empty string
    // intact.
    EXPECT_EQ(s.adManager.consentDebugDeviceIds, (std::vector<std::string>{" A1 ", ""}));
    EXPECT_FLOAT_EQ(s.adManager.appOpenCooldownSeconds, 2.5f);
    EXPECT_FALSE(s.adManager.requestConsentOnAwake);
    EXPECT_TRUE(s.adManager.initializeOnAwake);  // untouched keys keep defaults
    EXPECT_EQ(s.adNetwork.latencyFrames, 0);
    EXPECT_TRUE(s.adNetwork.showFail);
    EXPECT_EQ(s.adNetwork.autoFinish, AdAutoFinish::Reward);
    EXPECT_DOUBLE_EQ(s.adNetwork.rewardAmount, 50);
    EXPECT_EQ(s.adNetwork.appOpenGapSeconds, 0);
    EXPECT_EQ(s.consent.update, ConsentUpdateOutcome::Error);
    EXPECT_EQ(s.consent.form, ConsentFormOutcome::ShowError);
    EXPECT_EQ(s.consent.status, ads::ConsentStatus::Required);
    EXPECT_FALSE(s.consent.canRequestAds);
    EXPECT_EQ(s.consent.privacyOptions, ads::PrivacyOptionsRequirement::Required);
    EXPECT_EQ(s.network.reachability, device::NetworkReachability::ReachableViaCarrierDataNetwork);
    // The link is built from packageId, so overriding that one key changes it without a setting of
    // its own.
    EXPECT_EQ(s.storePage.deepLinkPage(), "market://details?id=org.example.ride");
    EXPECT_EQ(s.links.inhouse2, "https://example.org/x");
}

TEST_F(SettingsTest, MalformedFileIsReportedAndIgnored) {
    // The first two texts are not valid JSON (a trailing comma, nothing at all); the last two are
    // valid but their top level is not an object. All four end the same way, with one line naming
    // the file. In the first, fill stays true although its false stands before the error: nothing
    // is applied from a text that fails to parse.
    for (const char* text : {R"({"adNetwork": {"fill": false,}})", "", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(text);
        log::clear();
        Settings s = Settings::parse(text, "/data/settings.json");
        EXPECT_TRUE(s.adNetwork.fill);
        ASSERT_EQ(log::lines().size(), 1u);
        EXPECT_TRUE(log::lines()[0].starts_with("/data/settings.json: ")) << log::lines()[0];
        EXPECT_NE(log::lines()[0].find("every setting keeps its default"), std::string::npos);
    }
    log::clear();
    Settings::parse("{\n  \"a\": 1,\n  oops\n}", "settings.json");
    EXPECT_TRUE(log::contains("line 3")) << log::lines()[0];
}

TEST_F(SettingsTest, BadValuesAreReportedByKeyAndKeepTheirDefaults) {
    // message is searched for inside the logged line, so a case may give only the part that
    // matters to it; the first case spells out the whole line.
    struct Case {
        const char* json;
        const char* message;
    };
    // Each text holds one mistake: wrong type, below or above the range, a fraction, a number too
    // big for a 32-bit int, an unknown word, a section that is not an object, or an unknown key.
    // Values are not converted, so "5" in quotes is no number and "yes" is no boolean.
    const Case cases[] = {
        {R"({"adNetwork": {"latencyFrames": "ten"}})",
         R"(settings.json: "adNetwork.latencyFrames" should be a whole number of at least 0; using the default 30)"},
        {R"({"adNetwork": {"latencyFrames": -1}})", R"("adNetwork.latencyFrames" should be a whole number of at least 0)"},
        {R"({"adNetwork": {"latencyFrames": 1.5}})", R"("adNetwork.latencyFrames" should be a whole number)"},
        {R"({"adNetwork": {"latencyFrames": 99999999999}})", R"("adNetwork.latencyFrames" should be a whole number)"},
        {R"({"adNetwork": {"fill": "yes"}})", R"("adNetwork.fill" should be true or false; using the default true)"},
        {R"({"adManager": {"bannerPosition": 7}})", R"("adManager.bannerPosition" should be a whole number from 0 to 6)"},
        {R"({"adManager": {"androidBannerAdUnitId": 12}})", R"("adManager.androidBannerAdUnitId" should be a string)"},
        {R"({"adManager": {"consentDebugDeviceIds": ["a", 2]}})", R"("adManager.consentDebugDeviceIds" should be a list of strings)"},
        {R"({"adManager": {"appOpenCooldownSeconds": "5"}})", R"("adManager.appOpenCooldownSeconds" should be a number)"},
        {R"({"network": {"reachability": "wifi"}})",
         R"("network.reachability" should be one of "none" "carrier" "local"; using the default "local")"},
        {R"({"consent": []})", R"("consent" should be an object; its defaults are used)"},
        {R"({"adNetwork": {"latency": 5}})", R"("adNetwork.latency" is not a setting; ignored)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        log::clear();
        Settings s = Settings::parse(std::string(c.json), "settings.json");
        // ASSERT rather than EXPECT, because the next line indexes the first entry and must not
        // run on an empty log.
        ASSERT_EQ(log::lines().size(), 1u);
        EXPECT_NE(log::lines()[0].find(c.message), std::string::npos) << log::lines()[0];
        const Settings defaults;
        EXPECT_EQ(s.adNetwork.latencyFrames, defaults.adNetwork.latencyFrames);
        EXPECT_EQ(s.adManager.bannerPosition, defaults.adManager.bannerPosition);
        EXPECT_EQ(s.network.reachability, defaults.network.reachability);
    }
    // One bad key leaves its neighbours working.
    log::clear();
    // 0 is not taken as false, so fill is reported and stays true, while the 4 beside it is
    // applied.
    Settings s = Settings::parse(R"({"adNetwork": {"fill": 0, "latencyFrames": 4}})", "settings.json");
    EXPECT_EQ(s.adNetwork.latencyFrames, 4);
    EXPECT_TRUE(s.adNetwork.fill);
    EXPECT_EQ(log::lines().size(), 1u);
}

}  // namespace
}  // namespace vr
