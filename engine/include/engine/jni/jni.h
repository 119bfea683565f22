// JNI support: the game reaches Java only through static Java methods found
// by class path ("a/b/C"), name and JNI signature, and Java reaches the game
// through native methods installed with RegisterNatives.
//
// Rules it keeps:
// - There is at most one Java VM per process: startJavaVM() creates it (the
//   desktop host's --java), setJavaVM() adopts one made elsewhere (a phone's
//   load hook, or a test). With none, every look-up fails and logs one line,
//   and callers go on with their failure value (false, 0, empty text).
// - Texts cross as UTF-16 (NewString / GetStringRegion), never as modified
//   UTF-8, so characters outside the BMP survive; invalid UTF-8 turns into
//   U+FFFD.
// - Every local reference made here is deleted before the call returns, and
//   a Java exception never stays pending: it is logged and cleared after each
//   look-up and each call (a call that threw reports failure).
// - A thread that is not attached is attached on first use and detached when
//   it exits; the MethodInfo env is valid only on the thread that found it.
// - Arguments are checked against the signature before a call: a mismatch is
//   logged and nothing is called. Supported: Z, I, J, Ljava/lang/String;
//   parameters and V, Z, I, J, Ljava/lang/String; results.
// - Standard output is flushed before each Java call, so that C stdio lines
//   and the Java side's lines on the same stream keep their order.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if ENGINE_WITH_JVM
#include <jni.h>
#else
// Opaque stand-ins with the names <jni.h> uses; nothing can be done with them.
struct JNIEnv_;
typedef JNIEnv_ JNIEnv;
struct JavaVM_;
typedef JavaVM_ JavaVM;
class _jobject;
typedef _jobject* jobject;
class _jclass;
typedef _jclass* jclass;
class _jstring;
typedef _jstring* jstring;
struct _jmethodID;
typedef struct _jmethodID* jmethodID;
#endif

namespace engine::jni {

// Receives the VM's own diagnostic output (the "vfprintf" VM option).
using OutputHook = int (*)(FILE* stream, const char* format, va_list args);

// Creates the process's Java VM with the class path (empty: none given) and
// extra options ("-Xcheck:jni", "-Dname=value", ...). Returns false and logs
// when it cannot; when a VM exists already it is kept and true returned.
bool startJavaVM(const std::string& classPath, const std::vector<std::string>& options,
                 OutputHook hook = nullptr);

// Adopts a VM that someone else created (null forgets it).
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// The calling thread's environment, attaching the thread when needed; null
// (and a log line) when there is no VM.
JNIEnv* getEnv();

// A found static method. Owns a local reference to its class, deleted when
// the MethodInfo goes away.
struct MethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
    std::string signature;
    std::string description;  // "a/b/C.name(sig)" for log lines

    MethodInfo() = default;
    ~MethodInfo();
    MethodInfo(MethodInfo&& other) noexcept;
    MethodInfo& operator=(MethodInfo&& other) noexcept;
    MethodInfo(const MethodInfo&) = delete;
    MethodInfo& operator=(const MethodInfo&) = delete;

    explicit operator bool() const { return methodID != nullptr; }
    void reset();
};

// Finds a static method; false (logged, exception cleared) when the VM, the
// class or the method is missing.
bool getStaticMethodInfo(MethodInfo& info, const std::string& classPath, const std::string& name,
                         const std::string& signature);

// One argument of a call; its kind must match the signature's parameter.
class Arg {
public:
    enum class Kind { Boolean, Int, Long, Text };

    Arg(bool v) : kind_(Kind::Boolean), integer_(v ? 1 : 0) {}
    Arg(int32_t v) : kind_(Kind::Int), integer_(v) {}
    Arg(int64_t v) : kind_(Kind::Long), integer_(v) {}
    Arg(std::string v) : kind_(Kind::Text), text_(std::move(v)) {}
    Arg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}

    Kind kind() const { return kind_; }
    int64_t integer() const { return integer_; }
    const std::string& text() const { return text_; }

private:
    Kind kind_;
    int64_t integer_ = 0;
    std::string text_;
};

// Calls a found method with the JNI call of its declared result type. Empty
// (or false) when the method was not found, the arguments do not fit the
// signature, or the Java method threw. A null Java string reads as "".
bool callVoid(const MethodInfo& info, const std::vector<Arg>& args = {});
std::optional<bool> callBoolean(const MethodInfo& info, const std::vector<Arg>& args = {});
std::optional<int32_t> callInt(const MethodInfo& info, const std::vector<Arg>& args = {});
std::optional<int64_t> callLong(const MethodInfo& info, const std::vector<Arg>& args = {});
std::optional<std::string> callString(const MethodInfo& info, const std::vector<Arg>& args = {});

// Look-up and call in one.
bool callStaticVoid(const std::string& classPath, const std::string& name, const std::string& signature,
                    const std::vector<Arg>& args = {});
std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& name,
                                      const std::string& signature, const std::vector<Arg>& args = {});
std::optional<int32_t> callStaticInt(const std::string& classPath, const std::string& name,
                                     const std::string& signature, const std::vector<Arg>& args = {});
std::optional<int64_t> callStaticLong(const std::string& classPath, const std::string& name,
                                      const std::string& signature, const std::vector<Arg>& args = {});
std::optional<std::string> callStaticString(const std::string& classPath, const std::string& name,
                                            const std::string& signature, const std::vector<Arg>& args = {});

// A native method for registerNatives: `function` has the JNI C signature
// (JNIEnv*, jclass or jobject, parameters...).
struct NativeMethod {
    std::string name;
    std::string signature;
    void* function;
};

// Installs native methods on a class with RegisterNatives; false and a log
// line when there is no VM, the class is missing or a method does not match.
bool registerNatives(const std::string& classPath, const std::vector<NativeMethod>& methods);

// Text conversions. Invalid UTF-8 (bad lead or continuation bytes, overlong
// forms, surrogates, values above U+10FFFF) gives one U+FFFD per maximal
// invalid subsequence; a lone surrogate in UTF-16 gives U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const std::u16string& text);

// A new local Java string (null and a log line on failure), and a Java string
// back into UTF-8 ("" for null). Neither deletes references.
jstring newString(JNIEnv* env, const std::string& text);
std::string toUtf8(JNIEnv* env, jstring text);

// When a Java exception is pending: logs "jni: CONTEXT: EXCEPTION", clears it
// and returns true.
bool checkException(JNIEnv* env, const std::string& context);

}  // namespace engine::jni
