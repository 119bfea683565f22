/*
 * Keeps the one Java VM pointer of the process, starts or adopts a VM and gives each thread its
 * JNIEnv. setJavaVM or startJavaVM must have stored a VM before getEnv can succeed. The pointer is
 * atomic, so threads may read it without a lock.
 */
#include <atomic>

#include "engine/base/log.h"
#include "engine/jni/jni.h"

namespace engine::jni {

namespace {
std::atomic<JavaVM*> g_vm{nullptr};

#if ENGINE_WITH_JVM
// Detaches, at thread exit, a thread that getEnv() attached.
struct AttachedThread {
    JavaVM* vm = nullptr;
    // vm is set only on threads that getEnv attached itself, so Java's own threads and those
    // attached elsewhere are not detached here.
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;
#endif
}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }
JavaVM* getJavaVM() { return g_vm.load(); }

#if ENGINE_WITH_JVM

bool startJavaVM(const std::string& classPath, const std::vector<std::string>& options, OutputHook hook) {
    // With a VM already present, classPath, options and hook go unused although the result is
    // true.
    if (getJavaVM()) {
        engine::log("jni: a Java VM runs already; it is kept");
        return true;
    }
    JavaVM* existing = nullptr;
    jsize count = 0;
    // A process can hold only one VM, so creating a second would fail; an existing one is taken
    // over instead.
    if (JNI_GetCreatedJavaVMs(&existing, 1, &count) == JNI_OK && count > 0 && existing) {
        engine::log("jni: adopting the Java VM that runs in this process");
        setJavaVM(existing);
        return true;
    }
    std::vector<std::string> texts;
    if (!classPath.empty()) texts.push_back("-Djava.class.path=" + classPath);
    texts.insert(texts.end(), options.begin(), options.end());
    std::vector<JavaVMOption> vmOptions;
    // Pointers are taken only once texts is complete: growing it later could move the strings and
    // leave the options dangling.
    for (auto& t : texts) vmOptions.push_back(JavaVMOption{const_cast<char*>(t.c_str()), nullptr});
    if (hook) vmOptions.push_back(JavaVMOption{const_cast<char*>("vfprintf"), reinterpret_cast<void*>(hook)});
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // An option the VM does not know makes the start fail.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || !vm) {
        engine::log("jni: cannot start the Java VM (error %d)", static_cast<int>(rc));
        return false;
    }
    setJavaVM(vm);
    return true;
}

JNIEnv* getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) {
        engine::log("jni: no Java VM");
        return nullptr;
    }
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // Threads attached earlier, by whatever means, end here, so t_attached is set once at most for
    // each attachment made below.
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        engine::log("jni: GetEnv failed (error %d)", static_cast<int>(rc));
        return nullptr;
    }
    JavaVMAttachArgs attach;
    attach.version = JNI_VERSION_1_6;
    attach.name = const_cast<char*>("native");
    attach.group = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), &attach) != JNI_OK || !env) {
        engine::log("jni: cannot attach this thread to the Java VM");
        return nullptr;
    }
    t_attached.vm = vm;
    return env;
}

#else

bool startJavaVM(const std::string&, const std::vector<std::string>&, OutputHook) {
    engine::log("jni: built without a Java VM; --java has no effect");
    return false;
}

JNIEnv* getEnv() {
    engine::log("jni: built without a Java VM");
    return nullptr;
}

#endif

}  // namespace engine::jni
