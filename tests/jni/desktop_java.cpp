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
#include "engine/base/file_utils.h"
#include "engine/base/user_default.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "jvm_test.h"

namespace {

// Drives the C++ bridges into a live Java VM and checks the trace line that the Java side prints
// for a call, the values its getters return and the posts that come back. main makes a fresh
// directory, stores its path here and starts the VM with that path and two settings as system
// properties. The fixture points the engine's saved data at the same directory, and the captures
// keep their files there too, so nothing here may run before the path is set. Tests redirect a
// descriptor, call bridges, then compare the text read back.
std::string g_saveDir;

// Sends file descriptor 1 (C stdio and Java alike), or another, to a file while alive.
class StdoutCapture {
public:
    explicit StdoutCapture(int target = 1) : target_(target) {
        // Text still buffered from before would otherwise be flushed into the file later and show
        // up as captured output.
        std::fflush(nullptr);
        saved_ = dup(target_);
        path_ = g_saveDir + "/fd" + std::to_string(target_) + ".txt";
        // The name depends on the descriptor alone, so truncation clears what an earlier capture
        // left. Two captures alive together need different targets.
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, target_);
        close(fd);
    }
    // Safe to call twice: the first call restores the descriptor and sets saved_ to -1, and a
    // later one, such as the destructor's, just reads the file again.
    std::string finish() {
        if (saved_ >= 0) {
            // Must come before the dup2, or buffered output would go to the real descriptor and be
            // missing from the file.
            std::fflush(nullptr);
            dup2(saved_, target_);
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
    int target_;
    int saved_ = -1;
    std::string path_;
};

// A file that cannot be opened reads as an empty string.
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
        // Drops any store left in memory by an earlier test before the path changes, so the next
        // getInstance starts anew.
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
    // The ranking line below shows this value as 123: tenths, with the rest cut off.
    store->setStringForKey("fecundity", "12.34");
    // This is 2^32 + 1, which would arrive as 1 if any step narrowed it to 32 bits.
    store->setStringForKey("tap_count", "4294967297");
    store->setIntegerForKey("reincarnation", 2);
    StdoutCapture capture;
    std::printf("native first\n");
    LocalNotification::show("今日も一日お疲れ様でした！\nプルマベッチ達の様子を見てみましょう！", 81000, 555);
    std::printf("native between\n");
    LocalNotification::cancel(1);
    ext::GoogleAnalytics::trackView("プレイ中");
    // The quote, backslash and tab must come out escaped in the trace; the final 9 does not appear
    // in it.
    ext::GoogleAnalytics::trackEvent("tap", "a\"b", "c\\d\te", 9);
    LobiInterface::presentRanking();
    LobiInterface::sendRanking();
    LobiInterface::sendReincarnationRanking();
    // A four-byte UTF-8 character, which Java holds as a surrogate pair, so it shows that the text
    // survives the conversion.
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
    // The trace below still has two getUniqueId lines, so the equal ids come from two real calls.
    EXPECT_EQ(AdPivot::getUniqueId(), id);
    EXPECT_EQ(capture.finish(),
              "java: getApiLevel()\njava: showCanShowVideo()\njava: showCanShowVideoAdfurikun()\n"
              "java: getVersionNo()\njava: getUniqueId()\njava: getUniqueId()\n");
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(readFile(g_saveDir + "/java_unique_id"), id + "\n");
}

// A bad value is told once on standard error and read as the default.
TEST_F(DesktopJava, BadPropertyValuesAreToldAndReadAsTheDefaults) {
    auto setProperty = [](const char* name, const char* value) {
        // A failed ASSERT leaves just this lambda, and the test itself goes on.
        ASSERT_TRUE(engine::jni::callStaticString("java/lang/System", "setProperty",
                                                  "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;",
                                                  {std::string(name), std::string(value)}));
    };
    setProperty("game.apiLevel", "abc");
    setProperty("game.videoReady", "maybe");
    StdoutCapture stdoutCapture;
    // Nested on the other descriptor, with its own file fd2.txt. Both end before the checks, so
    // failure messages reach the real output.
    StdoutCapture stderrCapture(2);
    const int level = OpenUrl::getApiLevel();
    const bool unityReady = Ads::Unity::canShowVideo();
    const bool adfurikunReady = Adfurikun::canShowVideo();
    // Reads the bad value a second time: the default comes back again, but the message must not be
    // repeated.
    const int levelAgain = OpenUrl::getApiLevel();
    const std::string told = stderrCapture.finish();
    stdoutCapture.finish();
    EXPECT_EQ(level, 30);
    EXPECT_FALSE(unityReady);
    EXPECT_FALSE(adfurikunReady);
    EXPECT_EQ(levelAgain, 30);
    // The game's own log shares standard error: only the Java side's lines count.
    std::string javaLines;
    std::istringstream lines(told);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("java: ", 0) == 0) javaLines += line + "\n";
    EXPECT_EQ(javaLines,
              "java: game.apiLevel wants a whole number 1 to 2147483647, got \"abc\": 30 is used\n"
              "java: game.videoReady wants true or false, got \"maybe\": false is used\n");
    // The VM and its properties outlive this test, and the getters test expects 27 and true in
    // whatever order they run.
    setProperty("game.apiLevel", "27");
    setProperty("game.videoReady", "true");
}

TEST_F(DesktopJava, ShareAndVideoReportBackAtTheNextStep) {
    ASSERT_TRUE(registerGameNatives());
    std::vector<std::string> posts;
    auto* centre = engine::NotificationCenter::getInstance();
    // The lambdas hold a reference to the local posts, so they must be removed before this test
    // returns.
    for (const char* name : {"startShareBoost", "sim_main_menu_prepare_Ad"})
        centre->addObserver(
            this, [&posts, name](engine::RefCounted*) { posts.push_back(name); }, name);
    StdoutCapture capture;
    // The trace shows target 0 as "twitter.android", and target 2 further down as "line.android".
    ext::AppShare::showShareDialog("tagline\n #プルマ2", 0);
    Ads::Unity::showRewardedVideo();
    // The reports are queued, not posted inside the calls; the step below delivers them on this
    // thread in call order.
    EXPECT_TRUE(posts.empty());
    engine::Director::getInstance()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad"}));
    ext::AppShare::showShareCharaDialog("girl", 2, "/tmp/g.png");
    Adfurikun::showRewardedVideo();
    engine::Director::getInstance()->step(1.f / 60);
    // posts is never cleared: two from the first step and two from this one.
    EXPECT_EQ(posts.size(), 4u);
    EXPECT_EQ(capture.finish(),
              "java: showShareDialogJava(\"tagline\\n #プルマ2\", \"twitter.android\")\n"
              "java: showRewardedVideo()\n"
              "java: showShareCharaDialogJava(\"girl\", \"line.android\", \"/tmp/g.png\")\n"
              "java: showRewardedVideoAdfurikun()\n");
    centre->removeAllObservers(this);
}

}  // namespace

int main(int argc, char** argv) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char dir[] = "/tmp/jni-desktop-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    g_saveDir = dir;
    int rc = jvmtest::runAll(argc, argv, DESKTOP_JAVA_CLASSPATH,
                             {"-Dgame.saveDir=" + g_saveDir, "-Dgame.apiLevel=27", "-Dgame.videoReady=true"});
    // Runs after the tests whatever their result; if removal fails the program returns 1 instead
    // of rc.
    std::string cmd = "rm -rf '" + g_saveDir + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
    return rc;
}
