// The desktop Java side (java/) behind the bridges at their default class
// paths: one trace line per call on standard output, in order with the
// native side's own output, a unique id kept in the save directory, and the
// share and video "pop-ups" reporting back through the native methods.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Native/AdPivot.h"
#include "Native/Adfurikun.h"
#include "Native/AppShare.h"
#include "Native/GoogleAnalytics.h"
#include "Native/JavaNatives.h"
#include "Native/LobiInterface.h"
#include "Native/LocalNotification.h"
#include "Native/OpenUrl.h"
#include "Native/Unity.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/notification_center.h"
#include "engine/user_default.h"
#include "jvm_test.h"

namespace {

// Calls the bridges in a real JVM and compares everything C++ and Java wrote to descriptor 1 with
// an exact expected text. main makes a temporary directory, keeps its path in g_saveDir and passes
// the same path to Java as a system property, so the capture file and the stored id land in one
// place. SetUp points the engine's writable path there and steps the Director before a test body
// runs. A test that waits for posts must register the natives first and step the Director again.
std::string g_saveDir;

// Sends file descriptor 1 (C stdio and Java alike) to a file while alive.
class StdoutCapture {
public:
    // The flush keeps text already buffered by C stdio out of the file. saved_ holds on to the
    // real output, and once dup2 has made descriptor 1 refer to the file, fd itself is no longer
    // needed.
    StdoutCapture() {
        std::fflush(stdout);
        saved_ = dup(1);
        path_ = g_saveDir + "/stdout.txt";
        // Captures share one path, so O_TRUNC drops what an earlier test left there.
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        close(fd);
    }
    // The flush has to come before descriptor 1 is restored, or buffered native text would miss
    // the file. Setting saved_ to -1 makes a second call, such as the destructor's, skip the
    // restore and just read the file again.
    std::string finish() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            dup2(saved_, 1);
            close(saved_);
            saved_ = -1;
        }
        std::ifstream in(path_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    ~StdoutCapture() { finish(); }

private:
    int saved_ = -1;
    std::string path_;
};

// Keeps the final newline; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopJava : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        jvmtest::JvmTest::SetUp();
        // Dropped here and again in TearDown, so no store instance is carried from one test into
        // the next.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(g_saveDir);
        engine::Director::getInstance()->step(0);  // this thread is the game thread
    }
    void TearDown() override {
        engine::UserDefault::destroyInstance();
        jvmtest::JvmTest::TearDown();
    }
};

TEST_F(DesktopJava, EachCallPrintsOneLineInOrderWithTheNativeOutput) {
    auto* store = engine::UserDefault::getInstance();
    store->setStringForKey("fecundity", "12.34");
    // This is 2^32 + 1: a count cut to 32 bits would reach Java as 1. The expected line also shows
    // "12.34" arriving as 123, ten times the value without its fraction.
    store->setStringForKey("tap_count", "4294967297");
    store->setIntegerForKey("reincarnation", 2);
    StdoutCapture capture;
    // Native lines may wait in C stdio's buffer while Java writes on its own, so the expected
    // order holds only if that buffer is emptied before each Java line.
    std::printf("native first\n");
    LocalNotification::show("今日も一日お疲れ様でした！\nプルマベッチ達の様子を見てみましょう！", 81000, 555);
    std::printf("native between\n");
    LocalNotification::cancel(1);
    ext::GoogleAnalytics::trackView("プレイ中");
    // The quote, backslash and tab must come out escaped in the trace. The last argument, 9, does
    // not appear in the expected line.
    ext::GoogleAnalytics::trackEvent("tap", "a\"b", "c\\d\te", 9);
    LobiInterface::presentRanking();
    LobiInterface::sendRanking();
    LobiInterface::sendReincarnationRanking();
    // Four UTF-8 bytes for one character that Java holds as a surrogate pair; the same four bytes
    // must come back.
    OpenUrl::show("https://example.com/\xF0\x9F\x98\x80");
    Adfurikun::loadInterstitial();
    std::printf("native last\n");
    EXPECT_EQ(capture.finish(),
              "native first\n"
              "java: "
              "showLocalNotification(\"今日も一日お疲れ様でした！\\nプルマベッチ達の様子を見てみましょう！\","
              " 81000, 555)\n"
              "native between\n"
              "java: cancelLocalNotification(1)\n"
              "java: trackView(\"プレイ中\")\n"
              "java: trackEvent(\"tap\", \"a\\\"b\", \"c\\\\d\\te\")\n"
              "java: presentRanking()\n"
              "java: sendRanking(\"fecundity\", \"door_tap\", 123, 4294967297)\n"
              "java: sendReincarnationRanking(\"reincarnation\", 2)\n"
              "java: showOpenUrl(\"https://example.com/\xF0\x9F\x98\x80\")\n"
              "java: loadIntersAd()\n"
              "native last\n");
}

