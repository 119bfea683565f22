// The game's shared library loaded the way the app's activity loads it: a
// Java class calls System.load on it and then calls the host activity's two
// natives, which must reach the game thread once each. Each test runs in its
// own process (one JVM, one load).
#include <string>
#include <vector>

#include "Native/JavaClasses.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/notification_center.h"
#include "jvm_test.h"

namespace {

const char* const kLoader = "jp/purumabecchi/test/LibraryLoader";

int countLines(const engine::LogCapture& log, const std::string& fragment) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

class SharedLibrary : public jvmtest::NativePostsTest {
protected:
    static bool load() {
        return engine::jni::callStaticVoid(kLoader, "load", "(Ljava/lang/String;)V", {GAME_SHARED_LIBRARY});
    }
    static bool callBoth(const char* how) { return engine::jni::callStaticVoid(kLoader, how, "()V"); }

    const std::vector<std::string> both = {"startShareBoost", "sim_main_menu_prepare_Ad"};
};

TEST_F(SharedLibrary, TheLoadHookRegistersTheNativesOnTheHostActivity) {
    jvmtest::RunningGame game;
    engine::LogCapture log;
    ASSERT_TRUE(load());
    EXPECT_EQ(countLines(log, "not registered"), 0);
    EXPECT_EQ(countLines(log, "not found"), 0);

    ASSERT_TRUE(callBoth("callBothFromThread"));
    EXPECT_TRUE(posts.empty());  // queued to the game thread
    director()->step(1.f / 60);
    EXPECT_EQ(posts, both);
    EXPECT_EQ(onGameThread, (std::vector<bool>{true, true}));
    director()->step(1.f / 60);
    EXPECT_EQ(posts.size(), 2u);

    // Called on the game thread they post at once.
    ASSERT_TRUE(callBoth("callBoth"));
    EXPECT_EQ(posts.size(), 4u);
    EXPECT_EQ(countLines(log, "シェアポップアップ閉じてアプリ画面に戻ってきた"), 2);
    EXPECT_EQ(countLines(log, "ビデオ見てアプリ画面に戻ってきた"), 2);
}

TEST_F(SharedLibrary, WithoutTheHostClassTheLoadSucceedsAndTheExportedNamesBind) {
    jvmtest::RunningGame game;
    javaclasses::setHostActivity("jp/purumabecchi/test/Missing");
    engine::LogCapture log;
    ASSERT_TRUE(load());
    EXPECT_EQ(countLines(log, "JNI_OnLoad: natives not registered on jp/purumabecchi/test/Missing"), 1);

    // Nothing was registered on the activity: the JVM finds the natives by
    // their JNI names in the loaded library.
    ASSERT_TRUE(callBoth("callBothFromThread"));
    director()->step(1.f / 60);
    EXPECT_EQ(posts, both);
    EXPECT_EQ(onGameThread, (std::vector<bool>{true, true}));
}

TEST_F(SharedLibrary, BeforeTheGameRunsACallIsQueuedForItsFirstFrame) {
    engine::LogCapture log;
    ASSERT_TRUE(load());
    ASSERT_TRUE(callBoth("callBoth"));
    ASSERT_TRUE(callBoth("callBothFromThread"));
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(countLines(log, "the game is not running yet"), 4);
    director()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad",
                                               "startShareBoost", "sim_main_menu_prepare_Ad"}));
    EXPECT_EQ(onGameThread, (std::vector<bool>(4, true)));
}

}  // namespace

int main(int argc, char** argv) { return jvmtest::runAll(argc, argv, LIBRARY_TEST_CLASSPATH); }
