// The Java bridges on a real JVM, pointed at test classes: one that records
// every call, one without the methods, one whose methods throw.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "Native/AdPivot.h"
#include "Native/Adfurikun.h"
#include "Native/AppShare.h"
#include "Native/GoogleAnalytics.h"
#include "Native/JavaClasses.h"
#include "Native/LobiInterface.h"
#include "Native/LocalNotification.h"
#include "Native/OpenUrl.h"
#include "Native/Unity.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/net/http_client.h"
#include "engine/scene/director.h"
#include "jvm_test.h"
#include "loopback_server.h"

namespace {

// Slash-separated, the form in which JNI looks up classes. kMissing stands for no class at all,
// kEmpty for a class that lacks the methods.
const char* const kRecorder = "jp/purumabecchi/test/Recorder";
const char* const kEmpty = "jp/purumabecchi/test/Empty";
const char* const kThrower = "jp/purumabecchi/test/Thrower";
const char* const kMissing = "jp/purumabecchi/test/Missing";

// Both settings have to move together, or callEveryBridge() would split its calls between two
// classes.
void pointBridgesAt(const std::string& classPath) {
    javaclasses::setHostActivity(classPath);
    javaclasses::setAdPivot(classPath);
}

// What the recorder saw since the last call, one line per call.
std::string takeCalls() {
    // Asks kRecorder by name, so it works while the bridges point elsewhere. A failed call gives a
    // text that equals no expected value, because an empty string would read as "nothing was
    // called".
    return engine::jni::callStaticString(kRecorder, "takeCalls", "()Ljava/lang/String;")
        .value_or("(takeCalls failed)");
}

// Sets what the recorder's getters return from now on. The ASSERT ends only this helper: after a
// failure the calling test runs on, already marked as failed.
void setResults(bool unity, bool adfurikun, int api, const std::string& version, const std::string& id) {
    ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, "setResults",
                                            "(ZZILjava/lang/String;Ljava/lang/String;)V",
                                            {unity, adfurikun, int32_t(api), version, id}));
}

// Every bridge once, each getter's result kept.
struct Results {
    // Start values that no failed getter gives (those are false, 0 and empty), so a result that
    // was never written shows up in the failure tests.
    bool adfurikunReady = true, unityReady = true;
    int apiLevel = -1;
    std::string version = "x", uniqueId = "x";
};

// The tests for missing classes, Java exceptions and local references all go through here, so a
// new bridge comes under them only once it is added to this list.
Results callEveryBridge() {
    Results r;
    Adfurikun::loadInterstitial();
    r.adfurikunReady = Adfurikun::canShowVideo();
    Adfurikun::showRewardedVideo();
    r.unityReady = Ads::Unity::canShowVideo();
    Ads::Unity::showRewardedVideo();
    // Share types 0 and 2 are inside their tables. A type outside would send nothing and leave the
    // bridge untried.
    ext::AppShare::showShareDialog("share", 0);
    ext::AppShare::showShareCharaDialog("chara", 2, "/tmp/girl.png");
    ext::GoogleAnalytics::trackView("view");
    ext::GoogleAnalytics::trackEvent("c", "a", "l", 1);
    LobiInterface::presentRanking();
    LobiInterface::sendRanking();
    LobiInterface::sendReincarnationRanking();
    LocalNotification::show("message", 60, 1);
    LocalNotification::cancel(1);
    OpenUrl::show("https://example.com/");
    r.apiLevel = OpenUrl::getApiLevel();
    r.version = AdPivot::getVersionNo();
    r.uniqueId = AdPivot::getUniqueId();
    return r;
}

// Every test gets its own save directory and a recorder with nothing recorded, whose getters give
// false, 0 and empty strings.
class BridgeTest : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        jvmtest::JvmTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char dir[] = "/tmp/jni-bridges-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        saveDir_ = dir;
        // The store is a singleton and may still hold an earlier test's values. Dropping it here
        // lets the next getInstance() build it anew, after the path has been changed.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(saveDir_);
        // The class names are global, and tests that point them at another class do not put them
        // back, so each test has to start by doing it.
        pointBridgesAt(kRecorder);
        setResults(false, false, 0, "", "");
        // An earlier test may have left calls unread, as the one with many rounds does. They would
        // turn up in this test's first check.
        takeCalls();
    }
    void TearDown() override {
        // The store goes before the directory it was pointed at is deleted.
        engine::UserDefault::destroyInstance();
        std::string cmd = "rm -rf '" + saveDir_ + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        jvmtest::JvmTest::TearDown();
    }
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

    std::string saveDir_;
};