TEST_F(DesktopJava, GettersGiveTheHostsSettingsAndAStableUniqueId) {
    StdoutCapture capture;
    EXPECT_EQ(OpenUrl::getApiLevel(), 27);
    EXPECT_TRUE(Ads::Unity::canShowVideo());
    EXPECT_TRUE(Adfurikun::canShowVideo());
    EXPECT_EQ(AdPivot::getVersionNo(), "1.0.0");
    const std::string id = AdPivot::getUniqueId();
    // The second call must give the same id, yet it still prints its own trace line.
    EXPECT_EQ(AdPivot::getUniqueId(), id);
    EXPECT_EQ(capture.finish(),
              "java: getApiLevel()\njava: showCanShowVideo()\njava: showCanShowVideoAdfurikun()\n"
              "java: getVersionNo()\njava: getUniqueId()\njava: getUniqueId()\n");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(readFile(g_saveDir + "/java_unique_id"), id + "\n");
}

TEST_F(DesktopJava, ShareAndVideoReportBackAtTheNextStep) {
    // ASSERT returns from the test when it fails, so it stands before any observer is added.
    ASSERT_TRUE(registerGameNatives());
    std::vector<std::string> posts;
    auto* centre = engine::NotificationCenter::getInstance();
    for (const char* name : {"startShareBoost", "sim_main_menu_prepare_Ad"})
        centre->addObserver(
            this, [&posts, name](engine::RefCounted*) { posts.push_back(name); }, name);
    StdoutCapture capture;
    ext::AppShare::showShareDialog("tagline\n #プルマ2", 0);
    Ads::Unity::showRewardedVideo();
    EXPECT_TRUE(posts.empty());
    engine::Director::getInstance()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad"}));
    // Target 2 is traced as "line.android", while 0 above gave "twitter.android".
    ext::AppShare::showShareCharaDialog("girl", 2, "/tmp/g.png");
    Adfurikun::showRewardedVideo();
    engine::Director::getInstance()->step(1.f / 60);
    // posts is not cleared between the rounds: two from the first step and two from this one.
    EXPECT_EQ(posts.size(), 4u);
    EXPECT_EQ(capture.finish(),
              "java: showShareDialogJava(\"tagline\\n #プルマ2\", \"twitter.android\")\n"
              "java: showRewardedVideo()\n"
              "java: showShareCharaDialogJava(\"girl\", \"line.android\", \"/tmp/g.png\")\n"
              "java: showRewardedVideoAdfurikun()\n");
    // The observers hold a reference to the local posts, so they must be gone before it is.
    centre->removeAllObservers(this);
}

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/jni-desktop-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    g_saveDir = dir;
    int rc = jvmtest::runAll(argc, argv, DESKTOP_JAVA_CLASSPATH,
                             {"-Dgame.saveDir=" + g_saveDir, "-Dgame.apiLevel=27", "-Dgame.videoReady=true"});
    std::string cmd = "rm -rf '" + g_saveDir + "'";
    // A failed removal turns even a passing run into exit code 1.
    if (std::system(cmd.c_str()) != 0) return 1;
    return rc;
}
