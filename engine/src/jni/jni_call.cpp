/*
 * Looks up static Java methods and calls them with arguments checked against the method's JNI
 * signature. getStaticMethodInfo fills a MethodInfo, which owns a local class reference; the typed
 * call functions hand it to invoke, which refuses a mismatch before Java code runs and turns a
 * thrown exception into a logged failure. The callStatic functions do lookup and call in one step.
 * Without ENGINE_WITH_JVM the same functions exist but report failure. A MethodInfo keeps the
 * JNIEnv of the thread that looked it up, so it must be used and destroyed on that thread.
 */
#include <cstdio>

#include "engine/base/log.h"
#include "engine/jni/jni.h"

namespace engine::jni {

#if ENGINE_WITH_JVM
namespace {

// Types the calls cannot carry all collapse into Unsupported, which argFits refuses for every
// argument and which no call function asks for as a result.
enum class Type { Void, Boolean, Int, Long, String, Unsupported };

// valid tells that the text was read to its end, not that its types can be passed: "(F)V" is valid
// with one Unsupported parameter, and argFits refuses the argument later.
struct Signature {
    std::vector<Type> params;
    Type result = Type::Unsupported;
    bool valid = false;
};

// Reads one type at pos; Unsupported for a type the calls cannot pass.
Type readType(const std::string& s, size_t& pos) {
    // At the end of the text pos stays put, so a signature cut off after "[" cannot push pos past
    // the size.
    if (pos >= s.size()) return Type::Unsupported;
    char c = s[pos++];
    switch (c) {
        case 'V':
            return Type::Void;
        case 'Z':
            return Type::Boolean;
        case 'I':
            return Type::Int;
        case 'J':
            return Type::Long;
        case 'B':
        case 'C':
        case 'S':
        case 'F':
        case 'D':
            return Type::Unsupported;
        case '[':
            // The element type is read only to move pos past it: for "[[I" the recursion consumes
            // all three characters, so the next parameter starts at the right place.
            readType(s, pos);
            return Type::Unsupported;
        case 'L': {
            size_t end = s.find(';', pos);
            if (end == std::string::npos) {
                // An unterminated class name swallows the rest. Among the parameters this leaves
                // no ")" to find, so the signature is not valid; as a result type it gives
                // Unsupported, which matches no call.
                pos = s.size();
                return Type::Unsupported;
            }
            std::string name = s.substr(pos, end - pos);
            pos = end + 1;
            // Only the exact class String counts; a parameter declared as Object is refused even
            // for a text argument.
            return name == "java/lang/String" ? Type::String : Type::Unsupported;
        }
        default:
            return Type::Unsupported;
    }
}

// Splits a signature by repeated readType calls, which advance pos. "(ILjava/lang/String;)V" gives
// the parameters Int and String, the result Void and valid set.
Signature parseSignature(const std::string& s) {
    Signature sig;
    if (s.empty() || s[0] != '(') return sig;
    size_t pos = 1;
    while (pos < s.size() && s[pos] != ')') sig.params.push_back(readType(s, pos));
    if (pos >= s.size()) return sig;
    ++pos;
    sig.result = readType(s, pos);
    // Text left over after the result type makes the signature invalid: "()VI" stops with pos at 3
    // of 4.
    sig.valid = pos == s.size();
    return sig;
}

// Compares the kind of the argument with the declared type; Void and Unsupported fall to the
// default and fit nothing.
bool argFits(const Arg& arg, Type t) {
    switch (t) {
        case Type::Boolean:
            return arg.kind() == Arg::Kind::Boolean;
        case Type::Int:
            return arg.kind() == Arg::Kind::Int;
        case Type::Long:
            // An Int argument widens to a Java long without loss. The reverse is refused, because
            // a Long passed as a Java int could lose its upper bits.
            return arg.kind() == Arg::Kind::Long || arg.kind() == Arg::Kind::Int;
        case Type::String:
            return arg.kind() == Arg::Kind::Text;
        default:
            return false;
    }
}

}  // namespace
#endif

// Deletes the class reference through the stored env, hence on the thread that env belongs to.
MethodInfo::~MethodInfo() { reset(); }

// Takes over the class reference. The source is nulled so that only one of the two objects deletes
// it.
MethodInfo::MethodInfo(MethodInfo&& other) noexcept
    : env(other.env),
      classID(other.classID),
      methodID(other.methodID),
      signature(std::move(other.signature)),
      description(std::move(other.description)) {
    other.env = nullptr;
    other.classID = nullptr;
    other.methodID = nullptr;
}

MethodInfo& MethodInfo::operator=(MethodInfo&& other) noexcept {
    if (this != &other) {
        // The reference held so far must go before classID is overwritten, or it would leak. The
        // self-check above keeps this from deleting the very reference about to be taken over.
        reset();
        env = other.env;
        classID = other.classID;
        methodID = other.methodID;
        signature = std::move(other.signature);
        description = std::move(other.description);
        other.env = nullptr;
        other.classID = nullptr;
        other.methodID = nullptr;
    }
    return *this;
}

#if ENGINE_WITH_JVM

// Nulling the fields after the delete makes a repeated call do nothing. signature and description
// keep their old text.
void MethodInfo::reset() {
    if (env && classID) env->DeleteLocalRef(classID);
    env = nullptr;
    classID = nullptr;
    methodID = nullptr;
}

// Finds class and method and writes info only after every check has passed, so after a failure
// info holds no class or method, even if it held one before.
bool getStaticMethodInfo(MethodInfo& info, const std::string& classPath, const std::string& name,
                         const std::string& signature) {
    info.reset();
    const std::string description = classPath + "." + name + signature;
    // Tested before getEnv so that the log line names the method that was wanted.
    if (!getJavaVM()) {
        engine::log("jni: no Java VM: %s cannot be found", description.c_str());
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(classPath.c_str());
    // FindClass reports a missing class by throwing. The exception has to be cleared before
    // further JNI calls, which checkException does.
    if (checkException(env, "class " + classPath + " not found")) {
        if (cls) env->DeleteLocalRef(cls);
        return false;
    }
    if (!cls) {
        engine::log("jni: class %s not found", classPath.c_str());
        return false;
    }
    jmethodID method = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
    // The lookup can also initialise the class, so an exception here may come from its static
    // initialiser and not from a missing method.
    const bool thrown = checkException(env, "static method " + description + " not found");
    if (thrown || !method) {
        // checkException has already logged a thrown exception; this line covers a null method
        // without one.
        if (!thrown) engine::log("jni: static method %s not found", description.c_str());
        env->DeleteLocalRef(cls);
        return false;
    }
    // From here info owns cls, so this path does not delete the reference.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    info.signature = signature;
    info.description = description;
    return true;
}

namespace {

// Converts the arguments, calls with the JNI call of `want` and leaves the
// result in *out (a string result converted into *text). Deletes every local
// reference it made and leaves no exception pending.
bool invoke(const MethodInfo& info, const std::vector<Arg>& args, Type want, jvalue* out, std::string* text) {
    if (!info) return false;
    JNIEnv* env = info.env;
    Signature sig = parseSignature(info.signature);
    // The result type must match exactly, because it selects the JNI call function below. A method
    // returning int is therefore refused by callLong; results are not widened as arguments are.
    if (!sig.valid || sig.result != want) {
        engine::log("jni: %s: the call does not fit the result type", info.description.c_str());
        return false;
    }
    if (sig.params.size() != args.size()) {
        engine::log("jni: %s: %zu arguments given", info.description.c_str(), args.size());
        return false;
    }
    // All arguments are checked before any is converted, so a mismatch in the last one leaves no
    // Java strings behind.
    for (size_t i = 0; i < args.size(); ++i) {
        if (!argFits(args[i], sig.params[i])) {
            engine::log("jni: %s: argument %zu does not fit the signature", info.description.c_str(), i + 1);
            return false;
        }
    }
    std::vector<jvalue> values(args.size());
    // Local references of the strings created below. A native thread has no return to Java that
    // would free them, so they are deleted by hand at the end.
    std::vector<jobject> made;
    bool ok = true;
    // Stops at the first string that cannot be made; those made before it are still deleted below.
    for (size_t i = 0; i < args.size() && ok; ++i) {
        switch (sig.params[i]) {
            case Type::Boolean:
                values[i].z = args[i].integer() ? JNI_TRUE : JNI_FALSE;
                break;
            case Type::Int:
                values[i].i = static_cast<jint>(args[i].integer());
                break;
            case Type::Long:
                values[i].j = static_cast<jlong>(args[i].integer());
                break;
            case Type::String: {
                jstring s = newString(env, args[i].text());
                if (!s)
                    ok = false;
                else
                    made.push_back(s);
                values[i].l = s;
                break;
            }
            default:
                ok = false;
                break;
        }
    }
    if (ok) {
        // Keeps our buffered stdout ahead of what the Java side prints.
        std::fflush(stdout);
        const jvalue* v = values.empty() ? nullptr : values.data();
        jvalue result;
        // Sets the widest member so that the whole union is defined, since it is copied as a whole
        // into *out.
        result.j = 0;
        switch (want) {
            case Type::Void:
                env->CallStaticVoidMethodA(info.classID, info.methodID, v);
                break;
            case Type::Boolean:
                result.z = env->CallStaticBooleanMethodA(info.classID, info.methodID, v);
                break;
            case Type::Int:
                result.i = env->CallStaticIntMethodA(info.classID, info.methodID, v);
                break;
            case Type::Long:
                result.j = env->CallStaticLongMethodA(info.classID, info.methodID, v);
                break;
            case Type::String:
                result.l = env->CallStaticObjectMethodA(info.classID, info.methodID, v);
                break;
            default:
                break;
        }
        // Has to come before the result is used: a value returned along with a pending exception
        // means nothing, and toUtf8 makes JNI calls of its own.
        if (checkException(env, info.description + " threw")) {
            ok = false;
            if (want == Type::String && result.l) env->DeleteLocalRef(result.l);
        } else if (want == Type::String) {
            // toUtf8 turns a null Java string into an empty one, so callString returns an empty
            // string for it and not nullopt.
            if (text) *text = toUtf8(env, static_cast<jstring>(result.l));
            if (result.l) env->DeleteLocalRef(result.l);
        } else if (out) {
            *out = result;
        }
    }
    // Reached both after a call and after a failed conversion, so the strings are freed either
    // way.
    for (jobject o : made) env->DeleteLocalRef(o);
    return ok;
}

}  // namespace

// False covers a call that was refused as well as one that threw.
bool callVoid(const MethodInfo& info, const std::vector<Arg>& args) {
    return invoke(info, args, Type::Void, nullptr, nullptr);
}

std::optional<bool> callBoolean(const MethodInfo& info, const std::vector<Arg>& args) {
    // invoke writes v only when it returns true, so v must not be read before that check. The same
    // holds in callInt and callLong.
    jvalue v;
    if (!invoke(info, args, Type::Boolean, &v, nullptr)) return std::nullopt;
    return v.z != JNI_FALSE;
}

std::optional<int32_t> callInt(const MethodInfo& info, const std::vector<Arg>& args) {
    jvalue v;
    if (!invoke(info, args, Type::Int, &v, nullptr)) return std::nullopt;
    return static_cast<int32_t>(v.i);
}

std::optional<int64_t> callLong(const MethodInfo& info, const std::vector<Arg>& args) {
    jvalue v;
    if (!invoke(info, args, Type::Long, &v, nullptr)) return std::nullopt;
    return static_cast<int64_t>(v.j);
}

// An empty string is a successful result here; failure is nullopt.
std::optional<std::string> callString(const MethodInfo& info, const std::vector<Arg>& args) {
    std::string text;
    if (!invoke(info, args, Type::String, nullptr, &text)) return std::nullopt;
    return text;
}

bool registerNatives(const std::string& classPath, const std::vector<NativeMethod>& methods) {
    if (!getJavaVM()) {
        engine::log("jni: no Java VM: natives of %s not registered", classPath.c_str());
        return false;
    }
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = env->FindClass(classPath.c_str());
    if (checkException(env, "class " + classPath + " not found") || !cls) {
        if (cls) env->DeleteLocalRef(cls);
        return false;
    }
    std::vector<JNINativeMethod> table;
    // The table entries point into the strings of methods, so those must stay unchanged until
    // RegisterNatives has returned.
    for (const auto& m : methods)
        table.push_back(JNINativeMethod{const_cast<char*>(m.name.c_str()),
                                        const_cast<char*>(m.signature.c_str()), m.function});
    jint rc = env->RegisterNatives(cls, table.data(), static_cast<jint>(table.size()));
    // Failure can show as an exception, such as for a method the class does not declare, or as a
    // return code; either one makes the result false.
    bool ok = !checkException(env, "RegisterNatives on " + classPath + " failed") && rc == JNI_OK;
    if (!ok && rc != JNI_OK) engine::log("jni: RegisterNatives on %s gave %d", classPath.c_str(), int(rc));
    env->DeleteLocalRef(cls);
    return ok;
}

#else

// No class reference can have been obtained in this build, so there is nothing to delete.
void MethodInfo::reset() {
    env = nullptr;
    classID = nullptr;
    methodID = nullptr;
}

bool getStaticMethodInfo(MethodInfo& info, const std::string& classPath, const std::string& name,
                         const std::string& signature) {
    info.reset();
    engine::log("jni: built without a Java VM: %s.%s%s cannot be found", classPath.c_str(), name.c_str(),
                signature.c_str());
    return false;
}

// These give the same values as a failed call in a build with a VM, so callers need no build
// switch of their own.
bool callVoid(const MethodInfo&, const std::vector<Arg>&) { return false; }
std::optional<bool> callBoolean(const MethodInfo&, const std::vector<Arg>&) { return std::nullopt; }
std::optional<int32_t> callInt(const MethodInfo&, const std::vector<Arg>&) { return std::nullopt; }
std::optional<int64_t> callLong(const MethodInfo&, const std::vector<Arg>&) { return std::nullopt; }
std::optional<std::string> callString(const MethodInfo&, const std::vector<Arg>&) { return std::nullopt; }

bool registerNatives(const std::string& classPath, const std::vector<NativeMethod>&) {
    engine::log("jni: built without a Java VM: natives of %s not registered", classPath.c_str());
    return false;
}

#endif

// The lookup is repeated on each call, and info gives its class reference back on return. For
// frequent calls, keep a MethodInfo and use callVoid.
bool callStaticVoid(const std::string& classPath, const std::string& name, const std::string& signature,
                    const std::vector<Arg>& args) {
    MethodInfo info;
    return getStaticMethodInfo(info, classPath, name, signature) && callVoid(info, args);
}

// nullopt stands for a failed lookup as well as a failed call; the log tells them apart.
std::optional<bool> callStaticBoolean(const std::string& classPath, const std::string& name,
                                      const std::string& signature, const std::vector<Arg>& args) {
    MethodInfo info;
    if (!getStaticMethodInfo(info, classPath, name, signature)) return std::nullopt;
    return callBoolean(info, args);
}

std::optional<int32_t> callStaticInt(const std::string& classPath, const std::string& name,
                                     const std::string& signature, const std::vector<Arg>& args) {
    MethodInfo info;
    if (!getStaticMethodInfo(info, classPath, name, signature)) return std::nullopt;
    return callInt(info, args);
}

std::optional<int64_t> callStaticLong(const std::string& classPath, const std::string& name,
                                      const std::string& signature, const std::vector<Arg>& args) {
    MethodInfo info;
    if (!getStaticMethodInfo(info, classPath, name, signature)) return std::nullopt;
    return callLong(info, args);
}

std::optional<std::string> callStaticString(const std::string& classPath, const std::string& name,
                                            const std::string& signature, const std::vector<Arg>& args) {
    MethodInfo info;
    if (!getStaticMethodInfo(info, classPath, name, signature)) return std::nullopt;
    return callString(info, args);
}

}  // namespace engine::jni
