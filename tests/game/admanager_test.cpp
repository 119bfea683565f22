// The ad dispatcher: which bridge each plan reaches. Without a Java VM every
// bridge call logs the method it looked for, which is what is counted here.
#include "Native/AdManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Native/AdPivot.h"
#include "Native/Json.h"
#include "Native/NendInterstitialModule.h"
#include "engine/base/log.h"

namespace {

// Counts the captured lines that hold the method name between "." and "(". The two delimiters make
// the match exact: asking for showCanShowVideo doesn't count a line about
// showCanShowVideoAdfurikun.
int calls(const engine::LogCapture& log, const std::string& method) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.find("." + method + "(") != std::string::npos) ++n;
    return n;
}
// Counts lines that start with "jni:", whatever the method; rfind with position 0 is a prefix
// test. Set beside calls(), an equal count shows that no other Java method was tried.
int jniLines(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& l : log.lines())
        if (l.rfind("jni:", 0) == 0) ++n;
    return n;
}

// A plan as a stored reply would leave it.
void plan(const std::string& types) {
    AdPivot::clearPlan();
    std::string err;
    // The types text brings its own leading comma, so an empty one still gives valid JSON:
    // {"status":200}.
    const Json reply = Json::parse("{\"status\":200" + types + "}", err);
    // A failed ASSERT returns from this helper only; the calling test goes on, with the plan
    // cleared.
    ASSERT_EQ(err, "");
    AdPivot::setJsonData(reply);
}
// Builds one plan entry to splice in after the status. slots("3", {5, 1}) gives ,"3":[...] with
// two objects, ids "5" and "1", each with frequency "10"; an empty list gives ,"3":[].
std::string slots(const std::string& type, const std::vector<int>& networks) {
    std::string out = ",\"" + type + "\":[";
    for (size_t i = 0; i < networks.size(); ++i)
        out += (i ? "," : "") + std::string("{\"ad_network_id\":\"") + std::to_string(networks[i]) +
               "\",\"frequency\":\"10\"}";
    return out + "]";
}

// The plan and the Nend module's counts are static and outlive a test, so both are reset before
// and after each one.
class AdManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AdPivot::clearPlan();
        NendInterstitialModule::resetForTesting();
    }
    void TearDown() override {
        AdPivot::clearPlan();
        NendInterstitialModule::resetForTesting();
    }
};

TEST_F(AdManagerTest, EveryInterstitialSlotGoesToItsNetwork) {
    struct Case {
        std::string name;
        std::vector<int> networks;
        int nend;
        int adfurikun;
    };
    // Each slot counts on its own: {5, 1, 7} creates one Nend interstitial, makes one Adfurikun
    // call and does nothing for 7.
    const std::vector<Case> cases = {
        {"Nend, Adfurikun, none", {5, 1, 7}, 1, 1},
        {"two Adfurikun slots", {1, 1}, 0, 2},
        {"no network", {0, 7, 8}, 0, 0},
        {"unknown ids fall to Adfurikun", {3, -99, 42}, 0, 3},
        {"empty list", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan(slots("3", c.networks));
        // SetUp runs once per test, not per case, so without this the created count would carry
        // over from the case before.
        NendInterstitialModule::resetForTesting();
        engine::LogCapture log;
        Ads::AdManager::loadInterstitialAd();
        EXPECT_EQ(NendInterstitialModule::createdCount(), c.nend);
        EXPECT_EQ(calls(log, "loadIntersAd"), c.adfurikun);
        EXPECT_EQ(jniLines(log), c.adfurikun);
    }
    // No plan: no slot, nothing loaded.
    AdPivot::clearPlan();
    engine::LogCapture log;
    Ads::AdManager::loadInterstitialAd();
    EXPECT_EQ(calls(log, "loadIntersAd"), 0);
    EXPECT_EQ(NendInterstitialModule::createdCount(), 0);
}

TEST_F(AdManagerTest, TheVideoGoesToAdfurikunUnityOrNowhere) {
    struct Case {
        std::string name;
        std::string types;
        const char* ready;  // method asked, or null for no Java call at all
        const char* show;
    };
    // Unlike interstitials, only the first slot decides: {0, 1} reaches no bridge although 1 alone
    // would reach Adfurikun.
    const std::vector<Case> cases = {
        {"no plan", "", "showCanShowVideo", "showRewardedVideo"},
        {"no type 5", slots("3", {1}), "showCanShowVideo", "showRewardedVideo"},
        {"Adfurikun", slots("5", {1}), "showCanShowVideoAdfurikun", "showRewardedVideoAdfurikun"},
        {"Nend id", slots("5", {5}), "showCanShowVideo", "showRewardedVideo"},
        {"network 7", slots("5", {7}), "showCanShowVideo", "showRewardedVideo"},
        {"network 8", slots("5", {8}), "showCanShowVideo", "showRewardedVideo"},
        {"none", slots("5", {0, 1}), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan(c.types);
        engine::LogCapture log;
        EXPECT_FALSE(Ads::AdManager::canShowVideoAd());  // no Java side: never ready
        EXPECT_EQ(log.contains("AdManager::canShowVideoAd"), true);
        if (c.ready) {
            EXPECT_EQ(calls(log, c.ready), 1);
            EXPECT_EQ(jniLines(log), 1);
        } else {
            EXPECT_EQ(jniLines(log), 0);
        }
        // Drops the lines of the readiness question, so that the counts below cover showVideoAd
        // alone.
        log.clear();
        Ads::AdManager::showVideoAd();
        EXPECT_EQ(log.contains("AdManager::showVideoAd"), true);
        if (c.show) {
            EXPECT_EQ(calls(log, c.show), 1);
            EXPECT_EQ(jniLines(log), 1);
        } else {
            EXPECT_EQ(jniLines(log), 0);
        }
    }
    engine::LogCapture log;
    Ads::AdManager::loadVideoAd();
    // Comparing the whole log also rules out a bridge call. The plan is still that of the last
    // case, {0, 1}.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"AdManager::loadVideoAd"});
}

TEST_F(AdManagerTest, NendAccountIsASettingAndTheKeyIsNeverLogged) {
    ::unsetenv("NEND_API_KEY");
    ::unsetenv("NEND_SPOT_ID");
    EXPECT_EQ(Ads::AdManager::nendApiKey(), Ads::AdManager::kDefaultNendApiKey);
    EXPECT_EQ(Ads::AdManager::nendSpotId(), Ads::AdManager::kDefaultNendSpotId);
    ::setenv("NEND_API_KEY", "ffffffffffffffffffffffffffffffffffffffff", 1);
    ::setenv("NEND_SPOT_ID", "123456", 1);
    plan(slots("3", {5}));
    engine::LogCapture log;
    Ads::AdManager::loadInterstitialAd();
    EXPECT_EQ(NendInterstitialModule::createdCount(), 1);
    EXPECT_EQ(NendInterstitialModule::lastSpotId(), "123456");
    // Finding the spot id proves that the account set-up was logged at all, without which the next
    // check would pass on an empty log.
    EXPECT_TRUE(log.contains("123456"));
    // Eight characters of the key are enough to fail, so a shortened key is caught too.
    EXPECT_FALSE(log.contains("ffffffff"));
    ::unsetenv("NEND_API_KEY");
    ::unsetenv("NEND_SPOT_ID");
}

}  // namespace