// One bridge call and the exact text the recorder must give for it. The name serves only to mark a
// failure.
struct CallCase {
    const char* name;
    std::function<void()> call;
    const char* expected;
};

TEST_F(BridgeTest, EachBridgeCallsItsMethodWithItsArguments) {
    // Goes out as -3 in the reincarnation case below. Widened without its sign, the same 32 bits
    // would give 4294967293.
    store()->setIntegerForKey("reincarnation", -3);
    const CallCase cases[] = {
        {"loadInterstitial", [] { Adfurikun::loadInterstitial(); }, "loadIntersAd()"},
        {"adfurikunVideo", [] { Adfurikun::showRewardedVideo(); }, "showRewardedVideoAdfurikun()"},
        {"unityVideo", [] { Ads::Unity::showRewardedVideo(); }, "showRewardedVideo()"},
        {"shareTwitter", [] { ext::AppShare::showShareDialog("a\nb", 0); },
         "showShareDialogJava(\"a\\u000ab\", \"twitter.android\")"},
        {"shareFacebook", [] { ext::AppShare::showShareDialog("t", 1); },
         "showShareDialogJava(\"t\", \"facebook.katana\")"},
        {"shareCharaTwitter", [] { ext::AppShare::showShareCharaDialog("t", 0, "/p/a.png"); },
         "showShareCharaDialogJava(\"t\", \"twitter.android\", \"/p/a.png\")"},
        {"shareCharaFacebook", [] { ext::AppShare::showShareCharaDialog("t", 1, "p"); },
         "showShareCharaDialogJava(\"t\", \"facebook.katana\", \"p\")"},
        {"shareCharaLine", [] { ext::AppShare::showShareCharaDialog("t", 2, "p"); },
         "showShareCharaDialogJava(\"t\", \"line.android\", \"p\")"},
        {"trackView", [] { ext::GoogleAnalytics::trackView("プレイ中"); },
         "trackView(\"\\u30d7\\u30ec\\u30a4\\u4e2d\")"},
        {"presentRanking", [] { LobiInterface::presentRanking(); }, "presentRanking()"},
        {"reincarnationWidensWithSign", [] { LobiInterface::sendReincarnationRanking(); },
         "sendReincarnationRanking(\"reincarnation\", -3)"},
        {"notification", [] { LocalNotification::show("今日も", 81000, 555); },
         "showLocalNotification(\"\\u4eca\\u65e5\\u3082\", 81000, 555)"},
        {"cancel", [] { LocalNotification::cancel(12); }, "cancelLocalNotification(12)"},
        {"openUrl", [] { OpenUrl::show("https://example.com/?a=1&b=2"); },
         "showOpenUrl(\"https://example.com/?a=1&b=2\")"},
    };
    for (const auto& c : cases) {
        c.call();
        // The record is emptied after each case, so a bridge that made a second call would show an
        // extra line here and fail.
        EXPECT_EQ(takeCalls(), c.expected) << c.name;
    }
}

// showShareDialog knows 0 and 1, showShareCharaDialog 0 to 2. Tried are the first value past each
// end and one below zero, and each refusal logs one line.
TEST_F(BridgeTest, ShareTypesOutsideTheTableSendNothing) {
    engine::LogCapture log;
    ext::AppShare::showShareDialog("t", 2);
    ext::AppShare::showShareDialog("t", -1);
    ext::AppShare::showShareCharaDialog("t", 3, "p");
    EXPECT_EQ(takeCalls(), "");
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(BridgeTest, TrackEventSendsTheSameThreeStringsWhateverTheInt) {
    // The int stays on the native side: even its extremes change nothing in what Java receives.
    for (int value : {0, 1, -1, INT_MAX, INT_MIN}) {
        ext::GoogleAnalytics::trackEvent("カテゴリ", "act", "lab", value);
        EXPECT_EQ(takeCalls(), "trackEvent(\"\\u30ab\\u30c6\\u30b4\\u30ea\", \"act\", \"lab\")") << value;
    }
}

TEST_F(BridgeTest, GettersGiveTheJavaResults) {
    // The two ready flags differ here and are swapped below, so a getter wired to the other one's
    // method would fail.
    setResults(true, false, 28, "1.2.3", "id-42");
    EXPECT_TRUE(Ads::Unity::canShowVideo());
    EXPECT_FALSE(Adfurikun::canShowVideo());
    EXPECT_EQ(OpenUrl::getApiLevel(), 28);
    EXPECT_EQ(AdPivot::getVersionNo(), "1.2.3");
    EXPECT_EQ(AdPivot::getUniqueId(), "id-42");
    EXPECT_EQ(takeCalls(),
              "showCanShowVideo()\nshowCanShowVideoAdfurikun()\ngetApiLevel()\ngetVersionNo()\n"
              "getUniqueId()");
    setResults(false, true, 0, "", "");
    engine::LogCapture log;
    EXPECT_FALSE(Ads::Unity::canShowVideo());
    EXPECT_TRUE(Adfurikun::canShowVideo());
    // Both getters log the same words, so only the order of the values, 0 and then 1, tells them
    // apart.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"********showCanShowVideoJni [0] ********",
                                                     "********showCanShowVideoJni [1] ********"}));
}

