#include "Native/JavaNatives.h"

#include "Native/JavaCallbacks.h"
#include "Native/JavaClasses.h"
#include "engine/base/log.h"
#include "engine/jni/jni.h"
#include "engine/scene/application.h"
#include "engine/scene/director.h"

namespace {

#if ENGINE_WITH_JVM
// Observers of the notifications are scene code, so the call runs on the game
// thread, the one that steps the frame loop: at once when it comes on it,
// else at its next step. Before a game runs in this process (the library
// loaded by a JVM that has not started it yet) every call waits for the
// game's first step. No thread is the game thread before it has stepped, so
// a Java thread that calls first, and goes on calling, never becomes it.
void onGameThread(const char* name, void (*fn)()) {
    engine::Director* director = engine::Director::getInstance();
    const bool running = engine::Application::getInstance() != nullptr;
    if (running && director->isGameThread()) {
        fn();
        return;
    }
    if (!running) engine::log("%s: the game is not running yet; the call waits for its first frame", name);
    director->runOnGameThread(fn);
}

// The JNI environment and the class are not used.
void JNICALL nativePostShareNotification(JNIEnv*, jclass) {
    onGameThread("postShareNotification", onShareNotification);
}
void JNICALL nativePostVideoNotification(JNIEnv*, jclass) {
    onGameThread("postVideoNotification", onVideoNotification);
}
#endif

}  // namespace

void onShareNotification() {
    engine::log("シェアポップアップ閉じてアプリ画面に戻ってきた");
    postShareCallBack();
}

void onVideoNotification() {
    engine::log("ビデオ見てアプリ画面に戻ってきた");
    postVideoNotification();
}

bool registerGameNatives() {
    std::vector<engine::jni::NativeMethod> methods;
#if ENGINE_WITH_JVM
    methods.push_back(
        {"postShareNotification", "()V", reinterpret_cast<void*>(&nativePostShareNotification)});
    methods.push_back(
        {"postVideoNotification", "()V", reinterpret_cast<void*>(&nativePostVideoNotification)});
#endif
    return engine::jni::registerNatives(javaclasses::hostActivity(), methods);
}

bool startDesktopJava(const std::string& classPath, const std::string& saveDir,
                      const std::vector<std::string>& extraOptions) {
    std::vector<std::string> options;
    if (!saveDir.empty()) options.push_back("-Dgame.saveDir=" + saveDir);
    options.insert(options.end(), extraOptions.begin(), extraOptions.end());
    if (!engine::jni::startJavaVM(classPath, options)) return false;
    return registerGameNatives();
}

#if ENGINE_WITH_JVM
// The library as a phone's activity loads it (System.loadLibrary). The load
// hook keeps the VM for every later look-up and registers the natives on the
// host activity class; when that class cannot be found from the loading
// class (a JVM that is not the game's host) the load still succeeds and the
// natives bind by their exported names below, if that class ever calls them.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::jni::setJavaVM(vm);
    if (!registerGameNatives())
        engine::log("JNI_OnLoad: natives not registered on %s; they bind by their exported names",
                    javaclasses::hostActivity().c_str());
    return JNI_VERSION_1_6;
}

// The exported names of the natives, formed by the JNI naming rule from the
// host activity class set in the build (GAME_HOST_ACTIVITY_CLASS).
#if defined(GAME_JNI_SHARE_SYMBOL) && defined(GAME_JNI_VIDEO_SYMBOL)
extern "C" JNIEXPORT void JNICALL GAME_JNI_SHARE_SYMBOL(JNIEnv* env, jclass cls) {
    nativePostShareNotification(env, cls);
}
extern "C" JNIEXPORT void JNICALL GAME_JNI_VIDEO_SYMBOL(JNIEnv* env, jclass cls) {
    nativePostVideoNotification(env, cls);
}
#endif
#endif
