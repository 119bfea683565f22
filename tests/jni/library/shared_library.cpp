// The game's shared library loaded the way the app's activity loads it: a
// Java class calls System.load on it and then calls the host activity's two
// natives. The library exports only its load hook and the natives, so this
// program (which starts the VM with the static engine) sees the game inside
// it only from outside: through Java, and through the lines that the
// library's own engine logs on stderr. Nothing starts a game in the library,
// so each native call that reaches it is logged as waiting for the first
// frame. What the natives then do on the game thread is tested on the static
// library (natives.cpp). Each test runs in its own process (one VM, one load).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/jni/jni.h"
#include "jvm_test.h"

namespace {

const char* const kLoader = "jp/purumabecchi/test/LibraryLoader";
const char* const kHostActivity = "jp/purumabecchi/game/AppActivity";

// While alive, what this process writes to stderr goes into a file instead;
// take() gives it and copies it back to the real stderr.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        if (file_ && saved_ >= 0) dup2(fileno(file_), 2);
    }
    ~StderrCapture() { restore(); }

    std::string take() {
        restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) text.append(buf, n);
        std::fclose(file_);
        file_ = nullptr;
        std::fputs(text.c_str(), stderr);
        return text;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    FILE* file_ = nullptr;
    int saved_ = -1;
};

int count(const std::string& text, const std::string& fragment) {
    int n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

const char* const kShareWaits = "postShareNotification: the game is not running yet";
const char* const kVideoWaits = "postVideoNotification: the game is not running yet";

class SharedLibrary : public jvmtest::JvmTest {
protected:
    static bool load() {
        return engine::jni::callStaticVoid(kLoader, "load", "(Ljava/lang/String;)V", {GAME_SHARED_LIBRARY});
    }
    static bool call(const char* how) { return engine::jni::callStaticVoid(kLoader, how, "()V"); }
};

TEST_F(SharedLibrary, TheLoadHookRegistersTheNativesAndBothReachTheGameInside) {
    StderrCapture err;
    ASSERT_TRUE(load());
    ASSERT_TRUE(call("callBoth"));
    ASSERT_TRUE(call("callBothFromThread"));
    std::string out = err.take();
    EXPECT_EQ(count(out, "not registered"), 0);
    EXPECT_EQ(count(out, "not found"), 0);
    EXPECT_EQ(count(out, kShareWaits), 2);
    EXPECT_EQ(count(out, kVideoWaits), 2);
}

// With the registration undone the VM looks the natives up by their JNI names
// in the loaded library: the names that the library exports must be right.
TEST_F(SharedLibrary, TheExportedNamesBindTheNatives) {
    ASSERT_TRUE(load());
    JNIEnv* env = engine::jni::getEnv();
    ASSERT_NE(env, nullptr);
    jclass host = env->FindClass(kHostActivity);
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(env->UnregisterNatives(host), JNI_OK);
    env->DeleteLocalRef(host);

    StderrCapture err;
    ASSERT_TRUE(call("callBoth"));
    std::string out = err.take();
    EXPECT_EQ(count(out, "UnsatisfiedLinkError"), 0);
    EXPECT_EQ(count(out, kShareWaits), 1);
    EXPECT_EQ(count(out, kVideoWaits), 1);
}

}  // namespace

int main(int argc, char** argv) { return jvmtest::runAll(argc, argv, LIBRARY_TEST_CLASSPATH); }
