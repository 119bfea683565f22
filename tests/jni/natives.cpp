// The two native methods, installed with RegisterNatives on a test class and
// called from Java: on the game thread they post at once; from another Java
// thread they are queued and post once, on the game thread, at the next step.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Native/JavaCallbacks.h"
#include "Native/JavaClasses.h"
#include "Native/JavaNatives.h"
#include "engine/base/log.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"
#include "jvm_test.h"

namespace {

// Checks the two ways a Java call reaches the game's observers: directly on the thread that steps
// the Director, or through a queue that the next step empties. The fixture names the host class, a
// test registers the natives on it, and a Java method of that class then calls back into C++. The
// base fixture records each post and whether it came on the game thread. The host class must be
// set before registerGameNatives, which looks for the class named at that moment.
const char* const kRecorder = "jp/purumabecchi/test/Recorder";

// A native that arrives before the game exists and before any frame, from
// the Java thread that goes on calling: nothing of the engine has been used
// yet in this process (ctest runs each test in its own; it also comes first
// in the file), so this call is the first to reach the Director. The game
// thread is still the one that steps.
class NativesBeforeTheFirstFrame : public jvmtest::JvmTest {
protected:
    void SetUp() override {
        jvmtest::JvmTest::SetUp();
        javaclasses::setHostActivity(kRecorder);
        auto* centre = engine::NotificationCenter::getInstance();
        for (const char* name : {"startShareBoost", "sim_main_menu_prepare_Ad"})
            centre->addObserver(
                this,
                [this, name](engine::RefCounted*) {
                    posts.push_back(name);
                    threads.push_back(std::this_thread::get_id());
                },
                name);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        jvmtest::JvmTest::TearDown();
    }

    std::vector<std::string> posts;
    std::vector<std::thread::id> threads;
};

TEST_F(NativesBeforeTheFirstFrame, CallsFromAJavaThreadWaitForTheFirstFrameInTheirOrder) {
    ASSERT_TRUE(registerGameNatives());
    engine::LogCapture log;
    ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, "fireOnWorker", "(I)V", {int32_t(0)}));
    auto* director = engine::Director::getInstance();
    if (director->getFrameCount() != 0) GTEST_SKIP() << "needs a process of its own (ctest gives it one)";
    EXPECT_TRUE(log.contains("the game is not running yet"));

    // The game comes to exist; a second call from the same Java thread
    // before the first frame waits too.
    jvmtest::RunningGame game;
    ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, "fireOnWorker", "(I)V", {int32_t(1)}));
    EXPECT_TRUE(posts.empty());

    director->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad"}));
    EXPECT_EQ(threads, std::vector<std::thread::id>(2, std::this_thread::get_id()));

    // Once frames run, the worker is still not the game thread.
    ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, "fireOnWorker", "(I)V", {int32_t(0)}));
    EXPECT_EQ(posts.size(), 2u);
    director->step(1.f / 60);
    EXPECT_EQ(posts.size(), 3u);
    EXPECT_EQ(threads.back(), std::this_thread::get_id());
}

class NativesTest : public jvmtest::NativePostsTest {
protected:
    void SetUp() override {
        jvmtest::NativePostsTest::SetUp();
        // Set again for each test because the two failure tests below name another class.
        javaclasses::setHostActivity(kRecorder);
    }

    // 0: postShareNotification, 1: postVideoNotification.
    static void fire(const char* how, int which) {
        // A failed ASSERT leaves only this helper, and the calling test goes on. The cast matches
        // the Java int in "(I)V".
        ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, how, "(I)V", {int32_t(which)}));
    }

    // Built before SetUp and destroyed after TearDown, so a game exists throughout each test body.
    jvmtest::RunningGame game;
};

