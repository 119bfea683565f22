#include "Native/JavaNatives.h"

#include <functional>
#include <utility>

#include "Native/JavaCallbacks.h"
#include "Native/JavaClasses.h"
#include "engine/director.h"
#include "engine/jni.h"
#include "engine/log.h"

namespace {

#if ENGINE_WITH_JVM
// Observers of the notifications are scene code: run there, at once when
// already on the game thread, else at the game thread's next step.
void onGameThread(std::function<void()> fn) {
    engine::Director* director = engine::Director::getInstance();
    if (director->isGameThread())
        fn();
    else
        director->runOnGameThread(std::move(fn));
}

// The JNI environment and the class are not used.
void JNICALL nativePostShareNotification(JNIEnv*, jclass) { onGameThread(onShareNotification); }
void JNICALL nativePostVideoNotification(JNIEnv*, jclass) { onGameThread(onVideoNotification); }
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
// The library's load hook on a phone: keep the VM for every later look-up.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::jni::setJavaVM(vm);
    return JNI_VERSION_1_6;
}
#endif