TEST_F(BridgeTest, FourByteCharactersSurviveBothWays) {
    // 😀𠮷, 葛 with the variation selector U+E0100, U+10FFFD: lead bytes F0,
    // F3 and F4.
    const std::string text = "\xF0\x9F\x98\x80\xF0\xA0\xAE\xB7ok\xE8\x91\x9B\xF3\xA0\x84\x80\xF4\x8F\xBF\xBD";
    // JNI's modified UTF-8 has no four-byte form, so such characters must cross as UTF-16 pairs.
    // For U+1F600, less 0x10000 leaves 0xF600: the upper bits 0x3D give d83d, the lower 0x200 give
    // de00, as the expected text shows.
    LocalNotification::show(text, 1, 2);
    EXPECT_EQ(
        takeCalls(),
        "showLocalNotification(\"\\ud83d\\ude00\\ud842\\udfb7ok\\u845b\\udb40\\udd00\\udbff\\udffd\", 1, "
        "2)");
    // The explicit length 3 keeps the zero byte, where a plain literal would end after the a.
    // Modified UTF-8 writes that byte as C0 80, and it must come back as a single zero.
    setResults(false, false, 0, text, std::string("a\0b", 3));
    EXPECT_EQ(AdPivot::getVersionNo(), text);
    EXPECT_EQ(AdPivot::getUniqueId(), std::string("a\0b", 3));
}