// The JVM raises an exception for a class it cannot find, and TearDown fails on a pending one, so
// registration must also clear it.
TEST_F(NativesTest, RegistrationFailsCleanlyOnAMissingClass) {
    engine::LogCapture log;
    javaclasses::setHostActivity("jp/purumabecchi/test/Missing");
    EXPECT_FALSE(registerGameNatives());
    EXPECT_TRUE(log.contains("jp/purumabecchi/test/Missing"));
}

TEST_F(NativesTest, RegistrationFailsCleanlyOnAClassWithoutTheMethods) {
    engine::LogCapture log;
    javaclasses::setHostActivity("jp/purumabecchi/test/Empty");
    EXPECT_FALSE(registerGameNatives());
    EXPECT_TRUE(log.contains("RegisterNatives"));
}

TEST_F(NativesTest, OnTheGameThreadTheyPostAtOnce) {
    ASSERT_TRUE(registerGameNatives());
    engine::LogCapture log;
    fire("fireHere", 0);
    fire("fireHere", 1);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad"}));
    EXPECT_EQ(onGameThread, (std::vector<bool>{true, true}));
    // Two calls give three lines, since the share relay logs one of its own and the video relay
    // does not.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"シェアポップアップ閉じてアプリ画面に戻ってきた",
                                                     "share callback", "ビデオ見てアプリ画面に戻ってきた"}));
}

TEST_F(NativesTest, FromAJavaThreadTheyArriveOnceOnTheGameThreadAtTheNextStep) {
    ASSERT_TRUE(registerGameNatives());
    // Fired as 1 then 0, so the result shows that the queue keeps the order of the calls.
    fire("fireFromThread", 1);
    fire("fireFromThread", 0);
    EXPECT_TRUE(posts.empty());
    director()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"sim_main_menu_prepare_Ad", "startShareBoost"}));
    EXPECT_EQ(onGameThread, (std::vector<bool>{true, true}));
    director()->step(1.f / 60);
    EXPECT_EQ(posts.size(), 2u);
}

TEST_F(NativesTest, FromANativeThreadThroughJavaTheyAreQueuedToo) {
    ASSERT_TRUE(registerGameNatives());
    std::thread worker([] { engine::jni::callStaticVoid(kRecorder, "fireHere", "(I)V", {int32_t(0)}); });
    // Once join returns the call is over, so empty posts mean it was queued and not merely late.
    worker.join();
    EXPECT_TRUE(posts.empty());
    director()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost"}));
}

// Before a game runs in the process (a library loaded by a VM that has not
// started it) every call waits for the game's first frame, wherever it came from.
class NativesBeforeTheGameTest : public jvmtest::NativePostsTest {};

TEST_F(NativesBeforeTheGameTest, EveryCallIsQueuedForTheFirstFrame) {
    javaclasses::setHostActivity(kRecorder);
    ASSERT_TRUE(registerGameNatives());
    engine::LogCapture log;
    for (const char* how : {"fireHere", "fireFromThread"})
        for (int which : {0, 1})
            ASSERT_TRUE(engine::jni::callStaticVoid(kRecorder, how, "(I)V", {int32_t(which)}));
    EXPECT_TRUE(posts.empty());
    int waiting = 0;
    for (const auto& line : log.lines())
        if (line.find("the game is not running yet") != std::string::npos) ++waiting;
    EXPECT_EQ(waiting, 4);
    director()->step(1.f / 60);
    EXPECT_EQ(posts, (std::vector<std::string>{"startShareBoost", "sim_main_menu_prepare_Ad",
                                               "startShareBoost", "sim_main_menu_prepare_Ad"}));
    EXPECT_EQ(onGameThread, (std::vector<bool>(4, true)));
}

TEST(JavaCallbacks, RelaysPostWithoutAnObserverHarmlessly) {
    engine::LogCapture log;
    postShareCallBack();
    postVideoNotification();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"share callback"}));
}

}  // namespace

int main(int argc, char** argv) { return jvmtest::runAll(argc, argv, TEST_JAVA_CLASSPATH); }
