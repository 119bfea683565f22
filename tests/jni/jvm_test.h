// One Java VM per test program, started with -Xcheck:jni and its diagnostic
// output captured: a JvmTest fails when the VM printed any warning (an
// exception left pending or unchecked, too many local references, ...).
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/jni/jni.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"

// The JVM's own allocations are never freed; our leaks are still reported.
extern "C" __attribute__((visibility("default"), used)) inline const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libzip.so\n";
}

namespace jvmtest {

inline std::mutex& outputMutex() {
    static std::mutex m;
    return m;
}

inline std::string& output() {
    static std::string text;
    return text;
}

inline int captureOutput(FILE*, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return n;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    std::lock_guard<std::mutex> lock(outputMutex());
    output() += text;
    std::fputs(text.c_str(), stderr);
    return n;
}

inline std::string takeOutput() {
    std::lock_guard<std::mutex> lock(outputMutex());
    std::string text;
    text.swap(output());
    return text;
}

// Starts the VM; false (with the reason on stderr) when it cannot.
inline bool start(const std::string& classPath, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> options = {"-Xcheck:jni", "-Xss2m"};
    options.insert(options.end(), extra.begin(), extra.end());
    return engine::jni::startJavaVM(classPath, options, &captureOutput);
}

class JvmTest : public ::testing::Test {
protected:
    void SetUp() override { takeOutput(); }
    void TearDown() override {
        std::string out = takeOutput();
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << "the JVM warned:\n" << out;
        JNIEnv* env = engine::jni::getEnv();
        ASSERT_NE(env, nullptr);
        if (env->ExceptionCheck()) {
            ADD_FAILURE() << "a Java exception was left pending";
            env->ExceptionClear();
        }
    }
};

// Records the two posts that the game's natives end in, and whether each
// came on the game thread (the test's own thread, which steps the Director).
class NativePostsTest : public JvmTest {
protected:
    void SetUp() override {
        JvmTest::SetUp();
        director()->step(0);
        auto* centre = engine::NotificationCenter::getInstance();
        for (const char* name : {"startShareBoost", "sim_main_menu_prepare_Ad"}) {
            centre->addObserver(
                this,
                [this, name](engine::RefCounted*) {
                    posts.push_back(name);
                    onGameThread.push_back(director()->isGameThread());
                },
                name);
        }
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        JvmTest::TearDown();
    }
    static engine::Director* director() { return engine::Director::getInstance(); }

    std::vector<std::string> posts;
    std::vector<bool> onGameThread;
};

// Stands for the game once it has started in this process (the natives
// wait for a game before they run).
class RunningGame : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The common main: starts the VM and runs the tests.
inline int runAll(int argc, char** argv, const std::string& classPath,
                  const std::vector<std::string>& extra = {}) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    if (!start(classPath, extra)) {
        std::fprintf(stderr, "FAILED: the Java VM did not start with class path %s\n", classPath.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}

}  // namespace jvmtest