// The install's texts from Java reach the ad server as they were, whatever
// they hold: escaped in the address, decoded by the server.
TEST_F(BridgeTest, TheAdRequestCarriesTheJavaTextsToTheServer) {
    // A proxy named in one of these variables could draw the request away from the loopback
    // server.
    for (const char* v : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(v);
    test_support::LoopbackServer server(
        [](const std::string&) {
            // HTTP status 200 with a status of 401 in the body: the callback has to report the one
            // in the body.
            return test_support::LoopbackServer::Reply{200, R"({"status":401})"};
        },
        "application/json");
    // Sent raw, the & would start a second platform_id, the # would cut off the rest and the +
    // could be read as a space. The id adds %41, which has to travel as %2541 or it would arrive
    // as A.
    const std::string version = "1.0+beta #2&platform_id=9";
    const std::string id = "a b/c?d=é葛\xF3\xA0\x84\x80%41";
    setResults(false, false, 0, version, id);
    AdPivot::setServer(server.host(), "pw");
    // Static, so a late answer still has a valid place to write after the wait has given up and
    // the test has returned. The initialiser runs only once, so the assignment after it resets the
    // value when the test is repeated.
    static int status = 0;
    status = 0;
    AdPivot::loadAdPivot([](int s) { status = s; });
    // Zero means no answer yet. Frames are stepped by hand while waiting, and 500 sleeps of 5 ms
    // end the wait after roughly 2.5 seconds if nothing comes.
    for (int i = 0; i < 500 && status == 0; ++i) {
        engine::Director::getInstance()->step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(status, 401);
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(server.heads().size(), 1u);
    // rfind with position 0 can match only at the start, so a result of 0 means the head begins
    // with this text.
    EXPECT_EQ(server.heads()[0].rfind(
                  "GET /adPivot/Applications/getInfo?unique_id=a%20b%2Fc%3Fd%3D%C3%A9%E8%91%9B"
                  "%F3%A0%84%80%2541&platform_id=2&version_no=1.0%2Bbeta%20%232%26platform_id%3D9"
                  " HTTP/1.1\r\n",
                  0),
              0u)
        << server.heads()[0];
    const httplib::Params query = server.queries()[0];
    // Three and not four: the & inside the version did not split it into another parameter.
    EXPECT_EQ(query.size(), 3u);
    EXPECT_EQ(query.find("unique_id")->second, id);
    EXPECT_EQ(query.find("platform_id")->second, "2");
    EXPECT_EQ(query.find("version_no")->second, version);
    // The client and the server setting are global, so both are put back before the local server
    // goes away. The getter calls made for the request are dropped as well.
    engine::HttpClient::destroyInstance();
    AdPivot::resetServer();
    takeCalls();
}

TEST_F(BridgeTest, InvalidUtf8ArrivesAsReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The text ends in the first two bytes of a three-byte character, which arrive as one
    // replacement and not two.
    OpenUrl::show(
        "a\xFF"
        "b\xE3\x81");
    EXPECT_EQ(takeCalls(), "showOpenUrl(\"a\\ufffdb\\ufffd\")");
}

// Both values are stored as text, as the sender reads them. A null in taps means an absent key as
// well.
struct RankingCase {
    const char* fecundity;  // null: key absent
    const char* taps;
    const char* expected;
};

TEST_F(BridgeTest, RankingValues) {
    // The rate goes out times ten without its fraction: 12.34 gives 123 and 1234.5 gives 12345.
    // 1.7e308 times ten overflows a double and still ranks at the top, while a stored "inf" ranks
    // as 0. The count 4294967297 would be 1 if cut to 32 bits, "12abc" reads as 12, and a negative
    // count is held at the lowest int64_t, not at 0.
    const RankingCase cases[] = {
        {nullptr, nullptr, "sendRanking(\"fecundity\", \"door_tap\", 0, 0)"},
        {"0.0", "0", "sendRanking(\"fecundity\", \"door_tap\", 0, 0)"},
        {"12.34", "7", "sendRanking(\"fecundity\", \"door_tap\", 123, 7)"},
        // A damaged negative rate ranks as none.
        {"-12.39", "0", "sendRanking(\"fecundity\", \"door_tap\", 0, 0)"},
        {"1234.500000", "4294967297", "sendRanking(\"fecundity\", \"door_tap\", 12345, 4294967297)"},
        {"1e300", "99999999999999999999",
         "sendRanking(\"fecundity\", \"door_tap\", 9223372036854775807, 9223372036854775807)"},
        {"1.7e308", "12abc", "sendRanking(\"fecundity\", \"door_tap\", 9223372036854775807, 12)"},
        {"-1e300", "-99999999999999999999",
         "sendRanking(\"fecundity\", \"door_tap\", 0, -9223372036854775808)"},
        {"nan", "x", "sendRanking(\"fecundity\", \"door_tap\", 0, 0)"},
        {"inf", "0", "sendRanking(\"fecundity\", \"door_tap\", 0, 0)"},
    };
    for (const auto& c : cases) {
        // The store lives through the whole loop, so null has to delete the key, or a value from a
        // case before it would stay.
        if (c.fecundity)
            store()->setStringForKey("fecundity", c.fecundity);
        else
            store()->deleteValueForKey("fecundity");
        if (c.taps)
            store()->setStringForKey("tap_count", c.taps);
        else
            store()->deleteValueForKey("tap_count");
        LobiInterface::sendRanking();
        EXPECT_EQ(takeCalls(), c.expected) << (c.fecundity ? c.fecundity : "(absent)");
    }
}

TEST_F(BridgeTest, SendRankingLogsAroundTheLookUp) {
    engine::LogCapture log;
    LobiInterface::sendRanking();
    // The second line follows a look-up that worked, the third the call itself, so the log shows
    // how far a failed ranking got.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"LobiSDK:LobiInterface::sendRanking",
                                        "LobiSDK:getJNIStaticMethodInfo", "LobiSDK:CallStaticVoidMethod"}));
    log.clear();
    pointBridgesAt(kEmpty);
    LobiInterface::sendRanking();
    // The opening line and at least one more for the failed look-up, whose wording is left open.
    // It is fatal because front() needs a line to read.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().front(), "LobiSDK:LobiInterface::sendRanking");
    EXPECT_FALSE(log.contains("LobiSDK:getJNIStaticMethodInfo"));
}

// No class, or a class without the methods: nothing runs, the getters give
// their failure values, every look-up is logged and no exception is left.
class NoJavaSide : public BridgeTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NoJavaSide, NothingIsCalledAndGettersFail) {
    pointBridgesAt(GetParam());
    engine::LogCapture log;
    Results r = callEveryBridge();
    EXPECT_FALSE(r.adfurikunReady);
    EXPECT_FALSE(r.unityReady);
    EXPECT_EQ(r.apiLevel, 0);
    EXPECT_EQ(r.version, "");
    EXPECT_EQ(r.uniqueId, "");
    EXPECT_TRUE(log.contains("not found"));
    EXPECT_TRUE(log.contains("********showCanShowVideoJni [0] ********"));
    // SetUp had pointed the bridges at the recorder, so an empty record shows that no bridge went
    // on using the class it was given before.
    EXPECT_EQ(takeCalls(), "");
}

// Named by the class's own name: "Missing", "Empty".
INSTANTIATE_TEST_SUITE_P(Classes, NoJavaSide, ::testing::Values(kMissing, kEmpty), [](const auto& info) {
    // Test names may hold only letters, digits and underscores, so the slashes have to go:
    // jp/purumabecchi/test/Empty becomes Empty.
    const std::string path = info.param;
    return path.substr(path.rfind('/') + 1);
});

TEST_F(BridgeTest, JavaExceptionsAreLoggedClearedAndGiveFailureValues) {
    pointBridgesAt(kThrower);
    engine::LogCapture log;
    Results r = callEveryBridge();
    EXPECT_FALSE(r.adfurikunReady);
    EXPECT_FALSE(r.unityReady);
    EXPECT_EQ(r.apiLevel, 0);
    EXPECT_EQ(r.version, "");
    EXPECT_EQ(r.uniqueId, "");
    EXPECT_TRUE(log.contains("java.lang.IllegalStateException: boom showLocalNotification"));
    // getUniqueId is the last call of the round. Its message shows that the exceptions before it
    // were cleared, as a pending one would have blocked the later calls.
    EXPECT_TRUE(log.contains("boom getUniqueId"));
}

// JNI grants room for 16 local references by default, so with 40 rounds even one kept per round
// goes past it.
TEST_F(BridgeTest, ManyCallsKeepNoLocalReferences) {
    // -Xcheck:jni warns (and TearDown fails) once a thread holds more local
    // references than its capacity; the main thread never frees them itself.
    for (int i = 0; i < 40; ++i) callEveryBridge();
    // The failure paths hold references of their own: here the thrown exception, and with kEmpty a
    // class that was found without its method.
    pointBridgesAt(kThrower);
    for (int i = 0; i < 10; ++i) callEveryBridge();
    pointBridgesAt(kEmpty);
    for (int i = 0; i < 10; ++i) callEveryBridge();
}

TEST_F(BridgeTest, ANativeThreadIsAttachedForTheCallAndDetachedAtItsEnd) {
    std::thread worker([] { LocalNotification::cancel(5); });
    // The thread's own clean-up has run by the time join() returns, so the count of live threads
    // below cannot catch it halfway.
    worker.join();
    EXPECT_EQ(takeCalls(), "cancelLocalNotification(5)");
    // The result is an optional, and an empty one does not equal 0, so a failed query fails the
    // test too.
    EXPECT_EQ(engine::jni::callStaticInt(kRecorder, "liveThreadsNamed", "(Ljava/lang/String;)I", {"native"}),
              0);
}

TEST_F(BridgeTest, ArgumentsThatDoNotFitTheSignatureCallNothing) {
    engine::LogCapture log;
    // Raw JNI does not check arguments against the signature, and a string in the place of an int
    // would be undefined behaviour, so the helper has to refuse before it calls.
    EXPECT_FALSE(engine::jni::callStaticVoid(kRecorder, "cancelLocalNotification", "(I)V", {"x"}));
    EXPECT_FALSE(
        engine::jni::callStaticVoid(kRecorder, "cancelLocalNotification", "(I)V", {int32_t(1), int32_t(2)}));
    // Here the argument fits and the return type does not: an int is asked of a method whose
    // signature ends in V.
    EXPECT_FALSE(
        engine::jni::callStaticInt(kRecorder, "cancelLocalNotification", "(I)V", {int32_t(1)}).has_value());
    EXPECT_EQ(takeCalls(), "");
    EXPECT_EQ(log.lines().size(), 3u);
}

}  // namespace

// Takes the place of gtest's own main, because the JVM needs the class path of the Java test
// classes.
int main(int argc, char** argv) { return jvmtest::runAll(argc, argv, TEST_JAVA_CLASSPATH); }
